# expect_hint_box(<24-bit BMP> <width> <height> <lines>): the tutorial hint a screenshot of a
# window of width x height shows at the bottom centre of the view stands wholly inside the window.
# Its text is white: the rows of the window's lower 160 that hold a white pixel within 250 px of
# the window's centre must make up the text's <lines> lines (groups of rows with no gap of 3 rows
# or more), the lowest more than 15 rows above the window's bottom edge, where the box ends. A
# text cut by the window's edge shows fewer lines, or one that reaches the edge.
function(expect_hint_box file width height lines)
  math(EXPR pitch "(${width} * 3 + 3) / 4 * 4")
  math(EXPR first_column "${width} / 2 - 250")
  math(EXPR columns "500")
  math(EXPR top "${height} - 160")
  math(EXPR last "${height} - 1")
  set(rows "")
  foreach(y RANGE ${top} ${last})
    math(EXPR offset "54 + (${height} - 1 - ${y}) * ${pitch} + ${first_column} * 3")
    math(EXPR bytes "${columns} * 3")
    file(READ ${file} row OFFSET ${offset} LIMIT ${bytes} HEX)
    # Pixels three bytes apart: a white one is "ffffff" at a multiple of six hex digits.
    string(REGEX MATCHALL "......" pixels "${row}")
    list(FIND pixels "ffffff" white)
    if(NOT white EQUAL -1)
      list(APPEND rows ${y})
    endif()
  endforeach()
  set(groups 0)
  set(previous -10)
  foreach(y IN LISTS rows)
    math(EXPR gap "${y} - ${previous}")
    if(gap GREATER 3)
      math(EXPR groups "${groups} + 1")
    endif()
    set(previous ${y})
  endforeach()
  math(EXPR lowest_allowed "${height} - 16")
  if(NOT groups EQUAL lines OR previous GREATER lowest_allowed)
    message(FATAL_ERROR "${file}: the hint's text shows ${groups} lines (${lines} expected), its lowest row "
                        "${previous} (at most ${lowest_allowed}): the box is not wholly inside the "
                        "${width} x ${height} window. Rows with white: ${rows}")
  endif()
endfunction()
