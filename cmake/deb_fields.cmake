# Run by CPack after it made the Debian packages (CPACK_POST_BUILD_SCRIPTS): sets in each the
# fields that CPack does not write as dpkg-gencontrol would, and builds it again with dpkg-deb:
#   Installed-Size   the installed tree in KiB as dpkg-gencontrol counts it: each file's size
#                    rounded up to a KiB, and one KiB for each folder (the tree's root included);
#   Built-Using      CPACK_ALEATAB_BUILT_USING, the source packages linked into the program
#                    (packaging.cmake), where dpkg knows them.
# dpkg-deb takes its dates from SOURCE_DATE_EPOCH, which CPack's run sets (packaging.cmake), so
# the package stays the same bytes from build to build.
cmake_policy(VERSION 3.25)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)

  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
  set(size 1)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^DEBIAN(/|$)")
      continue()
    elseif(IS_DIRECTORY ${tree}/${entry} AND NOT IS_SYMLINK ${tree}/${entry})
      math(EXPR size "${size} + 1")
    else()
      file(SIZE ${tree}/${entry} bytes)
      math(EXPR size "${size} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()

  file(STRINGS ${tree}/DEBIAN/control control)
  set(fields)
  foreach(line IN LISTS control)
    if(line MATCHES "^(Installed-Size|Built-Using):")
      continue()
    endif()
    list(APPEND fields "${line}")
    if(line MATCHES "^Maintainer:")
      list(APPEND fields "Installed-Size: ${size}")
      if(CPACK_ALEATAB_BUILT_USING)
        list(APPEND fields "Built-Using: ${CPACK_ALEATAB_BUILT_USING}")
      endif()
    endif()
  endforeach()
  list(JOIN fields "\n" fields)
  file(WRITE ${tree}/DEBIAN/control "${fields}\n")

  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
