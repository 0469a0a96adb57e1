# Writes the Windows zip (windows_zip.cmake) with ZIP (Info-ZIP's zip) so that two builds of the
# same sources give the same bytes: the members in a fixed order, with fixed modes, and all of the
# time of the changelog's newest entry.
#   cmake -DZIP=... -DPROGRAM=... -DLICENSE=... -DREADME=... -DVERSION=... -DWINDOWS=... -DNEEDS=...
#         -DCHANGELOG=... -DNAME=... -DWORK_DIR=... -DOUTPUT=... -P write_zip.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/changelog_date.cmake)

set(folder ${WORK_DIR}/${NAME})
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})

# The texts with CR LF line ends, which every Windows editor shows as lines.
function(write_windows_text source destination)
  file(READ ${source} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${destination} "${text}")
endfunction()
set(PROJECT_VERSION ${VERSION})
set(ALEATAB_ZIP_WINDOWS ${WINDOWS})
set(ALEATAB_ZIP_NEEDS ${NEEDS})
write_windows_text(${README} ${folder}/README.txt)
write_windows_text(${LICENSE} ${folder}/LICENSE.txt)
file(COPY_FILE ${PROGRAM} ${folder}/aleatab_k09.exe)
file(CHMOD ${folder}/README.txt ${folder}/LICENSE.txt
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD ${folder}/aleatab_k09.exe
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                 WORLD_EXECUTE)

# zip -X stores no extra fields: no owner, and of the times only the one of the DOS entry, which
# is the members' (made the changelog's here) in the local zone, so the zone is UTC. (CMake's own
# zip writer also stores each file's access and change times, which no build can fix.)
aleatab_changelog_date(epoch ${CHANGELOG})
execute_process(COMMAND touch -d @${epoch} ${folder}/aleatab_k09.exe ${folder}/README.txt
                        ${folder}/LICENSE.txt ${folder}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${folder}: its times could not be set")
endif()
file(REMOVE ${OUTPUT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
          ${ZIP} -X -D -q -9 ${OUTPUT} ${NAME}/aleatab_k09.exe ${NAME}/README.txt ${NAME}/LICENSE.txt
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OUTPUT}: the zip could not be written")
endif()
