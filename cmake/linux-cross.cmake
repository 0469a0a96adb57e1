# What the Linux cross builds share, for the processor CMAKE_SYSTEM_PROCESSOR, Debian's cross
# toolchain linux_triple and, where this machine cannot run the programs itself, Debian's
# user-mode emulator linux_emulator (package qemu-user), set by the toolchain file that includes
# this one. Every program is linked statically, the tests too, so running them needs nothing of
# the target's libraries; CTest puts the emulator before each test, and the tests before each
# program they start.
set(CMAKE_SYSTEM_NAME Linux)
find_program(CMAKE_CXX_COMPILER NAMES ${linux_triple}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${linux_triple}-gcc)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${linux_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(linux_emulator)
  find_program(CMAKE_CROSSCOMPILING_EMULATOR NAMES ${linux_emulator} ${linux_emulator}-static
               REQUIRED)
endif()
