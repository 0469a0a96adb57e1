# Run by CPack (its External generator, CPACK_EXTERNAL_PACKAGE_SCRIPT) once it has installed the
# package's component into its staging folder: writes the package's control file and checksums
# into that tree and builds the Debian package from it with dpkg-deb, in one pass. Every field but
# Installed-Size comes written from the configure step (CPACK_ALEATAB_CONTROL); Installed-Size is
# this tree's, counted as dpkg-gencontrol counts the tree it packs: each file's size rounded up to
# a KiB, and one KiB for each folder, the tree's root included.
# dpkg-deb takes the dates of the archive's members and files from SOURCE_DATE_EPOCH, which
# CPack's run sets (packaging.cmake), so the package is the same bytes from build to build.
cmake_policy(VERSION 3.25)
set(tree ${CPACK_TEMPORARY_DIRECTORY}/${CPACK_ALEATAB_COMPONENT})
set(folder_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
list(SORT entries)
set(size 1)
set(sums "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${tree}/${entry})
    # The folders are 0755 whatever the umask of the install that made them.
    file(CHMOD ${tree}/${entry} PERMISSIONS ${folder_mode})
    math(EXPR size "${size} + 1")
  else()
    file(SIZE ${tree}/${entry} bytes)
    math(EXPR size "${size} + (${bytes} + 1023) / 1024")
    file(MD5 ${tree}/${entry} sum)
    string(APPEND sums "${sum}  ${entry}\n")
  endif()
endforeach()
file(CHMOD ${tree} PERMISSIONS ${folder_mode})

# Depends, where the program is linked dynamically (CPACK_ALEATAB_SHARED_LIBRARIES, the folder of
# its shared libraries): what dpkg-shlibdeps computes for it, as a Debian build runs it, for the
# package's architecture.
set(depends)
if(CPACK_ALEATAB_SHARED_LIBRARIES)
  set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
  file(REMOVE_RECURSE ${work})
  file(WRITE ${work}/debian/control "Source: ${CPACK_PACKAGE_NAME}\n\n"
             "Package: ${CPACK_PACKAGE_NAME}\nArchitecture: ${CPACK_ALEATAB_ARCHITECTURE}\n")
  file(GLOB programs ${tree}/usr/bin/*)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${CPACK_ALEATAB_ARCHITECTURE}
                          dpkg-shlibdeps -O -l${CPACK_ALEATAB_SHARED_LIBRARIES} ${programs}
                  WORKING_DIRECTORY ${work} OUTPUT_VARIABLE depends ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${work})
  # The cross C library's shlibs name the package of the architecture itself; in a package of
  # that architecture the qualifier is the default, and left out.
  string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
  string(REPLACE ":${CPACK_ALEATAB_ARCHITECTURE}" "" depends "${depends}")
endif()

file(READ ${CPACK_ALEATAB_CONTROL} control)
string(REPLACE "@ALEATAB_INSTALLED_SIZE@" "${size}" control "${control}")
string(REPLACE "@ALEATAB_DEPENDS@" "${depends}" control "${control}")
file(MAKE_DIRECTORY ${tree}/DEBIAN)
file(CHMOD ${tree}/DEBIAN PERMISSIONS ${folder_mode})
file(WRITE ${tree}/DEBIAN/control "${control}")
file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
file(CHMOD ${tree}/DEBIAN/control ${tree}/DEBIAN/md5sums PERMISSIONS ${file_mode})

set(package ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_ALEATAB_PACKAGE_FILE})
execute_process(COMMAND ${CPACK_ALEATAB_DPKG_DEB} --root-owner-group -Zgzip -z9 --build ${tree}
                        ${package}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${package})
