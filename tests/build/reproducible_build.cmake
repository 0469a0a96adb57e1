# Builds what users get twice, from two copies of the sources in folders of other names and
# depths, at other times (the second copy's files are touched, and each build runs after the one
# before it), and requires the same bytes each time: the program for this machine as released and
# with debug information, the program for each processor of CROSS (a Debian architecture of
# cmake/processors.tsv, through cmake/linux.cmake; "windows" the .exe, through
# cmake/windows.cmake), and the Debian package of every Linux build and the zip of every Windows
# one. No SOURCE_DATE_EPOCH is set, so the packages' dates are the ones the build takes from the
# sources.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... [-DCROSS=i386;arm64;windows;...]
#     -P reproducible_build.cmake
unset(ENV{SOURCE_DATE_EPOCH})
file(REMOVE_RECURSE ${WORK_DIR})
set(trees ${WORK_DIR}/a ${WORK_DIR}/second/copy-of-the-sources)
foreach(tree IN LISTS trees)
  file(COPY ${SOURCE_DIR}/ DESTINATION ${tree} PATTERN build EXCLUDE PATTERN .git EXCLUDE)
endforeach()
list(GET trees 1 later)
file(GLOB_RECURSE later_files ${later}/*)
file(TOUCH ${later_files})

# name|toolchain file or "-"|build type
set(builds "host|-|Release" "host-debug|-|RelWithDebInfo")
# Each row's toolchain file is its system's (cmake/linux.cmake, cmake/windows.cmake).
include(${SOURCE_DIR}/cmake/processors.cmake)
foreach(architecture IN LISTS CROSS)
  aleatab_processor_row(${architecture} row)
  list(APPEND builds "${architecture}|${row_system}|Release")
endforeach()

foreach(build_kind IN LISTS builds)
  string(REPLACE "|" ";" build_kind "${build_kind}")
  list(GET build_kind 0 name)
  list(GET build_kind 1 toolchain)
  list(GET build_kind 2 type)
  set(options -DCMAKE_BUILD_TYPE=${type})
  if(toolchain STREQUAL "-")
    list(APPEND options -DCMAKE_CXX_COMPILER=${CXX})
  endif()
  set(programs)
  set(packages)
  foreach(tree IN LISTS trees)
    set(build ${tree}/out-${name})
    set(tree_options ${options})
    if(NOT toolchain STREQUAL "-")
      list(APPEND tree_options -DCMAKE_TOOLCHAIN_FILE=${tree}/cmake/${toolchain}.cmake)
    endif()
      list(APPEND tree_options -DALEATAB_ARCHITECTURE=${name})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${build} ${tree_options}
                    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${name}: configure failed:\n${log}")
    endif()
    # As parallel as CMAKE_BUILD_PARALLEL_LEVEL says, as every build of the suite.
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}
                    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${name}: build failed:\n${log}")
    endif()
    file(GLOB program ${build}/aleatab_k09 ${build}/aleatab_k09.exe)
    list(APPEND programs ${program})
    # A Windows build's zip (packaging/windows), as a Linux build's package below.
    file(GLOB zip ${build}/*.zip)
    list(APPEND packages ${zip})
    if(EXISTS ${build}/CPackConfig.cmake AND type STREQUAL "Release")
      execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${build}/CPackConfig.cmake
                              -B ${build}/packages
                      OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
      file(GLOB package ${build}/packages/*.deb)
      if(NOT status EQUAL 0 OR NOT package)
        message(FATAL_ERROR "${name}: cpack made no package:\n${log}")
      endif()
      list(APPEND packages ${package})
    endif()
  endforeach()
  foreach(pair programs packages)
    if(NOT ${pair})
      continue()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${${pair}}
                    RESULT_VARIABLE different)
    if(different)
      message(FATAL_ERROR "${name} (${type}): the two builds differ: ${${pair}}")
    endif()
    list(GET ${pair} 0 first)
    cmake_path(GET first FILENAME file_name)
    message("${name} (${type}): ${file_name} the same bytes")
  endforeach()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
