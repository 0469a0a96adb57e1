# A build folder on musl: every C++ target of the folder is compiled over musl's C headers and
# every program linked with musl, statically. Included once by CMakeLists.txt, before any target
# is defined, in a folder whose ALEATAB_LIBC is musl (libc.cmake, which found musl-dev:
# ALEATAB_MUSL_LIB, ALEATAB_MUSL_INCLUDE).
#
# Debian has no C++ compiler for musl, so the programs are built with the target's own g++ and
# the parts of it that the programs may use: libstdc++'s headers over musl's C headers, the
# language support library (libsupc++: operator new) and libgcc, both built for glibc. Everything
# is compiled without C++ exceptions or type information (the run-time raises along its own chain
# of handlers), so nothing of libsupc++'s exception support nor of libgcc's unwinder (libgcc_eh)
# belongs in a program. They are linked statically with musl's libc.a, so that anything
# glibc-specific that they reach fails the link, not the run:
#   - libstdc++'s configuration asks __GLIBC_PREREQ for the glibc version it may rely on; on
#     musl the truthful answer to "is this glibc X.Y or later" is no, 0;
#   - a weak reference that nothing defines would be resolved to 0 and fail at run time, and a
#     member of the unwinder or of the exception support would bring back glibc's ways of finding
#     unwind tables: the link of every program is followed by a check of its map for both
#     (libc_check.cmake).

# The compiler's own pieces, for the processor it builds for.
function(musl_compiler_file var name)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name} OUTPUT_VARIABLE file
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${file}" OR NOT EXISTS "${file}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${name}")
  endif()
  set(${var} ${file} PARENT_SCOPE)
endfunction()
foreach(piece libsupc++.a libgcc.a libgcc_eh.a crtbeginT.o crtend.o include)
  string(MAKE_C_IDENTIFIER "${piece}" id)
  musl_compiler_file(musl_${id} ${piece})
endforeach()

# The link of every program, in one place: musl's start files and the compiler's, the program's
# objects and libraries, then the compiler's support libraries and musl's C library (in a group,
# as they call each other), then the end files.
set(ALEATAB_MUSL_START_FILES ${ALEATAB_MUSL_LIB}/crt1.o ${ALEATAB_MUSL_LIB}/crti.o
    ${musl_crtbeginT_o})
set(ALEATAB_MUSL_LIBRARIES ${musl_libsupc___a} ${musl_libgcc_a} ${musl_libgcc_eh_a}
    ${ALEATAB_MUSL_LIB}/libc.a)
set(ALEATAB_MUSL_END_FILES ${musl_crtend_o} ${ALEATAB_MUSL_LIB}/crtn.o)
list(JOIN ALEATAB_MUSL_START_FILES " " start)
list(JOIN ALEATAB_MUSL_LIBRARIES " " libraries)
list(JOIN ALEATAB_MUSL_END_FILES " " end)
# A run maps each segment that it touches with a page fault of its own. musl's static start
# applies no read-only-after-relocation protection (that is its dynamic linker's work), so the
# page that the linker would keep for it only costs one more fault; and the headers, the code and
# the constants in one segment are mapped by the first fault in any of them, 64 KiB around it.
# The link's map is the check's input; a program that fails the check is removed, so that the
# next build links it again.
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> -static -nostdlib -Wl,-z,noseparate-code -Wl,-z,norelro -Wl,-Map=<TARGET>.map ${start} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> -Wl,--start-group ${libraries} -Wl,--end-group ${end}"
  "${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DPROGRAM=<TARGET> -DMAP=<TARGET>.map -P ${CMAKE_CURRENT_LIST_DIR}/libc_check.cmake")

# The headers: libstdc++'s folders, in the compiler's order; then musl's C headers, then the
# compiler's own (stddef.h, the intrinsics), as musl's musl-gcc orders them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null OUTPUT_QUIET
                ERROR_VARIABLE search)
string(REGEX MATCH "#include <...> search starts here:\n(.*)End of search list" search "${search}")
string(REGEX REPLACE "[ \n]+" ";" search "${CMAKE_MATCH_1}")
set(cxx_include)
foreach(folder IN LISTS search)
  if(folder MATCHES "/c\\+\\+/")
    list(APPEND cxx_include "SHELL:-isystem ${folder}")
  endif()
endforeach()
add_compile_options(-nostdinc ${cxx_include} "SHELL:-isystem ${ALEATAB_MUSL_INCLUDE}"
                    "SHELL:-isystem ${musl_include}" "-D__GLIBC_PREREQ(major,minor)=0")
# Without exceptions, and without the guards of function-local statics, which are libsupc++'s and
# throw when an initialization recurses: every program here has one thread. Nor unwind tables:
# with no unwinder in the program nothing reads them.
add_compile_options(-fno-exceptions -fno-rtti -fno-threadsafe-statics
                    -fno-asynchronous-unwind-tables)
# The programs are static and not position-independent (musl's crt1.o, no dynamic linker):
# position-independent code would only move tables of addresses into the writable segment, and on
# i686 reach every constant through a register it sets up first.
add_compile_options(-fno-pie)
# The row's own options for everything on musl: musl's long double on 64-bit POWER is double,
# where Debian's g++ defaults to glibc's 128-bit IBM format; each object records its format, and
# the linker refuses to mix the two.
add_compile_options(${ALEATAB_ROW_musl_compile})
