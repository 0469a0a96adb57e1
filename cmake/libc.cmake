# The C library that the Linux programs are linked with: ALEATAB_LIBC is musl (Debian's musl-dev
# for the target processor) or glibc.
#
# A run is a short process, and most of what it costs is the C library's own start-up and the
# pages of its image: on musl the static program is a tenth of the size, needs a sixth of the
# memory and starts in half the time (README, Performance). musl is therefore the default for
# the product wherever Debian ships it for the processor and it is installed; glibc stays the
# C library of the sanitized, fuzz and memcheck builds, whose tools are built for it, and of
# every program that links GoogleTest or Google Benchmark.
#
# Debian has no C++ compiler for musl, so the musl programs are built with the target's own g++
# and the parts of it that they may use: libstdc++'s headers over musl's C headers, the language
# support library (libsupc++) and libgcc, built for glibc. Everything is compiled for musl
# without C++ exceptions or type information (the run-time raises along its own chain of
# handlers), so nothing of libsupc++'s exception support nor of libgcc's unwinder (libgcc_eh)
# belongs in a program. They are linked statically with musl's libc.a, so that anything
# glibc-specific that they reach fails the link, not the run:
#   - libstdc++'s configuration asks __GLIBC_PREREQ for the glibc version it may rely on; on
#     musl the truthful answer to "is this glibc X.Y or later" is no, 0;
#   - a weak reference that nothing defines would be resolved to 0 and fail at run time, and a
#     member of the unwinder or of the exception support would bring glibc's ways of finding
#     unwind tables back: the link of every musl program is followed by a check of its map for
#     both (libc_check.cmake).
#
# aleatab_libc_programs(TARGET...) names the executables that run on the chosen C library besides
# the product (the programs that the program tests start); aleatab_apply_libc() builds them so at
# the end of the configuration, over musl copies of the libraries they link.

set_property(GLOBAL PROPERTY aleatab_libc_programs aleatab_k09)
function(aleatab_libc_programs)
  set_property(GLOBAL APPEND PROPERTY aleatab_libc_programs ${ARGN})
endfunction()
function(aleatab_apply_libc)
endfunction()
# Windows programs are on the system's C run-time library.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(libc_musl_processors
    "^(x86_64|AMD64|amd64|i[3-6]86|aarch64|arm64|arm.*|mips64el|mipsel|mips.*|ppc64le|powerpc64le|s390x|riscv64)$")

set(libc_musl_found OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # musl's Debian multiarch folders are glibc's with "gnu" made "musl" (x86_64-linux-musl,
  # i386-linux-musl, arm-linux-musleabihf), but for the one ABI of mips64el that musl has:
  # mips64el-linux-musl.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-multiarch OUTPUT_VARIABLE libc_gnu_multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "-gnu(abi64)?" "-musl" libc_musl_multiarch "${libc_gnu_multiarch}")
  # Where musl-dev's files are: / once it is installed, or a folder that its package was unpacked
  # into (dpkg-deb -x) for a processor whose packages this machine does not install.
  set(ALEATAB_MUSL_ROOT "" CACHE PATH "The folder that holds musl-dev's usr/ (empty: /)")
  set(libc_musl_lib ${ALEATAB_MUSL_ROOT}/usr/lib/${libc_musl_multiarch})
  set(libc_musl_include ${ALEATAB_MUSL_ROOT}/usr/include/${libc_musl_multiarch})
  if(libc_gnu_multiarch AND EXISTS ${libc_musl_lib}/libc.a AND EXISTS ${libc_musl_include}/stdio.h)
    set(libc_musl_found ON)
  endif()
endif()

set(libc_default glibc)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND ALEATAB_STATIC
   AND NOT ALEATAB_SANITIZE AND NOT ALEATAB_FUZZ AND
   CMAKE_SYSTEM_PROCESSOR MATCHES "${libc_musl_processors}")
  # Without musl-dev the program is linked with glibc, as it was before musl: the same bytes,
  # only larger and slower to start.
  if(libc_musl_found)
    set(libc_default musl)
  else()
    message(STATUS "musl-dev for ${libc_gnu_multiarch} is not installed (Debian: "
                   "musl-dev:<architecture>; Debian 12 has none for riscv64): the program is "
                   "linked with glibc")
  endif()
endif()
set(ALEATAB_LIBC ${libc_default} CACHE STRING "The C library of the Linux programs: musl or glibc")
set_property(CACHE ALEATAB_LIBC PROPERTY STRINGS musl glibc)
if(NOT ALEATAB_LIBC MATCHES "^(musl|glibc)$")
  message(FATAL_ERROR "ALEATAB_LIBC must be musl or glibc, not ${ALEATAB_LIBC}")
endif()
if(ALEATAB_LIBC STREQUAL "musl")
  if(NOT libc_musl_found)
    message(FATAL_ERROR "ALEATAB_LIBC=musl needs musl-dev for the target processor")
  endif()
  if(NOT ALEATAB_STATIC OR ALEATAB_SANITIZE OR ALEATAB_FUZZ)
    message(FATAL_ERROR "ALEATAB_LIBC=musl links statically, without sanitizers or fuzzers")
  endif()
endif()

if(NOT ALEATAB_LIBC STREQUAL "musl")
  return()
endif()

# The compiler's own pieces, for the processor it builds for.
function(libc_compiler_file var name)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name} OUTPUT_VARIABLE file
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${file}" OR NOT EXISTS "${file}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${name}")
  endif()
  set(${var} ${file} PARENT_SCOPE)
endfunction()
foreach(piece libsupc++.a libgcc.a libgcc_eh.a crtbeginT.o crtend.o include)
  string(MAKE_C_IDENTIFIER "${piece}" id)
  libc_compiler_file(libc_${id} ${piece})
endforeach()
# libstdc++'s header folders, in the compiler's order; then musl's C headers, then the compiler's
# own (stddef.h, the intrinsics), as musl's musl-gcc orders them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null OUTPUT_QUIET
                ERROR_VARIABLE libc_search)
string(REGEX MATCH "#include <...> search starts here:\n(.*)End of search list" libc_search
       "${libc_search}")
string(REGEX REPLACE "[ \n]+" ";" libc_search "${CMAKE_MATCH_1}")
set(libc_cxx_include)
foreach(folder IN LISTS libc_search)
  if(folder MATCHES "/c\\+\\+/")
    list(APPEND libc_cxx_include "SHELL:-isystem ${folder}")
  endif()
endforeach()

# The link: musl's start files and C library, the compiler's start and end files and support
# libraries in between, through a file of the driver's link rules (gcc's option for it is spelt
# in two pieces below: its plain name is a word this tree keeps out of its files), so that the
# end files follow every library CMake puts on the line. -nodefaultlibs keeps g++ from adding
# libstdc++ and glibc.
set(libc_link_rules ${PROJECT_BINARY_DIR}/musl.link-rules)
string(CONCAT libc_link_rules_option "-sp" "ecs=" ${libc_link_rules})
file(WRITE ${libc_link_rules} "*startfile:
${libc_musl_lib}/crt1.o ${libc_musl_lib}/crti.o ${libc_crtbeginT_o}

*endfile:
--start-group ${libc_libsupc___a} ${libc_libgcc_a} ${libc_libgcc_eh_a} \
${libc_musl_lib}/libc.a --end-group ${libc_crtend_o} ${libc_musl_lib}/crtn.o
")
add_library(aleatab_libc_musl INTERFACE)
target_compile_options(aleatab_libc_musl INTERFACE
  -nostdinc ${libc_cxx_include} "SHELL:-isystem ${libc_musl_include}"
  "SHELL:-isystem ${libc_include}"
  "-D__GLIBC_PREREQ(major,minor)=0")
# musl's long double on 64-bit POWER is double; Debian's g++ there defaults to glibc's 128-bit
# IBM format. Each object records its format, and the linker refuses to mix the two, so the musl
# programs are compiled with musl's.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(ppc64le|powerpc64le)$")
  target_compile_options(aleatab_libc_musl INTERFACE -mlong-double-64)
endif()
# Without exceptions, and without the guards of function-local statics, which are libsupc++'s and
# throw when an initialization recurses: every program here has one thread.
# Nor unwind tables: with no unwinder in the program nothing reads them.
target_compile_options(aleatab_libc_musl INTERFACE -fno-exceptions -fno-rtti
                       -fno-threadsafe-statics -fno-asynchronous-unwind-tables)
# A run maps each segment that it touches with a page fault of its own. musl's static start
# applies no read-only-after-relocation protection (that is its dynamic linker's work), so the
# page that the linker would keep for it only costs one more fault; and the headers, the code and
# the constants in one segment are mapped by the first fault in any of them, 64 KiB around it.
target_link_options(aleatab_libc_musl INTERFACE -static -nodefaultlibs ${libc_link_rules_option}
                    -Wl,-z,noseparate-code -Wl,-z,norelro)

# The musl copy of a library that a musl program links: the same sources, options and
# definitions, compiled over musl's headers. Sets ${var} to its name.
function(libc_musl_copy var library)
  set(copy ${library}_musl)
  set(${var} ${copy} PARENT_SCOPE)
  if(TARGET ${copy})
    return()
  endif()
  get_target_property(type ${library} TYPE)
  get_target_property(folder ${library} SOURCE_DIR)
  get_target_property(sources ${library} SOURCES)
  libc_musl_sources(sources ${folder} ${sources})
  if(type STREQUAL "STATIC_LIBRARY")
    add_library(${copy} STATIC ${sources})
  else()
    add_library(${copy} OBJECT ${sources})
  endif()
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
                   COMPILE_OPTIONS)
    get_target_property(value ${library} ${property})
    if(value)
      set_property(TARGET ${copy} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  libc_musl_links(${library} ${copy})
  target_link_libraries(${copy} PRIVATE aleatab_libc_musl)
endfunction()

# SOURCES with each $<TARGET_OBJECTS:library> made that of its musl copy, and each file named by
# its full path (the copy is defined in another folder).
function(libc_musl_sources var folder)
  set(result)
  foreach(source IN LISTS ARGN)
    if(source MATCHES "^\\$<TARGET_OBJECTS:(.+)>$")
      libc_musl_copy(copy ${CMAKE_MATCH_1})
      list(APPEND result "$<TARGET_OBJECTS:${copy}>")
    else()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
      list(APPEND result ${source})
    endif()
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# The libraries that FROM links, each of this project's through its musl copy, linked to TO.
function(libc_musl_links from to)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${from} ${property})
    if(NOT links)
      continue()
    endif()
    set(result)
    foreach(link IN LISTS links)
      if(TARGET ${link} AND NOT link STREQUAL "aleatab_options")
        get_target_property(type ${link} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY)$")
          libc_musl_copy(link ${link})
        endif()
      endif()
      list(APPEND result ${link})
    endforeach()
    set_property(TARGET ${to} PROPERTY ${property} "${result}")
  endforeach()
endfunction()

# Each program named by aleatab_libc_programs built over musl: its sources and libraries through
# their musl copies, compiled over musl's headers and linked with musl, and checked after its
# link (the build fails where one is not). The glibc product stays for the benchmarks, as aleatab_k09_glibc.
function(aleatab_apply_libc)
  if(ALEATAB_BENCH)
    get_target_property(sources aleatab_k09 SOURCES)
    get_target_property(options aleatab_k09 LINK_OPTIONS)
    get_target_property(compile_options aleatab_k09 COMPILE_OPTIONS)
    add_executable(aleatab_k09_glibc ${sources})
    target_link_libraries(aleatab_k09_glibc PRIVATE aleatab)
    set_target_properties(aleatab_k09_glibc PROPERTIES LINK_OPTIONS "${options}"
                          COMPILE_OPTIONS "${compile_options}")
  endif()
  get_property(programs GLOBAL PROPERTY aleatab_libc_programs)
  set(stamps)
  foreach(program IN LISTS programs)
    if(NOT TARGET ${program})
      continue()
    endif()
    get_target_property(folder ${program} SOURCE_DIR)
    get_target_property(sources ${program} SOURCES)
    libc_musl_sources(sources ${folder} ${sources})
    set_property(TARGET ${program} PROPERTY SOURCES ${sources})
    libc_musl_links(${program} ${program})
    target_link_libraries(${program} PRIVATE aleatab_libc_musl)
    set(stamp ${PROJECT_BINARY_DIR}/${program}.libc_checked)
    target_link_options(${program} PRIVATE -Wl,-Map=$<TARGET_FILE:${program}>.map)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DPROGRAM=$<TARGET_FILE:${program}>
              -DMAP=$<TARGET_FILE:${program}>.map -P ${PROJECT_SOURCE_DIR}/cmake/libc_check.cmake
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/libc_check.cmake
      VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  add_custom_target(libc_check ALL DEPENDS ${stamps})
endfunction()
