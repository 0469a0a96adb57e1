# The zip that Windows users get (the Windows build's counterpart of the Debian package): a
# folder aleatab_k09-<version>-windows-<processor> holding the .exe, LICENSE.txt and README.txt,
# both texts in CR LF. Built with the program (the target windows_zip, part of all), by
# write_zip.cmake, the same bytes from every build of the same sources. It needs Info-ZIP's zip
# (Debian: zip); without it the build makes the program alone, and says so.
find_program(ALEATAB_ZIP zip)
if(NOT ALEATAB_ZIP)
  message(STATUS "zip is not installed: the Windows zip is not built")
  return()
endif()
set(ALEATAB_ZIP_NAME aleatab_k09-${PROJECT_VERSION}-windows-${ALEATAB_ROW_processor})
if(ALEATAB_ROW_bits EQUAL 64)
  set(zip_windows 64-bit)
  set(zip_needs "64-bit Windows on x64, or on Arm with its x64 emulation")
else()
  set(zip_windows 32-bit)
  set(zip_needs "32-bit or 64-bit Windows")
endif()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${ALEATAB_ZIP_NAME}.zip
  COMMAND ${CMAKE_COMMAND} -DZIP=${ALEATAB_ZIP} -DPROGRAM=$<TARGET_FILE:aleatab_k09>
          -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DREADME=${CMAKE_CURRENT_LIST_DIR}/README.txt.in
          -DVERSION=${PROJECT_VERSION} "-DWINDOWS=${zip_windows}" "-DNEEDS=${zip_needs}"
          -DCHANGELOG=${PROJECT_SOURCE_DIR}/packaging/changelog
          -DNAME=${ALEATAB_ZIP_NAME} -DWORK_DIR=${PROJECT_BINARY_DIR}/zip
          -DOUTPUT=${PROJECT_BINARY_DIR}/${ALEATAB_ZIP_NAME}.zip
          -P ${CMAKE_CURRENT_LIST_DIR}/write_zip.cmake
  DEPENDS aleatab_k09 ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_DIR}/README.txt.in
          ${CMAKE_CURRENT_LIST_DIR}/write_zip.cmake ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${PROJECT_BINARY_DIR}/${ALEATAB_ZIP_NAME}.zip)
