# Cross build for 64-bit little-endian Linux on PowerPC
# with Debian's cross compiler (package g++-powerpc64le-linux-gnu), its tests under qemu-ppc64le.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(linux_triple powerpc64le-linux-gnu)
set(linux_emulator qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
