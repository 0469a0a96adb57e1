# Configures the project for processors through toolchain files of a test's own: one that no
# processor file fits must stop the configure step with the message that names what is
# supported; a known one must pass it, the other processor's files chosen.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -P processor_choice.cmake
file(REMOVE_RECURSE ${WORK_DIR})
# processor, whether configuring succeeds, what the output must hold
set(cases "sh4|fail|cannot be built for the processor \"sh4\" on Linux. Supported:"
          "ppc64le|pass|-- Configuring done")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 processor)
  list(GET c 1 outcome)
  list(GET c 2 expected)
  set(toolchain ${WORK_DIR}/${processor}.cmake)
  # The compiler of this machine: the configure step decides before anything is compiled.
  file(WRITE ${toolchain} "set(CMAKE_SYSTEM_NAME Linux)\n"
                          "set(CMAKE_SYSTEM_PROCESSOR ${processor})\n"
                          "set(CMAKE_CXX_COMPILER ${CXX})\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/${processor}
            -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DALEATAB_TESTS=OFF -DALEATAB_BENCH=OFF
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  string(REGEX REPLACE "[ \n]+" " " flat "${output}")
  string(FIND "${flat}" "${expected}" at)
  if((outcome STREQUAL "fail") EQUAL (status EQUAL 0) OR at EQUAL -1)
    message(FATAL_ERROR "${processor}: expected to ${outcome} with \"${expected}\", "
                        "status ${status}:\n${output}")
  endif()
  message("${processor}: ${outcome}, as expected")
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
