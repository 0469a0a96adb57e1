# The table of platforms (processors.tsv beside this file), for the toolchain files, the processor
# choice, the programs, the package and the checks. Included in script mode too. The columns are
# the table's header row: nothing here names them.
#
# aleatab_processor_rows(VAR [SYSTEM]): the architectures of the table, in its order (those of
#   SYSTEM alone, linux or windows, where it is given).
# aleatab_processor_row(ARCHITECTURE PREFIX): PREFIX_<column> for every column of that row, lists
#   where a field has several items ("," or, in the emulator's, " " between them), empty for "-";
#   and PREFIX_found.
set(ALEATAB_PROCESSOR_TABLE ${CMAKE_CURRENT_LIST_DIR}/processors.tsv)
# A build reads its row at configure time: a change to the table configures it again.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ALEATAB_PROCESSOR_TABLE})
endif()

# The header row (the one that starts with "#architecture"), once per configure.
file(STRINGS ${ALEATAB_PROCESSOR_TABLE} aleatab_processor_columns REGEX "^#architecture\t")
string(REGEX REPLACE "^#" "" aleatab_processor_columns "${aleatab_processor_columns}")
string(REPLACE "\t" ";" aleatab_processor_columns "${aleatab_processor_columns}")

function(aleatab_processor_rows var)
  file(STRINGS ${ALEATAB_PROCESSOR_TABLE} lines REGEX "^[^#]")
  set(rows)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^\t]+)\t([^\t]+)" found "${line}")
    if(ARGC EQUAL 1 OR CMAKE_MATCH_2 STREQUAL ARGV1)
      list(APPEND rows ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${var} ${rows} PARENT_SCOPE)
endfunction()

function(aleatab_processor_row architecture prefix)
  file(STRINGS ${ALEATAB_PROCESSOR_TABLE} line REGEX "^${architecture}\t")
  set(${prefix}_found FALSE PARENT_SCOPE)
  if(NOT line)
    return()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH aleatab_processor_columns count)
  list(LENGTH fields have)
  if(NOT have EQUAL count)
    message(FATAL_ERROR "${ALEATAB_PROCESSOR_TABLE}: the row of ${architecture} has ${have} "
                        "fields, not ${count}")
  endif()
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET fields ${i} value)
    list(GET aleatab_processor_columns ${i} name)
    if(value STREQUAL "-")
      set(value "")
    elseif(name STREQUAL "emulator")
      string(REPLACE " " ";" value "${value}")
    elseif(NOT name STREQUAL "names")
      string(REPLACE "," ";" value "${value}")
    endif()
    set(${prefix}_${name} "${value}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_found TRUE PARENT_SCOPE)
endfunction()

# aleatab_processor_choose(VAR PROCESSOR BITS TRIPLET): the Linux architecture whose processor or
# other names match PROCESSOR (CMAKE_SYSTEM_PROCESSOR) with pointers of BITS; where two do (armel
# and armhf), the one whose triplet ends as the compiler's target TRIPLET does. Empty where none
# does.
function(aleatab_processor_choose var processor bits triplet)
  aleatab_processor_rows(rows linux)
  set(matches)
  foreach(architecture IN LISTS rows)
    aleatab_processor_row(${architecture} row)
    set(names "${row_processor}")
    if(row_names)
      string(APPEND names "|${row_names}")
    endif()
    if(processor MATCHES "^(${names})$" AND bits EQUAL row_bits)
      list(APPEND matches ${architecture})
    endif()
  endforeach()
  list(LENGTH matches count)
  if(count GREATER 1)
    string(REGEX REPLACE "^.*-linux-" "" abi "${triplet}")
    foreach(architecture IN LISTS matches)
      aleatab_processor_row(${architecture} row)
      string(REGEX REPLACE "^.*-linux-" "" row_abi "${row_triplet}")
      if(abi STREQUAL row_abi)
        set(matches ${architecture})
        break()
      endif()
    endforeach()
    list(GET matches 0 matches)
  endif()
  set(${var} "${matches}" PARENT_SCOPE)
endfunction()
