# Cross build for 32-bit Linux on Arm, soft floating point (armv5te)
# with Debian's cross compiler (package g++-arm-linux-gnueabi), its tests under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(linux_triple arm-linux-gnueabi)
set(linux_emulator qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
