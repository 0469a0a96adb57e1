# Run by CPack after it made the Debian packages (CPACK_POST_BUILD_SCRIPTS): sets in each the
# fields that CPack does not write as dpkg-gencontrol would, and builds it again with dpkg-deb:
#   Installed-Size   the installed tree in KiB as dpkg-gencontrol counts it: each file's size
#                    rounded up to a KiB, and one KiB for each folder (the tree's root included);
#   Built-Using      CPACK_ALEATAB_BUILT_USING, the source packages linked into the program
#                    (packaging.cmake), where dpkg knows them.
#   Depends          where the program is linked dynamically (CPACK_ALEATAB_SHARED_LIBRARIES, the
#                    folder of its shared libraries): what dpkg-shlibdeps computes for it, as a
#                    Debian build runs it, for the package's architecture.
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

  set(depends)
  if(CPACK_ALEATAB_SHARED_LIBRARIES)
    set(work ${package}.shlibdeps)
    file(REMOVE_RECURSE ${work})
    file(WRITE ${work}/debian/control "Source: ${CPACK_DEBIAN_PACKAGE_NAME}\n\n"
               "Package: ${CPACK_DEBIAN_PACKAGE_NAME}\nArchitecture: ${CPACK_ALEATAB_ARCHITECTURE}\n")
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

  file(STRINGS ${tree}/DEBIAN/control control)
  set(fields)
  foreach(line IN LISTS control)
    if(line MATCHES "^(Installed-Size|Built-Using|Depends):")
      continue()
    endif()
    list(APPEND fields "${line}")
    if(line MATCHES "^Maintainer:")
      list(APPEND fields "Installed-Size: ${size}")
      if(depends)
        list(APPEND fields "Depends: ${depends}")
      endif()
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
