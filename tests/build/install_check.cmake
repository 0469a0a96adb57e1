# Installs the build into a fresh prefix and checks the tree: the program in bin, the same bytes
# as built and able to run, the manual page in share/man/man1, and nothing else; then installs it
# stripped.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DPROGRAM=... -DMAN_PAGE=... -DREADELF=... [-DEMULATOR=...]
#     -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()

file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
if(NOT installed STREQUAL "bin/aleatab_k09;share/man/man1/aleatab_k09.1")
  message(FATAL_ERROR "installed: ${installed}")
endif()

foreach(pair "${PROGRAM}|bin/aleatab_k09" "${MAN_PAGE}|share/man/man1/aleatab_k09.1")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 original)
  list(GET pair 1 copy)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${original} ${PREFIX}/${copy}
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${copy} is not ${original}")
  endif()
endforeach()

execute_process(COMMAND ${EMULATOR} ${PREFIX}/bin/aleatab_k09 OUTPUT_VARIABLE output ERROR_VARIABLE report
                RESULT_VARIABLE status)
string(REGEX MATCHALL "\n" ends "${output}")
list(LENGTH ends lines)
if(NOT status EQUAL 0 OR NOT lines EQUAL 22 OR NOT report STREQUAL "")
  message(FATAL_ERROR "installed program: status ${status}, ${lines} lines, stderr \"${report}\"")
endif()

# Installed the usual way for users, `cmake --install --strip`: the same tree with the program's
# symbol table gone, and still able to run.
set(stripped ${PREFIX}-stripped)
file(REMOVE_RECURSE ${stripped})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stripped} --strip
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install --strip failed:\n${log}")
endif()
foreach(program_symbols "${PREFIX}/bin/aleatab_k09|1" "${stripped}/bin/aleatab_k09|0")
  string(REPLACE "|" ";" program_symbols "${program_symbols}")
  list(GET program_symbols 0 program)
  list(GET program_symbols 1 symbols)
  execute_process(COMMAND ${READELF} --section-headers --wide ${program}
                  OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
  if(sections MATCHES " \\.symtab ")
    set(has_symbols 1)
  else()
    set(has_symbols 0)
  endif()
  if(NOT has_symbols EQUAL symbols)
    message(FATAL_ERROR "${program}: a symbol table is ${has_symbols}, expected ${symbols}")
  endif()
endforeach()
execute_process(COMMAND ${EMULATOR} ${stripped}/bin/aleatab_k09 OUTPUT_VARIABLE stripped_output
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT stripped_output STREQUAL output)
  message(FATAL_ERROR "stripped program: status ${status}, output \"${stripped_output}\"")
endif()
