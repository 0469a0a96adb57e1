# What the Linux cross builds share, for the processor CMAKE_SYSTEM_PROCESSOR and Debian's cross
# toolchain linux_triple (set by the toolchain file that includes this one). Every program is
# linked statically, the tests too, so running them needs nothing of the target's libraries.
set(CMAKE_SYSTEM_NAME Linux)
find_program(CMAKE_CXX_COMPILER NAMES ${linux_triple}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${linux_triple}-gcc)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${linux_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
