# expect_in_order(name text line...): each line is found in text after the one before it; a
# missing one ends the script with the name and the whole text.
function(expect_in_order name text)
  set(at 0)
  foreach(line IN LISTS ARGN)
    string(SUBSTRING "${text}" ${at} -1 rest)
    string(FIND "${rest}" "${line}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${name}: no \"${line}\" after position ${at}:\n${text}")
    endif()
    math(EXPR at "${at} + ${found} + 1")
  endforeach()
endfunction()
