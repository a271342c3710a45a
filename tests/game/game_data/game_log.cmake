# expect_game_log(<expected lines file>), with WORK_DIR: the run's debug.log says the game's module
# set alone ran (an unmarked archive), holds the file's lines (but its comments) in order, and has no
# error line (tests/support/error_lines.cmake). expect_left_save(<leaves.txt> <hub saves folder>), with
# WORK_DIR: the progress file the run left is, byte for byte, the one of the hub save leaves.txt names
# (a folder in the hub saves folder): the next run starts where this one ended.
# copy_game_data(<file or folder>...), with WORK_DIR and GAME_DATA: WORK_DIR emptied and given the
# game's data set as a player has it (the archive, sounds, music, scripts, the Steam stand-in's
# folder) and the files named.
include(${CMAKE_CURRENT_LIST_DIR}/../../support/expect_in_order.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/error_lines.cmake)

function(expect_game_log expected)
  file(READ ${WORK_DIR}/debug.log log)
  file(STRINGS ${expected} lines REGEX "^[^#]")
  list(TRANSFORM lines APPEND "\n")
  expect_in_order(game "${log}" "\nModule set: game (player, " ${lines})
  expect_no_error_lines(game "${log}")
endfunction()

function(copy_game_data)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  file(GLOB game_files ${GAME_DATA}/Vellmark.wad ${GAME_DATA}/*.wav ${GAME_DATA}/Music ${GAME_DATA}/Scripts
       ${GAME_DATA}/Steam)
  file(COPY ${game_files} ${ARGN} DESTINATION ${WORK_DIR})
endfunction()

function(expect_left_save leaves saves)
  file(STRINGS ${leaves} next REGEX "^[^#]")
  file(READ ${WORK_DIR}/Savegames/Progress.vmk left HEX)
  file(READ ${saves}/${next}/Savegames/Progress.vmk kept HEX)
  if(NOT left STREQUAL kept)
    message(FATAL_ERROR "the progress file the run left is not ${next}'s")
  endif()
endfunction()
