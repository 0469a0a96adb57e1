# read_le_field(VAR FILE OFFSET SIZE): the little-endian unsigned field of SIZE bytes at OFFSET of
# FILE, for the checks that read a PE header or a zip's member headers. Script mode.
function(read_le_field var file offset size)
  file(READ ${file} bytes OFFSET ${offset} LIMIT ${size} HEX)
  set(value 0)
  foreach(index RANGE 1 ${size})
    math(EXPR at "(${size} - ${index}) * 2")
    string(SUBSTRING "${bytes}" ${at} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endforeach()
  set(${var} ${value} PARENT_SCOPE)
endfunction()
