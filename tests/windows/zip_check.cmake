# The zip of a Windows program as users get it (packaging/windows): exactly the .exe, README.txt
# and LICENSE.txt, in that order, in one folder named after the zip; the .exe the program's own
# bytes; both texts in CR LF alone, the licence the project's; and every report the README names
# one of the manual page's.
#   cmake -DZIP=... -DPROGRAM=... -DSOURCE_DIR=... -DWORK_DIR=... -P zip_check.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
cmake_path(GET ZIP STEM LAST_ONLY folder)

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} OUTPUT_VARIABLE members
                RESULT_VARIABLE status)
string(REPLACE "\n" ";" members "${members}")
list(REMOVE_ITEM members "")
set(expected ${folder}/aleatab_k09.exe ${folder}/README.txt ${folder}/LICENSE.txt)
if(NOT status EQUAL 0 OR NOT members STREQUAL expected)
  message(FATAL_ERROR "${ZIP}: holds \"${members}\", expected \"${expected}\"")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE status)
set(unpacked ${WORK_DIR}/${folder})
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PROGRAM} ${unpacked}/aleatab_k09.exe
                RESULT_VARIABLE different)
if(NOT status EQUAL 0 OR different)
  message(FATAL_ERROR "${ZIP}: its aleatab_k09.exe is not ${PROGRAM}")
endif()

# Read as bytes: a text read of a file drops its carriage returns.
function(read_bytes var path)
  file(READ ${path} hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " hex "${hex}")
  set(${var} "${hex}" PARENT_SCOPE)
endfunction()
foreach(text README.txt LICENSE.txt)
  read_bytes(bytes ${unpacked}/${text})
  string(REPLACE "0d 0a " "" bare "${bytes}")
  if(bare MATCHES "(^| )(0a|0d) ")
    message(FATAL_ERROR "${ZIP}: ${text} has a line end that is not CR LF")
  endif()
  if(NOT bytes MATCHES "0d 0a $")
    message(FATAL_ERROR "${ZIP}: ${text} does not end with CR LF")
  endif()
endforeach()
read_bytes(licence ${unpacked}/LICENSE.txt)
read_bytes(source_licence ${SOURCE_DIR}/LICENSE)
string(REPLACE "0a " "0d 0a " source_licence "${source_licence}")
if(NOT licence STREQUAL source_licence)
  message(FATAL_ERROR "${ZIP}: LICENSE.txt is not the project's LICENSE")
endif()

# The reports: each "raised ..." line of the README is a report of the manual page (which writes
# its hyphens as \-), and the README gives both exit statuses.
file(READ ${SOURCE_DIR}/man/aleatab_k09.1 manual)
string(REPLACE "\\-" "-" manual "${manual}")
file(STRINGS ${unpacked}/README.txt reports REGEX "^raised ")
if(NOT reports)
  message(FATAL_ERROR "${ZIP}: README.txt names no report")
endif()
foreach(report IN LISTS reports)
  string(REPLACE "\r" "" report "${report}")
  string(FIND "${manual}" "${report}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${ZIP}: README.txt's \"${report}\" is no report of the manual page")
  endif()
endforeach()
file(STRINGS ${unpacked}/README.txt statuses REGEX "^[01]  ")
list(LENGTH statuses count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "${ZIP}: README.txt gives ${count} exit statuses, not 0 and 1")
endif()
message("${ZIP}: ${members}")
