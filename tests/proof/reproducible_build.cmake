# Builds the program twice from two copies of the sources, in folders of other names and depths,
# once as released and once with debug information, and requires the same bytes each time.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -P reproducible_build.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(trees ${WORK_DIR}/a ${WORK_DIR}/second/copy-of-the-sources)
foreach(tree IN LISTS trees)
  file(COPY ${SOURCE_DIR}/ DESTINATION ${tree} PATTERN build EXCLUDE PATTERN .git EXCLUDE)
endforeach()

foreach(type Release RelWithDebInfo)
  set(programs)
  foreach(tree IN LISTS trees)
    set(build ${tree}/out-${type})
    execute_process(
      COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${build} -DCMAKE_BUILD_TYPE=${type}
              -DCMAKE_CXX_COMPILER=${CXX} -DALEATAB_TESTS=OFF
      COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target aleatab_k09 --parallel
                    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
    list(APPEND programs ${build}/aleatab_k09)
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${programs} RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${type}: the two builds differ: ${programs}")
  endif()
  message("${type}: the same bytes")
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
