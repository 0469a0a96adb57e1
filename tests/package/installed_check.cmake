# After `dpkg -i` of the package: dpkg knows it at this version, and the program it installed is
# the package's program, byte for byte.
#   cmake -DPACKAGE=... -DVERSION=... -DPROGRAM=/usr/bin/aleatab_k09 -DROOT=... -P installed_check.cmake
# The tests of the installed program require this one: when it fails they do not run, and this
# message is the one a user reads.
execute_process(COMMAND dpkg-query --show "--showformat=\${Status} \${Version}" ${PACKAGE}
                OUTPUT_VARIABLE state ERROR_QUIET RESULT_VARIABLE unknown)
if(unknown OR NOT state MATCHES "^install ok installed ")
  message(FATAL_ERROR "${PACKAGE} is not installed: install its package with dpkg -i first")
endif()
if(NOT state STREQUAL "install ok installed ${VERSION}")
  message(FATAL_ERROR "${PACKAGE} is installed at another version: ${state}, not ${VERSION}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PROGRAM} ${ROOT}${PROGRAM}
                RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${PROGRAM} is not the package's program ${ROOT}${PROGRAM}")
endif()
