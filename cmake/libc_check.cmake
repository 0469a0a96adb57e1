# cmake -DNM=nm -DPROGRAM=file -DMAP=file -P libc_check.cmake: fails, and removes PROGRAM so that
# the next build links it again, when the musl program PROGRAM, linked statically with the link
# map MAP, links a member of the unwinder or of the exception support (below), or keeps a weak
# reference that nothing defines, from its own objects or from the compiler's libraries. The link
# resolves such a reference to address 0
# and leaves no trace of it in the program: code that calls through it would fault at run time.
# It is how a piece built for glibc would reach for something that musl does not have, and must
# be found when the program is built instead.
#
# Some are by design: each below is tested for before it is used, and absent means "not here".
# musl's own references (to _DYNAMIC, to tell a static program from a dynamic one) are its own
# business, and are not looked at.
cmake_policy(VERSION 3.25)
set(absent_by_design
    # transactional memory's clone tables (the start files register them where a program has any)
    _ITM_registerTMCloneTable _ITM_deregisterTMCloneTable
    # the start files register the program's unwind tables with the unwinder where one is linked;
    # none is, as nothing is compiled with exceptions (below), and nothing reads the tables
    __register_frame_info __deregister_frame_info
    # the same under the names of 32-bit x86's start files
    __register_frame_info_bases __deregister_frame_info_bases)

# Every musl program's link runs it after the link (cmake/libc.cmake, aleatab_link_as_program).
# The map's relative paths stand against the link's own working folder, which is one of FOLDERS
# (the build's top folder for Ninja, the target's for Makefiles): the one that holds them.
cmake_path(ABSOLUTE_PATH MAP)
include(${CMAKE_CURRENT_LIST_DIR}/link_map.cmake)
# Fails with WHAT and the items after it, where there are any, and removes the program, so that
# the next build links it again.
function(refuse_if what)
  if(ARGN)
    list(JOIN ARGN "\n  " items)
    file(REMOVE ${PROGRAM})
    message(FATAL_ERROR "${PROGRAM} ${what}:\n  ${items}")
  endif()
endfunction()
aleatab_read_link_map(${MAP} included objects)
set(link_folder)
foreach(input IN LISTS objects)
  if(NOT IS_ABSOLUTE "${input}")
    foreach(folder IN LISTS FOLDERS)
      if(EXISTS "${folder}/${input}")
        set(link_folder ${folder})
        break()
      endif()
    endforeach()
    break()
  endif()
endforeach()
if(NOT link_folder)
  list(GET FOLDERS 0 link_folder)
endif()

# Every weak reference of the objects and of the archive members the link took.
set(weak)
set(archives ${included})
list(TRANSFORM archives REPLACE ":[^:]*$" "")
list(REMOVE_DUPLICATES archives)
foreach(input IN LISTS archives objects)
  if(input MATCHES "musl")
    continue()
  endif()
  # An input that nm cannot read would hide its references: that fails the check too.
  execute_process(COMMAND ${NM} -A ${input} WORKING_DIRECTORY ${link_folder}
                  OUTPUT_VARIABLE symbols ERROR_VARIABLE unread RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    refuse_if("was linked from what nm cannot read" "${input}: ${unread}")
  endif()
  string(REGEX MATCHALL "[^\n]* [wv] [^\n]*" references "${symbols}")
  foreach(reference IN LISTS references)
    string(REGEX MATCH "^(.*): +[wv] (.*)$" parts "${reference}")
    set(from ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    # An archive member's lines begin archive:member, an object's the object alone.
    if(input MATCHES "\\.a$")
      list(FIND included "${from}" taken)
      if(taken EQUAL -1)
        continue()
      endif()
    endif()
    list(APPEND weak ${name})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES weak)

# Nothing of the unwinder nor of the language support library's exception support: the programs
# are compiled without exceptions, and a member of either that comes back (through a library
# compiled with exceptions, say) brings glibc's ways of finding unwind tables, which musl lacks,
# and the start-up allocation of an emergency pool of exception objects.
set(unwinder)
foreach(member IN LISTS included)
  if(member MATCHES "/libgcc_eh\\.a:" OR member MATCHES "/libsupc\\+\\+\\.a:eh_")
    list(APPEND unwinder ${member})
  endif()
endforeach()
refuse_if("links the unwinder or exception support" ${unwinder})

execute_process(COMMAND ${NM} --defined-only ${PROGRAM} OUTPUT_VARIABLE defined
                COMMAND_ERROR_IS_FATAL ANY)
set(unresolved)
foreach(name IN LISTS weak)
  if(name IN_LIST absent_by_design)
    continue()
  endif()
  string(REGEX MATCH " ${name}\n" found "${defined}")
  if(NOT found)
    list(APPEND unresolved ${name})
  endif()
endforeach()
refuse_if("keeps weak references that nothing defines" ${unresolved})
