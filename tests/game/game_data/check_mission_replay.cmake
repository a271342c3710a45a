# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game folder> -DRUN=<data/game/scenario/missions/<run>>
#       -DHUB=<the hub save folder it starts from> -DWORK_DIR=<empty folder to use> [-DRECORD_TO=<folder>]
#       -P check_mission_replay.cmake
# Replays a recorded mission with -input= as a player's run, in a copy of the game's data set holding the
# hub save (its Savegames and Settings): from the hub through the briefing, the mission and its results
# back to the hub. Checked: no state hash mismatch, RUN/expected.txt's lines as an ordered part of
# debug.log, no line saying something is missing, failed or was refused, and the progress file the hub
# wrote holding RUN/progress.txt's lines as parts of it in order (the mission's row with its rating
# badges; "\n" in a line for a line break); with RUN/states.txt, the progress file's level states (its lines after the three of the build
# and the display, in the order the file keeps them) exactly those lines: the offers the hub makes next.
# With RECORD_TO the run is recorded instead: RUN/run.txt plays RUN/input.log into
# RECORD_TO/recorded.log, and its debug.log must hold RUN/expected.txt's lines; copy it over
# RUN/recorded.log after a change to the game's data or play.
# Optional, for a run that plays on to the end of the game: RUN/steam.txt's lines in order in the
# Steam stand-in's statistics, RUN/probes.txt's pixels ("<screenshot> <x> <y> <rrggbb>") in the
# screenshots the log takes, and RUN/opened.txt's lines as exactly what the run handed to the
# desktop (a stand-in xdg-open first in PATH writes each down; no run opens anything for real); and
# RUN/earned.txt, achievements ("<name> 1") a player of the folder had earned before the run, set in
# the Steam stand-in's statistics first: the run must replay all the same and leave them earned;
# RUN/leaves.txt, the hub save folder (beside RUN) whose progress file must be, byte for byte, the one
# the run left: the next run starts where this one ended. With -DWINDOW=<width>x<height> the replay
# plays in a window on an X server (Xvfb) with a screen of that size, as a developer watches it:
# the pointer lies over the window and the display is not the recording's, and the run must end
# as offscreen (skipped where Xvfb is not installed). For a run that ends by quitting the game,
# RUN/again.txt is the -script= of a second start in the same folder, as a player starts the game
# again: its debug.log must hold RUN/again_expected.txt's lines in order (the game resumed where the
# quit left it, and played on).
include(${CMAKE_CURRENT_LIST_DIR}/game_log.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../demo/replay_check.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/bmp_probes.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/unseen_pictures.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
if(WINDOW)
  find_program(XVFB_RUN xvfb-run)
  find_program(XVFB Xvfb)
  if(NOT XVFB_RUN OR NOT XVFB)
    message("Skipped: Xvfb is not installed (Debian package xvfb): a window needs an X server")
    return()
  endif()
  unset(ENV{SDL_VIDEODRIVER})
  set(PROGRAM ${XVFB_RUN} -a -s "-screen 0 ${WINDOW}x24" ${PROGRAM})
endif()
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})
# The recordings were made in a 720p window that the hub save's display settings made 1024 x 600;
# a size on the command line now holds over the settings, so it is theirs.
set(RESOLUTION 1024x600)
# Only the probes look at the screenshots.
if(NOT EXISTS ${RUN}/probes.txt)
  draw_unseen()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(GLOB game_files ${GAME_DATA}/Vellmark.wad ${GAME_DATA}/*.wav ${GAME_DATA}/Music ${GAME_DATA}/Scripts
     ${GAME_DATA}/Steam)
file(COPY ${game_files} ${HUB}/Savegames ${HUB}/Settings DESTINATION ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/opener)
file(WRITE ${WORK_DIR}/opener/xdg-open "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '${WORK_DIR}/opened.txt'\n")
file(CHMOD ${WORK_DIR}/opener/xdg-open PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{PATH} "${WORK_DIR}/opener:$ENV{PATH}")
set(earned "")
if(EXISTS ${RUN}/earned.txt)
  file(STRINGS ${RUN}/earned.txt earned REGEX "^[^#]")
  file(READ ${WORK_DIR}/Steam/stats.txt stats)
  foreach(line IN LISTS earned)
    string(REGEX REPLACE " 1$" " 0" locked "${line}")
    string(REPLACE "${locked}\n" "${line}\n" stats "${stats}")
  endforeach()
  file(WRITE ${WORK_DIR}/Steam/stats.txt "${stats}")
endif()

if(RECORD_TO)
  file(COPY ${RUN}/run.txt ${RUN}/input.log DESTINATION ${WORK_DIR})
  file(MAKE_DIRECTORY ${RECORD_TO})
  run_vellmark(RECORD 0 -script=run.txt -log=${RECORD_TO}/recorded.log)
  # A recording that no longer wins (a changed level stops its input) must not be kept, nor hand
  # its progress file on to the road's next run.
  expect_game_log(${RUN}/expected.txt)
  return()
endif()

file(COPY ${RUN}/recorded.log DESTINATION ${WORK_DIR})
replay_cleanly(recorded.log)

expect_game_log(${RUN}/expected.txt)

file(READ ${WORK_DIR}/Savegames/Progress.vmk progress)
string(REPLACE "\r" "" progress "${progress}")
file(STRINGS ${RUN}/progress.txt rows REGEX "^[^#]")
# "\n" in a row stands for a line break: a run of lines (the offer states) checked as one.
string(REPLACE "\\n" "\n" rows "${rows}")
expect_in_order(progress "${progress}" ${rows})

if(EXISTS ${RUN}/states.txt)
  file(STRINGS ${RUN}/states.txt states REGEX "^[^#]")
  string(REPLACE "\n" ";" progress_lines "${progress}")
  list(LENGTH states count)
  list(SUBLIST progress_lines 3 ${count} written)
  if(NOT written STREQUAL states)
    list(JOIN written " " written)
    list(JOIN states " " states)
    message(FATAL_ERROR "The progress file's level states are \"${written}\", not \"${states}\"")
  endif()
endif()
if(EXISTS ${RUN}/steam.txt)
  file(READ ${WORK_DIR}/Steam/stats.txt stats)
  file(STRINGS ${RUN}/steam.txt rows REGEX "^[^#]")
  expect_in_order(steam "${stats}" ${rows})
endif()
foreach(line IN LISTS earned)
  file(READ ${WORK_DIR}/Steam/stats.txt stats)
  string(FIND "${stats}" "${line}\n" kept)
  if(kept EQUAL -1)
    message(FATAL_ERROR "The run took away the achievement \"${line}\" the folder's player had earned")
  endif()
endforeach()
if(EXISTS ${RUN}/probes.txt)
  expect_probes_file(${WORK_DIR} ${RUN}/probes.txt ${RUN})
endif()
set(opened "")
if(EXISTS ${WORK_DIR}/opened.txt)
  file(STRINGS ${WORK_DIR}/opened.txt opened)
endif()
set(wanted "")
if(EXISTS ${RUN}/opened.txt)
  file(STRINGS ${RUN}/opened.txt wanted REGEX "^[^#]")
endif()
if(NOT opened STREQUAL wanted)
  message(FATAL_ERROR "the run opened\n  ${opened}\nnot\n  ${wanted}")
endif()
if(EXISTS ${RUN}/leaves.txt)
  expect_left_save(${RUN}/leaves.txt ${RUN}/..)
endif()
if(EXISTS ${RUN}/again.txt)
  file(COPY ${RUN}/again.txt DESTINATION ${WORK_DIR})
  run_vellmark(AGAIN 0 -script=again.txt)
  expect_game_log(${RUN}/again_expected.txt)
endif()
