# aleatab_built_using(VAR FILE...): the source packages of the Debian packages that hold the
# FILEs, with their versions as installed here, as Debian's Built-Using field gives them: sorted,
# "name (= version)", joined with ", ". Empty where dpkg knows none of them. Script mode too.
function(aleatab_built_using var)
  set(sources)
  foreach(file IN LISTS ARGN)
    file(REAL_PATH "${file}" file)
    execute_process(COMMAND dpkg-query --search ${file} OUTPUT_VARIABLE owner
                    RESULT_VARIABLE unknown ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(unknown OR NOT owner MATCHES "^([^ ,:]+(:[^ ,:]+)?): ")
      continue()
    endif()
    execute_process(COMMAND dpkg-query --show "--showformat=\${source:Package} (= \${source:Version})"
                            ${CMAKE_MATCH_1}
                    OUTPUT_VARIABLE source RESULT_VARIABLE unknown ERROR_QUIET)
    if(NOT unknown)
      list(APPEND sources "${source}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sources)
  list(SORT sources)
  list(JOIN sources ", " sources)
  set(${var} "${sources}" PARENT_SCOPE)
endfunction()
