# expect_no_error_lines(<name> <text>): a run of the game's data set logs no error line: none
# saying "missing", "failed" or "refused", and no sanitizer report; otherwise the check ends with
# the name and those lines.
function(expect_no_error_lines name text)
  string(REGEX MATCHALL "[^\n]*([Mm]issing|[Ff]ailed|[Rr]efused|Sanitizer|runtime error)[^\n]*" errors "${text}")
  if(errors)
    list(JOIN errors "\n" errors)
    message(FATAL_ERROR "${name} logged errors:\n${errors}")
  endif()
endfunction()
