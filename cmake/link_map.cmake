# aleatab_read_link_map(MAP MEMBERS OBJECTS): what the link whose map (ld -Map) is MAP took: in
# MEMBERS each archive member it included, as archive:member, and in OBJECTS each object file it
# loaded (archives aside). Read by the musl programs' link check and by the package test.
function(aleatab_read_link_map map members_var objects_var)
  file(STRINGS ${map} lines)
  set(members)
  set(objects)
  set(in_members OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^Archive member included")
      set(in_members ON)
    elseif(line MATCHES "^(Merging program properties|Discarded input sections|Allocating common symbols|Memory Configuration)")
      # The sections after the members name archive members too, for other reasons.
      set(in_members OFF)
    elseif(in_members AND line MATCHES "^([^ ].*)\\(([^()]+)\\)$")
      list(APPEND members "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
    elseif(line MATCHES "^LOAD (.*)$")
      set(input ${CMAKE_MATCH_1})
      # "linker stubs" is the linker's own input of the branch stubs it adds (64-bit POWER's).
      if(NOT input MATCHES "\\.a$" AND NOT input STREQUAL "linker stubs")
        list(APPEND objects ${input})
      endif()
    endif()
  endforeach()
  set(${members_var} ${members} PARENT_SCOPE)
  set(${objects_var} ${objects} PARENT_SCOPE)
endfunction()
