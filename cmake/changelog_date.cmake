# aleatab_changelog_date(VAR CHANGELOG): the date of the newest entry of a Debian changelog (the
# first trailer line, " -- name <address>  Sun, 20 Dec 2026 08:00:00 +0000") in seconds since
# 1970-01-01 00:00 UTC, the value SOURCE_DATE_EPOCH takes for a release when none is given: the
# package's time stamps then come from the sources, not from the clock of the build.
function(aleatab_changelog_date var changelog)
  file(STRINGS ${changelog} trailer REGEX "^ -- .*  " LIMIT_COUNT 1)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT trailer MATCHES
     "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${changelog}: no date in its first trailer line \"${trailer}\"")
  endif()
  set(day ${CMAKE_MATCH_1})
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  if(month LESS 0 OR year LESS 1970)
    message(FATAL_ERROR "${changelog}: no date in its first trailer line \"${trailer}\"")
  endif()
  # Days since 1970-01-01 of a date of the proleptic Gregorian calendar, in a year that starts in
  # March so that the leap day comes last.
  math(EXPR month "${month} + 1")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  # The time of day, less the zone's offset from UTC.
  math(EXPR offset "${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60")
  if(CMAKE_MATCH_7 STREQUAL "-")
    math(EXPR offset "-${offset}")
  endif()
  math(EXPR seconds
       "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6} - ${offset}")
  set(${var} ${seconds} PARENT_SCOPE)
endfunction()
