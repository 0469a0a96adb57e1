# The Debian package of the program and its manual page, made by CPack (the DEB generator):
# `cpack` in a build folder writes packages/aleatab-k09_<version>_<architecture>.deb for the
# processor that folder builds for.
#
# A Debian package name allows no underscore, so the package is aleatab-k09; the program keeps its
# name. The program is linked statically and so depends on no other package, but on a row linked
# dynamically.
set(ALEATAB_PACKAGE_NAME aleatab-k09)
set(ALEATAB_PACKAGE_MAINTAINER "aleatab_k09 developers <aleatab-k09@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

# A package ships the program as released: linked statically, not sanitized, for a processor of
# the table, whose row names its Debian architecture.
if(NOT ALEATAB_STATIC OR ALEATAB_SANITIZE OR NOT ALEATAB_ARCHITECTURE)
  return()
endif()
set(ALEATAB_PACKAGE_ARCHITECTURE ${ALEATAB_ARCHITECTURE})
set(ALEATAB_PACKAGE_FILE
    ${ALEATAB_PACKAGE_NAME}_${PROJECT_VERSION}_${ALEATAB_PACKAGE_ARCHITECTURE}.deb)
set(ALEATAB_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ALEATAB_PACKAGE_NAME})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
find_program(GZIP_PROGRAM gzip REQUIRED)
# The package is made where the program is built (a test folder whose program is built by its
# musl/ has its tests, tests/package, over that folder's package).
if(NOT ALEATAB_PROGRAM_DIR STREQUAL PROJECT_BINARY_DIR)
  return()
endif()

# Built-Using: the source packages of what the static link puts into the program besides its own
# code, as Debian's policy asks of a package that carries code of others linked statically: the
# C library and the compiler's start files and support libraries, each at the version installed
# here (dpkg -S, dpkg-query). Where dpkg knows none of them (musl-dev unpacked into a folder, a
# machine without dpkg) the field is left out, and said so.
if(ALEATAB_FOLDER_LIBC STREQUAL "musl")
  set(linked ${ALEATAB_MUSL_START_FILES} ${ALEATAB_MUSL_LIBRARIES} ${ALEATAB_MUSL_END_FILES})
else()
  set(linked)
  foreach(piece crt1.o crti.o crtbeginT.o libstdc++.a libgcc.a libgcc_eh.a libc.a crtend.o)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${piece}
                    OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND linked ${file})
  endforeach()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/built_using.cmake)
aleatab_built_using(ALEATAB_BUILT_USING ${linked})
if(NOT ALEATAB_BUILT_USING)
  message(STATUS "dpkg knows no package of the C library and the compiler's libraries: the "
                 "package has no Built-Using field")
endif()

# The package is a component of its own: the program stripped as Debian's tools strip it, the
# manual page and the changelog compressed with gzip -9n (no name, no time stamp, so the same bytes
# every build), the copyright file in the package's documentation folder, and the one lintian
# override with its reason. `cmake --install` installs none of it: the program as built and the
# plain manual page.
set(package_files ${PROJECT_BINARY_DIR}/packaging)
configure_file(packaging/changelog ${package_files}/changelog @ONLY)
# The copyright file names the C library that is linked into this build's program, with its
# licence as Debian's package of it names it: the licence paragraph of packaging/copyright-<libc>,
# whose name the program's own paragraph repeats.
if(ALEATAB_LIBC STREQUAL "musl")
  set(libc_name "the musl C library")
  set(libc_copyright "2005-2020 the authors of musl")
else()
  set(libc_name "the GNU C Library")
  set(libc_copyright "Free Software Foundation, Inc. (the GNU C Library)")
endif()
file(READ packaging/copyright-${ALEATAB_LIBC} libc_license_paragraph)
string(STRIP "${libc_license_paragraph}" libc_license_paragraph)
string(REGEX MATCH "^License: ([^\n]+)" libc_license "${libc_license_paragraph}")
set(libc_license ${CMAKE_MATCH_1})
configure_file(packaging/copyright.in ${package_files}/copyright @ONLY)
add_custom_command(OUTPUT ${package_files}/aleatab_k09.1.gz ${package_files}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/man/aleatab_k09.1
          > ${package_files}/aleatab_k09.1.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${package_files}/changelog > ${package_files}/changelog.gz
  DEPENDS man/aleatab_k09.1 ${package_files}/changelog
  VERBATIM)
add_custom_target(package_files ALL
  DEPENDS ${package_files}/aleatab_k09.1.gz ${package_files}/changelog.gz)

install(TARGETS aleatab_k09 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment
                --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/aleatab_k09\"
                COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${package_files}/aleatab_k09.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${package_files}/copyright ${package_files}/changelog.gz
        DESTINATION ${ALEATAB_PACKAGE_DOC_DIR} COMPONENT debian EXCLUDE_FROM_ALL)
# A program linked dynamically (its row's link) has no static link to override, and depends on the
# packages of the shared libraries it needs, as dpkg-shlibdeps finds them in the cross C library's
# folder (deb_fields.cmake).
if(ALEATAB_ROW_link STREQUAL "dynamic")
  set(CPACK_ALEATAB_SHARED_LIBRARIES ${CMAKE_FIND_ROOT_PATH}/lib)
else()
  install(FILES packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${ALEATAB_PACKAGE_NAME}
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ALEATAB_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_NAME ${ALEATAB_PACKAGE_NAME})
set(CPACK_DEBIAN_FILE_NAME ${ALEATAB_PACKAGE_FILE})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ALEATAB_PACKAGE_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ALEATAB_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print a table of twenty pseudo-random numbers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "aleatab_k09 writes an opening banner, twenty rows and a closing banner on
standard output. Each row holds a value drawn from a combined generator of
three integer recurrences with fixed seeds, written with seven decimals, so
every run prints the same 22 lines. An error ends the run with a one-line
report on standard error and exit status 1.")
# The dates in the package (of its archive members, its files, its compressed parts) are
# SOURCE_DATE_EPOCH's: the caller's where one is set when CPack runs, else the date of the
# changelog's newest entry, so that two builds of the same sources make the same bytes.
include(${CMAKE_CURRENT_LIST_DIR}/changelog_date.cmake)
aleatab_changelog_date(ALEATAB_CHANGELOG_EPOCH ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(CPACK_PROJECT_CONFIG_FILE ${package_files}/cpack_options.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
  "  set(ENV{SOURCE_DATE_EPOCH} ${ALEATAB_CHANGELOG_EPOCH})\n"
  "endif()\n")
# CPack writes neither Installed-Size as dpkg counts it nor Built-Using: deb_fields.cmake sets
# both in each package it made.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_fields.cmake)
set(CPACK_ALEATAB_BUILT_USING "${ALEATAB_BUILT_USING}")
set(CPACK_ALEATAB_ARCHITECTURE ${ALEATAB_PACKAGE_ARCHITECTURE})
include(CPack)
