# Cross build for 32-bit Linux on x86 with Debian's cross compiler (package g++-i686-linux-gnu).
# An x86-64 kernel runs its static programs as they are, without an emulator.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(linux_triple i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
