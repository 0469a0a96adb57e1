# The files written from the table of platforms (cmake/processors.tsv) are what its script writes
# today: CMakePresets.json, and the README with its table of platforms. The script writes both into
# WORK_DIR, and each must be the committed file byte for byte; where one differs, the lines that
# differ are shown, and the remedy: run the script.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P presets_check.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -DOUT_PRESETS=${WORK_DIR}/CMakePresets.json
                        -DOUT_README=${WORK_DIR}/README.md
                        -P ${SOURCE_DIR}/cmake/write_presets.cmake
                RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(failed)
  message(FATAL_ERROR "cmake/write_presets.cmake failed:\n${log}")
endif()
set(differ)
foreach(name CMakePresets.json README.md)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/${name}
                          ${WORK_DIR}/${name}
                  RESULT_VARIABLE different)
  if(different)
    execute_process(COMMAND diff -u ${SOURCE_DIR}/${name} ${WORK_DIR}/${name}
                    OUTPUT_VARIABLE lines ERROR_VARIABLE lines)
    list(APPEND differ "${name} (committed, then as written):\n${lines}")
  endif()
endforeach()
if(differ)
  list(JOIN differ "\n" differ)
  message(FATAL_ERROR "what cmake/processors.tsv writes differs from the files committed; run "
                      "cmake -P cmake/write_presets.cmake and commit what it writes.\n${differ}")
endif()
message("CMakePresets.json and the README's table of platforms are what cmake/processors.tsv writes")
