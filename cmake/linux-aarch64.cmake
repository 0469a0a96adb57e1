# Cross build for 64-bit Linux on Arm with Debian's cross compiler (package g++-aarch64-linux-gnu),
# its tests under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(linux_triple aarch64-linux-gnu)
set(linux_emulator qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
