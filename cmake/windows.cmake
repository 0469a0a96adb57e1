# The toolchain file of every Windows program: the row of processors.tsv named by
# ALEATAB_ARCHITECTURE (windows: the 32-bit program) says the processor and Debian's mingw-w64
# cross compiler (<triplet>-g++, packages g++-mingw-w64-<processor> and mingw-w64). The win32
# thread model: the program has one thread, and this model links statically without a threads
# library of its own.
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows.cmake -DALEATAB_ARCHITECTURE=windows
include(${CMAKE_CURRENT_LIST_DIR}/processors.cmake)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ALEATAB_ARCHITECTURE)
aleatab_processor_row("${ALEATAB_ARCHITECTURE}" windows)
if(NOT windows_found OR NOT windows_system STREQUAL "windows")
  aleatab_processor_rows(rows windows)
  list(JOIN rows ", " rows)
  message(FATAL_ERROR "ALEATAB_ARCHITECTURE is \"${ALEATAB_ARCHITECTURE}\": the toolchain file "
                      "cmake/windows.cmake needs one of the Windows rows of cmake/processors.tsv: "
                      "${rows}")
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${windows_processor})
find_program(CMAKE_CXX_COMPILER NAMES ${windows_triplet}-g++-win32 ${windows_triplet}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${windows_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The row's options of the link of every program of this build (the compiler driver's): the
# 64-bit program's -nostartfiles leaves out the toolchain's C start-up for the program's own
# (src/platform/platform_windows_start.cpp).
list(JOIN windows_link " " windows_link_options)
set(CMAKE_EXE_LINKER_FLAGS_INIT "${windows_link_options}")
# A program of such a link needs the program's own entry, which the compiler checks' test
# programs do not have: they are compiled, not linked.
if(windows_link)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
endif()
