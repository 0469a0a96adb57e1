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

file(READ ${CPACK_ALEATAB_CONTROL} control)
string(REPLACE "@ALEATAB_INSTALLED_SIZE@" "${size}" control "${control}")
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
