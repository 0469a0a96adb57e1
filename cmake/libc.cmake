# The C libraries of the build's programs. Each program says its C library where it is created
# (aleatab_add_program in the root CMakeLists.txt), by linking the interface library of that C
# library, aleatab_libc_<libc>, which carries all it needs: compile options, include folders,
# start files, libraries and the check after the link. Nothing is a setting of the whole folder,
# so the glibc test programs and the musl program and fixtures of a test build are targets of one
# configure.
#
# ALEATAB_LIBC, chosen once when a build folder is configured, is the C library of the program
# (and of the fixtures that the tests start): musl, from Debian's musl-dev for the target
# processor, or glibc. A run is a short process, and most of what it costs is the C library's own
# start-up and the pages of its image: on musl the static program is a fraction of the size,
# needs about a twelfth of the memory and starts in half the time. musl is therefore the default
# wherever the row of the processor names it and musl-dev is installed; glibc stays the C
# library of the sanitized and fuzz builds, whose tools are built for it, and of every program
# that links GoogleTest or Google Benchmark. Windows programs are on the system's C run-time
# library.
#
# Sets ALEATAB_LIBC, ALEATAB_BASE_LIBC (the compiler's own C library: what the tests are on) and
# ALEATAB_LIBC_LINKED (the files of the C library and of the compiler that the program's link puts
# into it, for the package's Built-Using).
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(ALEATAB_BASE_LIBC ${ALEATAB_ROW_libc})
  set(ALEATAB_LIBC ${ALEATAB_ROW_libc})
  add_library(aleatab_libc_${ALEATAB_LIBC} INTERFACE)
  return()
endif()
set(ALEATAB_BASE_LIBC glibc)

# The compiler's own pieces, for the processor it builds for.
function(aleatab_compiler_file var name)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name} OUTPUT_VARIABLE file
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${file}" OR NOT EXISTS "${file}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${name}")
  endif()
  set(${var} ${file} PARENT_SCOPE)
endfunction()

set(libc_musl_found OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # musl's Debian multiarch folders are glibc's with "gnu" made "musl" (x86_64-linux-musl,
  # i386-linux-musl, arm-linux-musleabihf), but for the one ABI of mips64el that musl has:
  # mips64el-linux-musl.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-multiarch OUTPUT_VARIABLE libc_gnu_multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "-gnu(abi64)?" "-musl" libc_musl_multiarch "${libc_gnu_multiarch}")
  # Where musl-dev's files are: / once it is installed, or a folder that its package was unpacked
  # into (dpkg-deb -x) for a processor whose packages this machine does not install. A folder
  # without it (as /nonexistent) hides the installed one.
  set(ALEATAB_MUSL_ROOT "" CACHE PATH "The folder that holds musl-dev's usr/ (empty: /)")
  set(musl_lib ${ALEATAB_MUSL_ROOT}/usr/lib/${libc_musl_multiarch})
  set(musl_include ${ALEATAB_MUSL_ROOT}/usr/include/${libc_musl_multiarch})
  if(libc_gnu_multiarch AND EXISTS ${musl_lib}/libc.a AND EXISTS ${musl_include}/stdio.h)
    set(libc_musl_found ON)
  endif()
endif()

set(libc_default glibc)
if(ALEATAB_ROW_libc STREQUAL "musl" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND ALEATAB_STATIC
   AND NOT ALEATAB_SANITIZE AND NOT ALEATAB_FUZZ)
  # Without musl-dev the program is linked with glibc, as it was before musl: the same bytes,
  # only larger and slower to start.
  if(libc_musl_found)
    set(libc_default musl)
  else()
    message(STATUS "musl-dev for ${libc_gnu_multiarch} is not installed (Debian: "
                   "musl-dev:${ALEATAB_ARCHITECTURE}): the program is linked with glibc")
  endif()
endif()
aleatab_choice(ALEATAB_LIBC ${libc_default} "The C library of the program" musl glibc)
if(ALEATAB_LIBC STREQUAL "musl")
  if(NOT libc_musl_found)
    message(FATAL_ERROR "ALEATAB_LIBC=musl needs musl-dev for the target processor")
  endif()
  if(NOT ALEATAB_STATIC OR ALEATAB_SANITIZE OR ALEATAB_FUZZ)
    message(FATAL_ERROR "ALEATAB_LIBC=musl links statically, without sanitizers or fuzzers")
  endif()
endif()
message(STATUS "The program is linked with ${ALEATAB_LIBC}")

# glibc: the compiler's own, nothing to add.
add_library(aleatab_libc_glibc INTERFACE)
if(ALEATAB_LIBC STREQUAL "glibc")
  set(ALEATAB_LIBC_LINKED)
  foreach(piece crt1.o crti.o crtbeginT.o libstdc++.a libgcc.a libgcc_eh.a libc.a crtend.o)
    aleatab_compiler_file(file ${piece})
    list(APPEND ALEATAB_LIBC_LINKED ${file})
  endforeach()
  return()
endif()

# musl. Debian has no C++ compiler for it, so its programs are built with the target's own g++
# and the parts of it that the programs may use: libstdc++'s headers over musl's C headers, the
# language support library (libsupc++: operator new) and libgcc, both built for glibc.
# Everything is compiled without C++ exceptions or type information (the run-time raises along
# its own chain of handlers), so nothing of libsupc++'s exception support nor of libgcc's
# unwinder (libgcc_eh) belongs in a program. They are linked statically with musl's libc.a, so
# that anything glibc-specific that they reach fails the link, not the run:
#   - libstdc++'s configuration asks __GLIBC_PREREQ for the glibc version it may rely on; on
#     musl the truthful answer to "is this glibc X.Y or later" is no, 0;
#   - a weak reference that nothing defines would be resolved to 0 and fail at run time, and a
#     member of the unwinder or of the exception support would bring back glibc's ways of finding
#     unwind tables: the link of every program is followed by a check of its map for both
#     (libc_check.cmake).
foreach(piece libsupc++.a libgcc.a libgcc_eh.a crtbeginT.o crtend.o include)
  string(MAKE_C_IDENTIFIER "${piece}" id)
  aleatab_compiler_file(gcc_${id} ${piece})
endforeach()
set(start_files ${musl_lib}/crt1.o ${musl_lib}/crti.o ${gcc_crtbeginT_o})
set(libraries ${gcc_libsupc___a} ${gcc_libgcc_a} ${gcc_libgcc_eh_a} ${musl_lib}/libc.a)
set(end_files ${gcc_crtend_o} ${musl_lib}/crtn.o)
set(ALEATAB_LIBC_LINKED ${start_files} ${libraries} ${end_files})

# The link, through a specs file of gcc's (as musl's own compiler wrapper turns gcc onto musl):
# musl's start files and the compiler's, the program's objects and libraries, then the compiler's
# support libraries and musl's C library (in a group, as they call each other), then the end
# files. -nodefaultlibs keeps the driver from adding glibc's and libstdc++'s.
list(JOIN start_files " " start)
list(JOIN libraries " " libraries)
list(JOIN end_files " " end)
set(musl_specs ${PROJECT_BINARY_DIR}/musl.gccspecs)
file(WRITE ${musl_specs}
  "*startfile:\n${start}\n\n*endfile:\n--start-group ${libraries} --end-group ${end}\n")

# The headers: libstdc++'s folders, in the compiler's order; then musl's C headers, then the
# compiler's own (stddef.h, the intrinsics), as musl's wrapper orders them.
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

add_library(aleatab_libc_musl INTERFACE)
target_compile_options(aleatab_libc_musl INTERFACE
  -nostdinc ${cxx_include} "SHELL:-isystem ${musl_include}" "SHELL:-isystem ${gcc_include}"
  "-D__GLIBC_PREREQ(major,minor)=0"
  # The product's language options (the root CMakeLists.txt) for everything on musl, whose link
  # has neither the exception support nor libsupc++'s guards; nor unwind tables: with no unwinder
  # in the program nothing reads them.
  ${ALEATAB_LANGUAGE_OPTIONS} -fno-asynchronous-unwind-tables
  # Static and not position-independent (musl's crt1.o, no dynamic linker): position-independent
  # code would only move tables of addresses into the writable segment, and on i686 reach every
  # constant through a register it sets up first.
  -fno-pie
  # The row's own: musl's long double on 64-bit POWER is double, where Debian's g++ defaults to
  # glibc's 128-bit IBM format; each object records its format, and the linker refuses to mix.
  ${ALEATAB_ROW_musl_compile})
# A run maps each segment that it touches with a page fault of its own. musl's static start
# applies no read-only-after-relocation protection (that is its dynamic linker's work), so the
# page that the linker would keep for it only costs one more fault; and the headers, the code and
# the constants in one segment are mapped by the first fault in any of them, 64 KiB around it.
target_link_options(aleatab_libc_musl INTERFACE -no-pie -nodefaultlibs
  -specs=${musl_specs} LINKER:-z,noseparate-code LINKER:-z,norelro)
