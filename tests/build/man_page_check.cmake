# Renders the manual page and checks that it is clean troff and says what a user meets: the
# sections, the banners, the environment variable and every report a run can end with.
#   cmake -DGROFF=... -DMAN_PAGE=... -P man_page_check.cmake
if(NOT GROFF)
  message("skipped: groff is not installed")
  return()
endif()

execute_process(COMMAND ${GROFF} -man -ww -z ${MAN_PAGE} ERROR_VARIABLE warnings)
if(NOT warnings STREQUAL "")
  message(FATAL_ERROR "troff warnings:\n${warnings}")
endif()
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${MAN_PAGE} OUTPUT_VARIABLE page)
# Filled text may break a line anywhere between words.
string(REGEX REPLACE "[ \n]+" " " flowing "${page}")

set(must_say
  "NAME" "SYNOPSIS" "DESCRIPTION" "ENVIRONMENT" "EXIT STATUS" "DIAGNOSTICS"
  "aleatab_k09 - print a table of twenty pseudo-random numbers"
  "VORK_MEMORY_LIMIT"
  "raised ADA.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1037"
  "raised ADA.IO_EXCEPTIONS.DEVICE_ERROR : a-textio:1110"
  "raised PROGRAM_ERROR : a-textio:1110"
  "raised STORAGE_ERROR : heap memory limit exceeded"
  "raised STORAGE_ERROR : heap exhausted"
  "raised STORAGE_ERROR : object too large"
  "raised STORAGE_ERROR : stack overflow (or erroneous memory access)"
  "raised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"
  "raised CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"
  "raised PROGRAM_ERROR : unhandled signal"
  "raised CONSTRAINT_ERROR : aleatab_k09:44 overflow check failed")
foreach(text IN LISTS must_say)
  string(FIND "${flowing}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the page does not say \"${text}\"")
  endif()
endforeach()

# The banners as the program writes them, blanks and all, on lines of their own.
foreach(banner "Debut d'execution du programme Ada ALEATAB_K09"
               "Fin   d'execution du programme Ada ALEATAB_K09")
  if(NOT page MATCHES "\n *${banner}\n")
    message(FATAL_ERROR "the page does not show the banner \"${banner}\"")
  endif()
endforeach()
