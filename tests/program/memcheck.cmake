# Runs the program once under memcheck. Fails on any error memcheck reports, a definitely lost
# block included, on an exit status other than STATUS, on a line count of standard output other
# than LINES, or on a standard error that is not REPORT.
#   cmake -DVALGRIND=... -DPROGRAM=... -DSTATUS=0 -DLINES=22 -DREPORT= -DLOG=... [-DSTDOUT=file]
#     -P memcheck.cmake
if(NOT VALGRIND)
  message("skipped: valgrind is not installed")
  return()
endif()

if(DEFINED STDOUT)
  set(where_output OUTPUT_FILE ${STDOUT})
else()
  set(where_output OUTPUT_VARIABLE output)
endif()
execute_process(
  COMMAND ${VALGRIND} --tool=memcheck --error-exitcode=99 --leak-check=full
          --show-leak-kinds=definite --errors-for-leak-kinds=definite --log-file=${LOG} ${PROGRAM}
  ${where_output} ERROR_VARIABLE report RESULT_VARIABLE status)
file(READ ${LOG} log)

if(status EQUAL 99 OR NOT log MATCHES "ERROR SUMMARY: 0 errors")
  message(FATAL_ERROR "memcheck found errors:\n${log}")
endif()
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${report}")
endif()
if(NOT DEFINED STDOUT)
  string(REGEX MATCHALL "\n" ends "${output}")
  list(LENGTH ends count)
  if(NOT count EQUAL LINES)
    message(FATAL_ERROR "${count} lines on standard output, expected ${LINES}:\n${output}")
  endif()
endif()
if(NOT report STREQUAL REPORT)
  message(FATAL_ERROR "standard error \"${report}\", expected \"${REPORT}\"")
endif()
