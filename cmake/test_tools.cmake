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
