# expect_game_log(<expected lines file>), with WORK_DIR: the run's debug.log says the game's module
# set alone ran (an unmarked archive), holds the file's lines (but its comments) in order, and has no
# error line (tests/support/error_lines.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../../support/expect_in_order.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/error_lines.cmake)

function(expect_game_log expected)
  file(READ ${WORK_DIR}/debug.log log)
  file(STRINGS ${expected} lines REGEX "^[^#]")
  list(TRANSFORM lines APPEND "\n")
  expect_in_order(game "${log}" "\nModule set: game (player, " ${lines})
  expect_no_error_lines(game "${log}")
endfunction()
