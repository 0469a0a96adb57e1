# aleatab_changelog_date(VAR CHANGELOG): the date of the newest entry of a Debian changelog (its
# first trailer line, " -- name <address>  Sun, 20 Dec 2026 08:00:00 +0000") in seconds since
# 1970-01-01 00:00 UTC, as date(1) reads it: the value SOURCE_DATE_EPOCH takes for a release when
# none is given, so that the package's time stamps come from the sources, not from the clock of
# the build. Script mode too.
function(aleatab_changelog_date var changelog)
  file(STRINGS ${changelog} trailer REGEX "^ -- .*  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*  " "" when "${trailer}")
  execute_process(COMMAND date -u -d "${when}" +%s OUTPUT_VARIABLE seconds
                  RESULT_VARIABLE failed ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed OR NOT when)
    message(FATAL_ERROR "${changelog}: no date in its first trailer line \"${trailer}\" ${error}")
  endif()
  set(${var} ${seconds} PARENT_SCOPE)
endfunction()
