# The .exe as users get it: its COFF header carries no link time stamp (two links of the same
# sources are the same bytes) and no symbol table (it is stripped), and it stores no zeroed stack.
#   cmake -DPROGRAM=.../aleatab_k09.exe -P exe_header_check.cmake

# A little-endian unsigned field of SIZE bytes at OFFSET of the file.
function(read_field var offset size)
  file(READ ${PROGRAM} bytes OFFSET ${offset} LIMIT ${size} HEX)
  set(value 0)
  foreach(index RANGE 1 ${size})
    math(EXPR at "(${size} - ${index}) * 2")
    string(SUBSTRING "${bytes}" ${at} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endforeach()
  set(${var} ${value} PARENT_SCOPE)
endfunction()

read_field(pe_offset 60 4)
file(READ ${PROGRAM} signature OFFSET ${pe_offset} LIMIT 4 HEX)
if(NOT signature STREQUAL "50450000")
  message(FATAL_ERROR "${PROGRAM}: no PE signature at ${pe_offset}")
endif()
# The COFF header follows the signature: Machine (2), NumberOfSections (2), TimeDateStamp (4),
# PointerToSymbolTable (4), NumberOfSymbols (4).
math(EXPR coff "${pe_offset} + 4")
foreach(field_offset_size "time stamp|4|4" "symbol table|8|4" "number of symbols|12|4")
  string(REPLACE "|" ";" field_offset_size "${field_offset_size}")
  list(GET field_offset_size 0 field)
  list(GET field_offset_size 1 offset)
  list(GET field_offset_size 2 size)
  math(EXPR offset "${coff} + ${offset}")
  read_field(value ${offset} ${size})
  if(NOT value EQUAL 0)
    message(FATAL_ERROR "${PROGRAM}: ${field} ${value}, expected none")
  endif()
endforeach()

# The fault handler's stack (64 KiB, platform_windows.cpp) is reserved, not stored: were it given
# bytes in the file, as a zeroed array in a data section is, the file would be larger than the
# stack alone.
file(SIZE ${PROGRAM} size)
if(NOT size LESS 65536)
  message(FATAL_ERROR "${PROGRAM}: ${size} bytes, the fault stack's 65536 stored in the file?")
endif()
