# expect_no_error_lines(<name> <text>): a run of the game's data set logs no error line: none
# saying "missing", "failed" or "refused", no room change refused ("not entered"), no Steam call
# that did not work ("Unable to", an achievement the set's list lacks), no sprite variable given
# a sprite that does not exist ("NULL Sprite") and no sanitizer report; otherwise the check ends
# with the name and those lines.
function(expect_no_error_lines name text)
  string(REGEX MATCHALL "[^\n]*([Mm]issing|[Ff]ailed|[Rr]efused|not entered|Unable to|NULL Sprite|Sanitizer|runtime error)[^\n]*" errors "${text}")
  if(errors)
    list(JOIN errors "\n" errors)
    message(FATAL_ERROR "${name} logged errors:\n${errors}")
  endif()
endfunction()
