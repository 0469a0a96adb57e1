# After `dpkg -i` of the package: dpkg knows it at this version, and the program it installed is
# the package's program, byte for byte.
#   cmake -DPACKAGE=... -DVERSION=... -DPROGRAM=/usr/bin/aleatab_k09 -DROOT=... -P installed_check.cmake
execute_process(COMMAND dpkg-query --show "--showformat=\${Status} \${Version}" ${PACKAGE}
                OUTPUT_VARIABLE state ERROR_VARIABLE state)
if(NOT state STREQUAL "install ok installed ${VERSION}")
  message(FATAL_ERROR "${PACKAGE} is not installed at ${VERSION}: ${state}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PROGRAM} ${ROOT}${PROGRAM}
                RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${PROGRAM} is not the package's program ${ROOT}${PROGRAM}")
endif()
