# expect_game_log(<expected lines file>), with WORK_DIR: the run's debug.log says the game's module
# set alone ran (an unmarked archive), holds the file's lines (but its comments) in order, and has no
# line saying something is missing, failed or was refused.
include(${CMAKE_CURRENT_LIST_DIR}/../../support/expect_in_order.cmake)

function(expect_game_log expected)
  file(READ ${WORK_DIR}/debug.log log)
  file(STRINGS ${expected} lines REGEX "^[^#]")
  list(TRANSFORM lines APPEND "\n")
  expect_in_order(game "${log}" "\nModule set: game (player, " ${lines})
  string(REGEX MATCHALL "[^\n]*([Mm]issing|[Ff]ailed|[Rr]efused)[^\n]*" faults "${log}")
  if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "The run wrote lines of faults:\n${faults}")
  endif()
endfunction()
