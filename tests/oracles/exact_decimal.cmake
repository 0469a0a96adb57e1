# The exact decimal rounding of Single reals, the expected side of the real image checks: one
# library for the proof tests and the fuzz targets, whichever of the two a build configures.
if(NOT TARGET exact_decimal)
  add_library(exact_decimal STATIC ${CMAKE_CURRENT_LIST_DIR}/exact_decimal.cpp)
  target_include_directories(exact_decimal PUBLIC ${CMAKE_CURRENT_LIST_DIR})
endif()
