# Cross build for 64-bit little-endian Linux on MIPS
# with Debian's cross compiler (package g++-mips64el-linux-gnuabi64), its tests under qemu-mips64el.
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(linux_triple mips64el-linux-gnuabi64)
set(linux_emulator qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
