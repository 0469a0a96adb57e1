# The C library of the program: ALEATAB_LIBC, musl (Debian's musl-dev for the target processor)
# or glibc, chosen once when a build folder is configured.
#
# A run is a short process, and most of what it costs is the C library's own start-up and the
# pages of its image: on musl the static program is a fraction of the size, needs a sixth of the
# memory and starts in half the time. musl is therefore the default for the program wherever
# Debian ships it for the processor and it is installed; glibc stays the C library of the
# sanitized and fuzz builds, whose tools are built for it, and of every program that links
# GoogleTest or Google Benchmark.
#
# The C library is a setting of the whole folder, given to every target before any is defined:
#   - a folder without tests on musl is a musl folder (musl.cmake): all its programs are on musl;
#   - a folder with tests is on glibc, which its test programs need; where its program is on
#     musl, the program and the fixtures that the tests start are built by a folder of their own
#     inside it, musl/ (the same sources, ALEATAB_LIBC=musl, ALEATAB_FIXTURES=ON), as the Windows
#     program is, and the tests start them from there.
# Sets ALEATAB_FOLDER_LIBC (this folder's own targets) and ALEATAB_PROGRAM_DIR (the folder that
# builds the program: this one, or its musl/).
set(ALEATAB_FOLDER_LIBC glibc)
set(ALEATAB_PROGRAM_DIR ${PROJECT_BINARY_DIR})
# Windows programs are on the system's C run-time library.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(libc_musl_found OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # musl's Debian multiarch folders are glibc's with "gnu" made "musl" (x86_64-linux-musl,
  # i386-linux-musl, arm-linux-musleabihf), but for the one ABI of mips64el that musl has:
  # mips64el-linux-musl.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-multiarch OUTPUT_VARIABLE libc_gnu_multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "-gnu(abi64)?" "-musl" libc_musl_multiarch "${libc_gnu_multiarch}")
  # Where musl-dev's files are: / once it is installed, or a folder that its package was unpacked
  # into (dpkg-deb -x) for a processor whose packages this machine does not install. A folder
  # without it (as /nonexistent) hides the installed one.
  set(ALEATAB_MUSL_ROOT "" CACHE PATH "The folder that holds musl-dev's usr/ (empty: /)")
  set(ALEATAB_MUSL_LIB ${ALEATAB_MUSL_ROOT}/usr/lib/${libc_musl_multiarch})
  set(ALEATAB_MUSL_INCLUDE ${ALEATAB_MUSL_ROOT}/usr/include/${libc_musl_multiarch})
  if(libc_gnu_multiarch AND EXISTS ${ALEATAB_MUSL_LIB}/libc.a
     AND EXISTS ${ALEATAB_MUSL_INCLUDE}/stdio.h)
    set(libc_musl_found ON)
  endif()
endif()

set(libc_default glibc)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND ALEATAB_STATIC AND NOT ALEATAB_SANITIZE
   AND NOT ALEATAB_FUZZ)
  # Without musl-dev the program is linked with glibc, as it was before musl: the same bytes,
  # only larger and slower to start.
  if(libc_musl_found)
    set(libc_default musl)
  else()
    message(STATUS "musl-dev for ${libc_gnu_multiarch} is not installed (Debian: "
                   "musl-dev:${ALEATAB_ARCHITECTURE}; Debian 12 has none for riscv64): the "
                   "program is linked with glibc")
  endif()
endif()
set(ALEATAB_LIBC ${libc_default} CACHE STRING "The C library of the program: musl or glibc")
set_property(CACHE ALEATAB_LIBC PROPERTY STRINGS musl glibc)
if(NOT ALEATAB_LIBC MATCHES "^(musl|glibc)$")
  message(FATAL_ERROR "ALEATAB_LIBC must be musl or glibc, not ${ALEATAB_LIBC}")
endif()
if(ALEATAB_LIBC STREQUAL "musl")
  if(NOT libc_musl_found)
    message(FATAL_ERROR "ALEATAB_LIBC=musl needs musl-dev for the target processor")
  endif()
  if(NOT ALEATAB_STATIC OR ALEATAB_SANITIZE OR ALEATAB_FUZZ)
    message(FATAL_ERROR "ALEATAB_LIBC=musl links statically, without sanitizers or fuzzers")
  endif()
  if(ALEATAB_TESTS)
    set(ALEATAB_PROGRAM_DIR ${PROJECT_BINARY_DIR}/musl)
  else()
    set(ALEATAB_FOLDER_LIBC musl)
  endif()
endif()
if(ALEATAB_PROGRAM_DIR STREQUAL PROJECT_BINARY_DIR)
  message(STATUS "The program is linked with ${ALEATAB_LIBC}")
else()
  message(STATUS "The program is linked with ${ALEATAB_LIBC}, built with its fixtures in musl/; "
                 "the tests are on glibc")
endif()
