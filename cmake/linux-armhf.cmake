# Cross build for 32-bit Linux on Arm, hardware floating point (armv7-a)
# with Debian's cross compiler (package g++-arm-linux-gnueabihf), its tests under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(linux_triple arm-linux-gnueabihf)
set(linux_emulator qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
