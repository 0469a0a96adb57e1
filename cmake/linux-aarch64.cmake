# Cross build for 64-bit Linux on Arm with Debian's cross compiler (package g++-aarch64-linux-gnu).
# Its static programs run under Debian's user-mode emulator (package qemu-user), which CTest puts
# before each test, and the tests before each program they start.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(linux_triple aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
find_program(CMAKE_CROSSCOMPILING_EMULATOR NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
