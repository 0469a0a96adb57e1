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
  find_program(linux_emulator_program NAMES ${linux_emulator} ${linux_emulator}-static REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${linux_emulator_program})
endif()
# The tests start programs through the emulator named by its path alone: options the emulator
# needs (linux_emulator_options, as the processor model) go into a script of the build's own.
if(linux_emulator_options)
  set(wrapper ${CMAKE_BINARY_DIR}/${linux_emulator}-emulator)
  list(JOIN linux_emulator_options " " options)
  file(WRITE ${wrapper} "#!/bin/sh\nexec ${linux_emulator_program} ${options} \"$@\"\n")
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${wrapper})
endif()
