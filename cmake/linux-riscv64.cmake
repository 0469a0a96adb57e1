# Cross build for 64-bit Linux on RISC-V
# with Debian's cross compiler (package g++-riscv64-linux-gnu), its tests under qemu-riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(linux_triple riscv64-linux-gnu)
set(linux_emulator qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
