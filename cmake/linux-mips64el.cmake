# Cross build for 64-bit little-endian Linux on MIPS
# with Debian's cross compiler (package g++-mips64el-linux-gnuabi64), its tests under qemu-mips64el.
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(linux_triple mips64el-linux-gnuabi64)
set(linux_emulator qemu-mips64el)
# The processor that Debian builds for, MIPS64 release 2: qemu's default model for a 64-bit MIPS
# program (5KEf) keeps no rounding direction in its floating-point control register.
set(linux_emulator_options -cpu MIPS64R2-generic)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
