# Cross build for 64-bit big-endian Linux on s390x
# with Debian's cross compiler (package g++-s390x-linux-gnu), its tests under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(linux_triple s390x-linux-gnu)
set(linux_emulator qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
