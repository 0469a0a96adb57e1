# Renders the manual page and checks that it is clean troff, that it has the sections a
# distribution expects in their usual order and is dated at the newest release, and that it says
# what a user meets: no options, the banners, the environment variable, every report a run can end
# with, what a closed pipe gives, and examples that cannot end in a report.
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
file(READ ${MAN_PAGE} source)

# The sections, each once and in the order of a Linux manual page of section 1.
set(sections NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" DIAGNOSTICS ENVIRONMENT NOTES
             EXAMPLES "SEE ALSO")
set(previous -1)
foreach(section IN LISTS sections)
  string(REGEX MATCHALL "\n\\.SH \"?${section}\"?\n" found "${source}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "the page has ${count} sections ${section}, not one")
  endif()
  string(FIND "${source}" "${found}" at)
  if(at LESS previous)
    message(FATAL_ERROR "the section ${section} comes before the one it follows")
  endif()
  set(previous ${at})
endforeach()

# The page is the release's: dated at the newest entry of the package's changelog, as the
# package's files are (in UTC, as the changelog's date is read for them), and of the project's
# version.
set(sources ${CMAKE_CURRENT_LIST_DIR}/../..)
include(${sources}/cmake/changelog_date.cmake)
aleatab_changelog_date(release_seconds ${sources}/packaging/changelog)
set(ENV{SOURCE_DATE_EPOCH} ${release_seconds})
string(TIMESTAMP release_date "%Y-%m-%d" UTC)
file(STRINGS ${sources}/CMakeLists.txt project REGEX "^project\\(aleatab_k09 VERSION " LIMIT_COUNT 1)
if(NOT project MATCHES " VERSION ([0-9.]+)")
  message(FATAL_ERROR "CMakeLists.txt gives no version in its project() line")
endif()
set(version ${CMAKE_MATCH_1})
if(NOT source MATCHES "^\\.TH ALEATAB_K09 1 \"?([^\" ]*)\"? \"aleatab_k09 ([^\"]*)\"")
  message(FATAL_ERROR "the page's .TH line does not give the name, section 1, a date and the "
                      "version")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL release_date OR NOT CMAKE_MATCH_2 STREQUAL version)
  message(FATAL_ERROR "the page is of ${CMAKE_MATCH_2}, dated \"${CMAKE_MATCH_1}\"; the release "
                      "is ${version}, of ${release_date}")
endif()
string(REPLACE "." "\\." version_pattern ${version})
if(NOT page MATCHES "\naleatab_k09 ${version_pattern} +${release_date} +ALEATAB_K09\\(1\\)")
  message(FATAL_ERROR "the rendered page's footer does not show ${version} and ${release_date}")
endif()

set(must_say
  "aleatab_k09 - print a table of twenty pseudo-random numbers"
  "OPTIONS None. The command line is never read"
  "--help"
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
  "raised CONSTRAINT_ERROR : aleatab_k09:44 overflow check failed"
  "A reader that exits without reading shows what a failed write gives")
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

# No example pipes the table into a reader that stops early: the program's next write would fail
# and the example end in a report now and then.
string(REGEX MATCH "\nEXAMPLES\n.*\nSEE ALSO\n" examples "${page}")
if(examples MATCHES "\n +aleatab_k09[^\n]*\\| *head")
  message(FATAL_ERROR "an example pipes the table into head, which closes the pipe early")
endif()

# SEE ALSO names pages, each as name(section), separated by commas.
if(NOT page MATCHES "\nSEE ALSO\n +([a-z_0-9]+\\([1-8]\\))(, [a-z_0-9]+\\([1-8]\\))*\n")
  message(FATAL_ERROR "SEE ALSO does not list pages as name(section)")
endif()
