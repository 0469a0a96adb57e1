# The build's two kinds of setting: a tool that tests need, a choice among values.
#
# aleatab_find_tool(VAR PURPOSE NAMES...): finds a program that some tests need. Without it those
# tests are skipped, and the configure step says so; with ALEATAB_REQUIRE_TOOLS (in CI, which
# installs every one) a missing tool is an error instead.
function(aleatab_find_tool var purpose)
  find_program(${var} NAMES ${ARGN})
  if(NOT ${var})
    if(ALEATAB_REQUIRE_TOOLS)
      message(FATAL_ERROR "${ARGV2} is not installed: ${purpose} cannot run")
    endif()
    message(STATUS "${ARGV2} is not installed: ${purpose} skipped")
  endif()
endfunction()

# aleatab_choice(VAR DEFAULT DOC CHOICE...): a cache setting that takes one of the CHOICEs (DEFAULT
# where the caller gives none), and stops the configure step on any other value.
function(aleatab_choice var default doc)
  set(${var} ${default} CACHE STRING "${doc}")
  set_property(CACHE ${var} PROPERTY STRINGS ${ARGN})
  if(NOT ${var} IN_LIST ARGN)
    list(JOIN ARGN " or " choices)
    message(FATAL_ERROR "${var} must be ${choices}, not ${${var}}")
  endif()
endfunction()
