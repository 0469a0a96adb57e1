# Fails unless every program that the tests start, the program (PROGRAMS) and each program of the
# fixtures' folder (FIXTURES), was linked as the musl folder links: with a link map beside it
# that loaded musl's libc.a, and glibc's nowhere. A fixture built elsewhere, on glibc, and put
# among them would run the tests on the wrong C library without a word.
#   cmake -DPROGRAMS=.../aleatab_k09 -DFIXTURES=.../tests -P libc_programs_check.cmake
cmake_policy(VERSION 3.25)
file(GLOB fixtures LIST_DIRECTORIES false ${FIXTURES}/*)
set(programs ${PROGRAMS})
foreach(file IN LISTS fixtures)
  file(READ ${file} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    list(APPEND programs ${file})
  endif()
endforeach()
list(LENGTH programs count)
if(count LESS 2)
  message(FATAL_ERROR "no fixture programs in ${FIXTURES}")
endif()
foreach(program IN LISTS programs)
  if(NOT EXISTS ${program}.map)
    message(FATAL_ERROR "${program} has no link map: it was not linked on musl by its folder")
  endif()
  file(STRINGS ${program}.map loads REGEX "^LOAD .*/libc[.]a$")
  if(NOT loads MATCHES "-linux-musl[a-z0-9]*/libc[.]a" OR loads MATCHES "-linux-gnu")
    message(FATAL_ERROR "${program} is not linked with musl's libc.a alone: ${loads}")
  endif()
endforeach()
message("${count} programs on musl")
