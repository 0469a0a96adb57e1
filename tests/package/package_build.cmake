# Makes the package with CPack, then checks what a user gets from it: its control fields; exactly
# the program, the compressed manual page, the copyright file, the changelog and the lintian
# override; the program built for the package's processor; the manual page the same text as the
# source's; every file dated at the changelog's newest entry (or at SOURCE_DATE_EPOCH, where it is
# set). Leaves the package's tree extracted in ROOT for the tests that run its program.
#   cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DOUT=... -DFILE=... -DROOT=... -DDPKG_DEB=...
#     -DGZIP=... -DPACKAGE=... -DVERSION=... -DARCHITECTURE=... -DMACHINE=... -DPROGRAM=...
#     -DMAN_PAGE=... -DMANDIR=... -DDOCDIR=... -DDATADIR=... -DCHANGELOG=... -P package_build.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${OUT} ${ROOT})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${OUT}
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUT}/${FILE})
  message(FATAL_ERROR "cpack made no ${FILE}:\n${log}")
endif()
set(deb ${OUT}/${FILE})

foreach(field_value "Package|${PACKAGE}" "Version|${VERSION}" "Architecture|${ARCHITECTURE}"
                    "Section|math" "Priority|optional" "Depends|")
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

execute_process(COMMAND ${DPKG_DEB} --extract ${deb} ${ROOT} COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/*)
list(SORT files)
set(expected_files ${PROGRAM} ${DOCDIR}/changelog.gz ${DOCDIR}/copyright
    ${MANDIR}/man1/aleatab_k09.1.gz ${DATADIR}/lintian/overrides/${PACKAGE})
list(TRANSFORM expected_files REPLACE "^/" "")
list(SORT expected_files)
if(NOT files STREQUAL expected_files)
  message(FATAL_ERROR "the package holds ${files}\nexpected ${expected_files}")
endif()

# e_machine, 2 bytes little-endian at offset 18 of the ELF header.
file(READ ${ROOT}${PROGRAM} header LIMIT 20 HEX)
string(SUBSTRING "${header}" 36 4 machine_hex)
string(SUBSTRING "${machine_hex}" 2 2 high)
string(SUBSTRING "${machine_hex}" 0 2 low)
math(EXPR machine "0x${high}${low}")
if(NOT header MATCHES "^7f454c46" OR NOT machine EQUAL MACHINE)
  message(FATAL_ERROR "${PROGRAM} is not an ELF program for machine ${MACHINE} (${header})")
endif()

execute_process(COMMAND ${GZIP} -dc ${ROOT}${MANDIR}/man1/aleatab_k09.1.gz OUTPUT_VARIABLE page
                COMMAND_ERROR_IS_FATAL ANY)
file(READ ${MAN_PAGE} source_page)
if(NOT page STREQUAL source_page)
  message(FATAL_ERROR "the package's manual page is not ${MAN_PAGE}")
endif()

# The dates of the package's files, against the changelog's date as date(1) reads it.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(when "@$ENV{SOURCE_DATE_EPOCH}")
else()
  file(STRINGS ${CHANGELOG} trailer REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*  " "" when "${trailer}")
endif()
execute_process(COMMAND date -u -d "${when}" "+%Y-%m-%d %H:%M:%S" OUTPUT_VARIABLE expected_date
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
