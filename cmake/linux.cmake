# The toolchain file of every Linux processor: the row of processors.tsv named by
# ALEATAB_ARCHITECTURE (its Debian architecture, as the presets linux-<it> and package-<it> give it)
# says the processor, Debian's cross compiler (<triplet>-g++) and, where this machine cannot run
# its programs itself, Debian's user-mode emulator (package qemu-user) with its options. Every
# program is linked statically, the tests too, so running them needs nothing of the target's
# libraries (but on a row linked dynamically, whose emulator is given the cross C library's folder); CTest puts the emulator before each test, and the tests before each program they
# start.
#   cmake -S . -B build/linux-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux.cmake -DALEATAB_ARCHITECTURE=arm64
include(${CMAKE_CURRENT_LIST_DIR}/processors.cmake)
# The checks that compile a test program read this file again, in a project of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ALEATAB_ARCHITECTURE)
aleatab_processor_row("${ALEATAB_ARCHITECTURE}" linux)
if(NOT linux_found)
  aleatab_processor_rows(rows)
  list(JOIN rows ", " rows)
  message(FATAL_ERROR "ALEATAB_ARCHITECTURE is \"${ALEATAB_ARCHITECTURE}\": the toolchain file "
                      "cmake/linux.cmake needs one of the rows of cmake/processors.tsv: ${rows}")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${linux_processor})
find_program(CMAKE_CXX_COMPILER NAMES ${linux_triplet}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${linux_triplet}-gcc)
# A row linked dynamically (its emulator runs no static program) keeps the C library shared and
# links the compiler's own libraries in, so that its programs need the C library alone; they are
# position-independent and bound at start-up, as Debian builds a dynamic program.
if(linux_linkage STREQUAL "dynamic")
  set(CMAKE_CXX_FLAGS_INIT -fPIE)
  set(CMAKE_C_FLAGS_INIT -fPIE)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-pie -Wl,-z,relro,-z,now -static-libstdc++ -static-libgcc")
else()
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${linux_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(linux_emulator)
  list(POP_FRONT linux_emulator emulator)
  find_program(linux_emulator_program NAMES ${emulator} ${emulator}-static REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${linux_emulator_program})
  # The tests start programs through the emulator named by its path alone: its options (as the
  # processor model) go into a script of the build's own.
  if(linux_emulator)
    set(wrapper ${CMAKE_BINARY_DIR}/${emulator}-emulator)
    list(JOIN linux_emulator " " options)
    file(WRITE ${wrapper} "#!/bin/sh\nexec ${linux_emulator_program} ${options} \"$@\"\n")
    file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${wrapper})
  endif()
endif()
