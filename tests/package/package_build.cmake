# Makes the package with CPack, then checks what a user gets from it: its control fields; exactly
# the program, the compressed manual page, the copyright file, the changelog and the lintian
# override; its Installed-Size as dpkg-gencontrol counts the tree it installs; its Built-Using
# naming the source packages, as dpkg-query names them, of what the link put into the program; the
# copyright file naming the C library that the program is linked with; the program built for the
# package's processor; the manual page the same text as the source's; every file dated at the
# newest entry of the package's changelog as dpkg-parsechangelog reads it (or at
# SOURCE_DATE_EPOCH, where it is set). What it expects it takes from Debian's tools, not from the
# build's own functions. Leaves the package's tree extracted in ROOT for the tests that run its
# program.
#   cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DOUT=... -DFILE=... -DROOT=... -DDPKG_DEB=...
#     -DDPKG_QUERY=... -DDPKG_GENCONTROL=... -DDPKG_PARSECHANGELOG=... -DGZIP=... -DPACKAGE=...
#     -DVERSION=... -DARCHITECTURE=... -DELF=... -DPROGRAM=... -DMAN_PAGE=... -DMANDIR=...
#     -DDOCDIR=... -DDATADIR=... -DLIBC=musl|glibc -DMAP=<the program's link map>
#     [-DSHARED_LIBRARIES=<the folder of the shared libraries of a program linked dynamically>
#      -DREADELF=...] -P package_build.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${OUT} ${ROOT})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${OUT}
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUT}/${FILE})
  message(FATAL_ERROR "cpack made no ${FILE}:\n${log}")
endif()
set(deb ${OUT}/${FILE})

foreach(field_value "Package|${PACKAGE}" "Version|${VERSION}" "Architecture|${ARCHITECTURE}"
                    "Section|math" "Priority|optional")
  string(REPLACE "|" ";" field_value "${field_value}")
  list(GET field_value 0 field)
  list(LENGTH field_value parts)
  set(expected "")
  if(parts EQUAL 2)
    list(GET field_value 1 expected)
  endif()
  execute_process(COMMAND ${DPKG_DEB} --field ${deb} ${field} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT value STREQUAL expected)
    message(FATAL_ERROR "${field}: \"${value}\", expected \"${expected}\"")
  endif()
endforeach()

# Depends: nothing for a static program. A dynamic one depends on the package of each shared
# library its ELF header needs, the one that holds it here (Debian's cross packages are the
# architecture's own, renamed <name>-<architecture>-cross), at some version.
execute_process(COMMAND ${DPKG_DEB} --field ${deb} Depends OUTPUT_VARIABLE depends
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(SHARED_LIBRARIES)
  execute_process(COMMAND ${DPKG_DEB} --fsys-tarfile ${deb} OUTPUT_FILE ${OUT}/data.tar
                  COMMAND_ERROR_IS_FATAL ANY)
  file(ARCHIVE_EXTRACT INPUT ${OUT}/data.tar DESTINATION ${OUT}/data PATTERNS .${PROGRAM})
  execute_process(COMMAND ${READELF} --dynamic ${OUT}/data${PROGRAM} OUTPUT_VARIABLE dynamic
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]+\\]" needed "${dynamic}")
  if(NOT needed)
    message(FATAL_ERROR "the program of a dynamic link needs no shared library:\n${dynamic}")
  endif()
  set(packages)
  foreach(entry IN LISTS needed)
    string(REGEX REPLACE ".*\\[(.+)\\]$" "\\1" library "${entry}")
    execute_process(COMMAND dpkg-query --search ${SHARED_LIBRARIES}/${library}
                    OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE ":.*$" "" owner "${owner}")
    string(REGEX REPLACE "-${ARCHITECTURE}-cross$" "" owner "${owner}")
    string(REGEX REPLACE "([.+])" "[\\1]" owner "${owner}")
    list(APPEND packages "${owner} [(]>= [^)]+[)]")
  endforeach()
  list(REMOVE_DUPLICATES packages)
  list(JOIN packages ", " pattern)
  if(NOT depends MATCHES "^${pattern}$")
    message(FATAL_ERROR "Depends: \"${depends}\", expected the packages of ${needed}")
  endif()
elseif(NOT depends STREQUAL "")
  message(FATAL_ERROR "Depends: \"${depends}\", expected none")
endif()

execute_process(COMMAND ${DPKG_DEB} --extract ${deb} ${ROOT} COMMAND_ERROR_IS_FATAL ANY)

# Installed-Size: what dpkg-gencontrol, which writes the field of Debian's own packages, counts
# for the tree the package installs (extracted above), given a source package of one binary
# package and the package's own changelog.
set(source ${OUT}/source)
file(MAKE_DIRECTORY ${source})
execute_process(COMMAND ${GZIP} -dc ${ROOT}${DOCDIR}/changelog.gz OUTPUT_FILE ${source}/changelog
                COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${source}/control "Source: ${PACKAGE}\nMaintainer: m <m@localhost>\n\n"
                             "Package: ${PACKAGE}\nArchitecture: any\nDescription: d\n d\n")
execute_process(COMMAND ${DPKG_GENCONTROL} -p${PACKAGE} -c${source}/control -l${source}/changelog
                        -P${ROOT} -T${source}/substvars -O
                WORKING_DIRECTORY ${source} OUTPUT_VARIABLE generated COMMAND_ERROR_IS_FATAL ANY)
if(NOT generated MATCHES "\nInstalled-Size: ([0-9]+)\n")
  message(FATAL_ERROR "dpkg-gencontrol gave no Installed-Size:\n${generated}")
endif()
set(expected_size ${CMAKE_MATCH_1})
execute_process(COMMAND ${DPKG_DEB} --field ${deb} Installed-Size OUTPUT_VARIABLE size
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT size STREQUAL expected_size)
  message(FATAL_ERROR "Installed-Size: \"${size}\", dpkg-gencontrol counts ${expected_size} KiB")
endif()

# Built-Using: the source packages, at their installed versions, of the files of the link map
# that are not the build's own: the objects it loaded and the archives it took a member from, as
# dpkg-query names their packages and those packages' sources. One of them is the C library's
# (musl's, or glibc's: for a cross compiler cross-toolchain-base's, or that of a family of ports,
# cross-toolchain-base-ports), one the compiler's (gcc-12, or for a cross compiler gcc-12-cross,
# gcc-12-cross-ports, gcc-12-cross-mipsen).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/link_map.cmake)
aleatab_read_link_map(${MAP} members objects)
get_filename_component(map_folder ${MAP} DIRECTORY)
list(TRANSFORM members REPLACE ":[^:]*$" "" OUTPUT_VARIABLE linked)
list(FILTER objects INCLUDE REGEX "[.]o$")
list(APPEND linked ${objects})
list(FILTER linked INCLUDE REGEX "^/")
list(FILTER linked EXCLUDE REGEX "^${map_folder}/")
set(owners)
foreach(file IN LISTS linked)
  file(REAL_PATH ${file} file)
  execute_process(COMMAND ${DPKG_QUERY} --search ${file} OUTPUT_VARIABLE owner
                  RESULT_VARIABLE unowned ERROR_QUIET)
  if(NOT unowned)
    string(REGEX REPLACE ": [^\n]*\n.*$" "" owner "${owner}")
    list(APPEND owners ${owner})
  endif()
endforeach()
list(REMOVE_DUPLICATES owners)
execute_process(COMMAND ${DPKG_QUERY} --show "--showformat=\${source:Package} (= \${source:Version})\n"
                        ${owners}
                OUTPUT_VARIABLE sources COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" sources "${sources}")
list(REMOVE_DUPLICATES sources)
list(SORT sources)
list(JOIN sources ", " expected_built_using)
execute_process(COMMAND ${DPKG_DEB} --field ${deb} Built-Using OUTPUT_VARIABLE built_using
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(LIBC STREQUAL "musl")
  set(libc_source "musl")
else()
  set(libc_source "(glibc|cross-toolchain-base(-[a-z0-9]+)?)")
endif()
if(NOT owners OR NOT built_using STREQUAL expected_built_using
   OR NOT built_using MATCHES "(^|, )${libc_source} [(]= [^)]+[)]"
   OR NOT built_using MATCHES "(^|, )gcc-[0-9]+(-cross(-[a-z0-9]+)?)? [(]= [^)]+[)]")
  message(FATAL_ERROR "Built-Using: \"${built_using}\", expected \"${expected_built_using}\", "
                      "the sources of ${owners} (of ${linked}), among them ${LIBC}'s and the "
                      "compiler's")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/*)
list(SORT files)
set(expected_files ${PROGRAM} ${DOCDIR}/changelog.gz ${DOCDIR}/copyright
    ${MANDIR}/man1/aleatab_k09.1.gz)
# The override of lintian's tag of a static program, for a static program alone.
if(NOT SHARED_LIBRARIES)
  list(APPEND expected_files ${DATADIR}/lintian/overrides/${PACKAGE})
endif()
list(TRANSFORM expected_files REPLACE "^/" "")
list(SORT expected_files)
if(NOT files STREQUAL expected_files)
  message(FATAL_ERROR "the package holds ${files}\nexpected ${expected_files}")
endif()

# The copyright file names the C library linked into the program (LIBC, the build's choice) with
# its licence as Debian names it, in the program's own paragraph and in a licence paragraph of its
# text, and says nothing of the other one: C library, its name in the text, its licence.
set(libc_texts "musl|the musl C library|MIT" "glibc|the GNU C Library|LGPL-2.1+")
if(NOT LIBC MATCHES "^(musl|glibc)$")
  message(FATAL_ERROR "LIBC is \"${LIBC}\", not musl or glibc")
endif()
file(READ ${ROOT}${DOCDIR}/copyright copyright)
foreach(entry IN LISTS libc_texts)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 libc)
  list(GET entry 1 name)
  list(GET entry 2 licence)
  string(FIND "${copyright}" "${name}" name_at)
  string(FIND "${copyright}" "\nLicense: ${licence}\n" paragraph_at)
  string(FIND "${copyright}" " ${licence} " named_at)
  if(libc STREQUAL LIBC)
    string(REGEX REPLACE "^/" "" program_file "${PROGRAM}")
    string(REGEX MATCH "\nFiles: ${program_file}\n([^\n]+\n)*" program_paragraph "${copyright}")
    string(FIND "${program_paragraph}"
           "\nLicense: Expat and ${licence} and GPL-3+ with GCC-exception-3.1 exception\n" program_at)
    string(FIND "${program_paragraph}" "${name}" program_name_at)
    if(program_at EQUAL -1 OR program_name_at EQUAL -1 OR paragraph_at EQUAL -1)
      message(FATAL_ERROR "the copyright file does not name ${name} (${licence}), linked into "
                          "the program on ${LIBC}:\n${copyright}")
    endif()
  elseif(NOT name_at EQUAL -1 OR NOT paragraph_at EQUAL -1 OR NOT named_at EQUAL -1)
    message(FATAL_ERROR "the copyright file of the program on ${LIBC} names ${name} (${licence}):"
                        "\n${copyright}")
  endif()
endforeach()

# The ELF header: the class at offset 4, the byte order at 5, e_machine (2 bytes in that order)
# at 18, and for a 32-bit program e_flags (4 bytes) at 36.
string(REPLACE "," ";" ELF "${ELF}")
list(GET ELF 0 machine_expected)
list(GET ELF 1 class_expected)
list(GET ELF 2 order_expected)
file(READ ${ROOT}${PROGRAM} header LIMIT 40 HEX)
# The integer of COUNT bytes at byte OFFSET of the header, in the header's byte order.
function(header_integer offset count out)
  set(hex "")
  foreach(i RANGE 1 ${count})
    math(EXPR at "2 * (${offset} + ${i} - 1)")
    string(SUBSTRING "${header}" ${at} 2 byte)
    if(order EQUAL 2)
      string(APPEND hex "${byte}")
    else()
      set(hex "${byte}${hex}")
    endif()
  endforeach()
  math(EXPR value "0x${hex}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()
set(order 1)
header_integer(4 1 class)
header_integer(5 1 order)
header_integer(18 2 machine)
if(NOT header MATCHES "^7f454c46" OR NOT machine EQUAL machine_expected OR
   NOT class EQUAL class_expected OR NOT order EQUAL order_expected)
  message(FATAL_ERROR "${PROGRAM} is not an ELF program for machine ${machine_expected}, class "
                      "${class_expected}, byte order ${order_expected} (${header})")
endif()
list(LENGTH ELF fields)
if(fields GREATER 3)
  list(GET ELF 3 flag)
  header_integer(36 4 flags)
  math(EXPR has_flag "${flags} & ${flag}")
  if(has_flag EQUAL 0)
    message(FATAL_ERROR "${PROGRAM}'s e_flags ${flags} lack ${flag}")
  endif()
endif()

execute_process(COMMAND ${GZIP} -dc ${ROOT}${MANDIR}/man1/aleatab_k09.1.gz OUTPUT_VARIABLE page
                COMMAND_ERROR_IS_FATAL ANY)
file(READ ${MAN_PAGE} source_page)
if(NOT page STREQUAL source_page)
  message(FATAL_ERROR "the package's manual page is not ${MAN_PAGE}")
endif()

# The dates of the package's files, against the changelog's date as dpkg-parsechangelog reads the
# package's own changelog, written as date(1) writes it.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(when "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l${source}/changelog -STimestamp
                  OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND date -u -d "@${when}" "+%Y-%m-%d %H:%M:%S" OUTPUT_VARIABLE expected_date
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ENV{TZ} UTC)
execute_process(COMMAND ${DPKG_DEB} --fsys-tarfile ${deb} OUTPUT_FILE ${OUT}/data.tar
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND tar --list --verbose --full-time --file ${OUT}/data.tar
                OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUT}/data.tar)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
foreach(line IN LISTS listing)
  if(NOT line MATCHES " ${expected_date} ")
    message(FATAL_ERROR "not dated ${expected_date} (${when}): ${line}")
  endif()
endforeach()
