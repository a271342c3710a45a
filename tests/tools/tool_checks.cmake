# Checks shared by the scripts that run the data tools end to end.

function(expect_contains text wanted)
  string(FIND "${text}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Expected \"${wanted}\" in:\n${text}")
  endif()
endfunction()
