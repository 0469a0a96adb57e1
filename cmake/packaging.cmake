# The Debian package of the program and its manual page, made by CPack (the DEB generator):
# `cpack` in a build folder writes packages/aleatab-k09_<version>_<architecture>.deb for the
# processor that folder builds for.
#
# A Debian package name allows no underscore, so the package is aleatab-k09; the program keeps its
# name. The program is linked statically and so depends on no other package, but on a row linked
# dynamically.
set(ALEATAB_PACKAGE_NAME aleatab-k09)
# The default is a placeholder (example.org is reserved for examples): a package given to others
# names a real address here.
set(ALEATAB_PACKAGE_MAINTAINER "aleatab_k09 developers <aleatab-k09@example.org>"
    CACHE STRING "The Maintainer field of the Debian package (by default a placeholder)")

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
# Built-Using: the source packages of what the static link puts into the program besides its own
# code, as Debian's policy asks of a package that carries code of others linked statically: the
# C library and the compiler's start files and support libraries (cmake/libc.cmake), each at the
# version installed here (dpkg -S, dpkg-query). Where dpkg knows none of them (musl-dev unpacked
# into a folder, a machine without dpkg) the field is left out, and said so.
set(linked ${ALEATAB_LIBC_LINKED})
include(${CMAKE_CURRENT_LIST_DIR}/built_using.cmake)
aleatab_built_using(ALEATAB_BUILT_USING ${linked})
if(NOT ALEATAB_BUILT_USING)
  message(STATUS "dpkg knows no package of the C library and the compiler's libraries: the "
                 "package has no Built-Using field")
endif()

# The package is a component of its own: the program stripped as Debian's tools strip it, the
# manual page and the changelog compressed with gzip -9n when it is installed (no name, no time
# stamp, so the same bytes every build), the copyright file in the package's documentation folder, and the one lintian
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
install(TARGETS aleatab_k09 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment
                --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/aleatab_k09\"
                COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT debian EXCLUDE_FROM_ALL)
# The two compressed texts are made where the package's tree is installed, so that a build of the
# program alone makes nothing of the package; 0644 as install(FILES) makes them, whatever the umask.
foreach(text "${PROJECT_SOURCE_DIR}/man/aleatab_k09.1|${CMAKE_INSTALL_MANDIR}/man1"
             "${package_files}/changelog|${ALEATAB_PACKAGE_DOC_DIR}")
  string(REPLACE "|" ";" text "${text}")
  list(GET text 0 source)
  list(GET text 1 folder)
  get_filename_component(name ${source} NAME)
  install(CODE "set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}\")
                file(MAKE_DIRECTORY \"\${folder}\")
                execute_process(COMMAND ${GZIP_PROGRAM} -9n -c ${source}
                                OUTPUT_FILE \"\${folder}/${name}.gz\" COMMAND_ERROR_IS_FATAL ANY)
                file(CHMOD \"\${folder}/${name}.gz\"
                     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)"
          COMPONENT debian EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${package_files}/copyright DESTINATION ${ALEATAB_PACKAGE_DOC_DIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
# A program linked dynamically (its row's linkage) has no static link to override, and depends on
# the packages of the shared libraries it needs, as dpkg-shlibdeps finds them in the cross C
# library's folder (deb_package.cmake).
if(ALEATAB_ROW_linkage STREQUAL "dynamic")
  set(CPACK_ALEATAB_SHARED_LIBRARIES ${CMAKE_FIND_ROOT_PATH}/lib)
else()
  install(FILES packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${ALEATAB_PACKAGE_NAME}
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

# The control file, every field but Installed-Size known here: the package's name, version and
# architecture, who keeps it (ALEATAB_PACKAGE_MAINTAINER), its section and priority, what it says
# of itself, and Built-Using. Installed-Size is the installed tree's, which deb_package.cmake
# counts once CPack has installed it, and so is Depends where the program is linked dynamically. The fields keep the order the package has always had them
# in (CPack's DEB generator's, Installed-Size and Built-Using after Maintainer, and its empty last
# line), so its bytes stay as they were.
set(description_summary "print a table of twenty pseudo-random numbers")
set(description "aleatab_k09 writes an opening banner, twenty rows and a closing banner on
standard output. Each row holds a value drawn from a combined generator of
three integer recurrences with fixed seeds, written with seven decimals, so
every run prints the same 22 lines. An error ends the run with a one-line
report on standard error and exit status 1.")
string(REPLACE "\n" "\n " description " ${description}")
set(control
  "Architecture: ${ALEATAB_PACKAGE_ARCHITECTURE}"
  "Description: ${description_summary}\n${description}"
  "Maintainer: ${ALEATAB_PACKAGE_MAINTAINER}"
  "Installed-Size: @ALEATAB_INSTALLED_SIZE@")
if(CPACK_ALEATAB_SHARED_LIBRARIES)
  list(APPEND control "Depends: @ALEATAB_DEPENDS@")
endif()
if(ALEATAB_BUILT_USING)
  list(APPEND control "Built-Using: ${ALEATAB_BUILT_USING}")
endif()
list(APPEND control "Package: ${ALEATAB_PACKAGE_NAME}" "Priority: optional" "Section: math"
     "Version: ${PROJECT_VERSION}")
list(JOIN control "\n" control)
file(WRITE ${package_files}/control.in "${control}\n\n")

# CPack installs the component into a folder of its own (its External generator, with staging),
# then deb_package.cmake writes the control file and the checksums and builds the package from
# that tree with dpkg-deb, in one pass: packages/<name>_<version>_<architecture>.deb, beside
# CPack's own description of the components (its .json).
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/deb_package.cmake)
set(CPACK_PACKAGE_NAME ${ALEATAB_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
string(REGEX REPLACE "[.]deb$" "" CPACK_PACKAGE_FILE_NAME ${ALEATAB_PACKAGE_FILE})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_COMPONENTS_ALL debian)
set(CPACK_ALEATAB_COMPONENT debian)
set(CPACK_ALEATAB_CONTROL ${package_files}/control.in)
set(CPACK_ALEATAB_PACKAGE_FILE ${ALEATAB_PACKAGE_FILE})
find_program(DPKG_DEB_PROGRAM dpkg-deb)
set(CPACK_ALEATAB_DPKG_DEB ${DPKG_DEB_PROGRAM})
# The dates in the package (of its archive members and its files) are SOURCE_DATE_EPOCH's: the
# caller's where one is set when CPack runs, else the date of the changelog's newest entry, so
# that two builds of the same sources make the same bytes. dpkg-deb reads it.
include(${CMAKE_CURRENT_LIST_DIR}/changelog_date.cmake)
aleatab_changelog_date(ALEATAB_CHANGELOG_EPOCH ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(CPACK_PROJECT_CONFIG_FILE ${package_files}/cpack_options.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
  "  set(ENV{SOURCE_DATE_EPOCH} ${ALEATAB_CHANGELOG_EPOCH})\n"
  "endif()\n")
set(CPACK_ALEATAB_ARCHITECTURE ${ALEATAB_PACKAGE_ARCHITECTURE})
include(CPack)
