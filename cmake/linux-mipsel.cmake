# Cross build for 32-bit little-endian Linux on MIPS
# with Debian's cross compiler (package g++-mipsel-linux-gnu), its tests under qemu-mipsel.
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(linux_triple mipsel-linux-gnu)
set(linux_emulator qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
