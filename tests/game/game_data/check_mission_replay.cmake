# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game folder> -DRUN=<data/game/scenario/missions/<run>>
#       -DHUB=<the hub save folder it starts from> -DWORK_DIR=<empty folder to use> [-DRECORD_TO=<folder>]
#       -P check_mission_replay.cmake
# Replays a recorded mission with -input= as a player's run, in a copy of the game's data set holding the
# hub save (its Savegames and Settings): from the hub through the briefing, the mission and its results
# back to the hub. Checked: no state hash mismatch, RUN/expected.txt's lines as an ordered part of
# debug.log, no line saying something is missing, failed or was refused, and the progress file the hub
# wrote holding RUN/progress.txt's lines as parts of it in order (the mission's row with its rating
# badges). With RECORD_TO the run is recorded instead: RUN/run.txt plays RUN/input.log into
# RECORD_TO/recorded.log; copy it over RUN/recorded.log after a change to the game's data or play.
include(${CMAKE_CURRENT_LIST_DIR}/game_log.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../demo/replay_check.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})
# The recordings were made in a 720p window that the hub save's display settings made 1024 x 600;
# a size on the command line now holds over the settings, so it is theirs.
set(RESOLUTION 1024x600)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(GLOB game_files ${GAME_DATA}/Vellmark.wad ${GAME_DATA}/*.wav ${GAME_DATA}/Music ${GAME_DATA}/Scripts
     ${GAME_DATA}/Steam)
file(COPY ${game_files} ${HUB}/Savegames ${HUB}/Settings DESTINATION ${WORK_DIR})

if(RECORD_TO)
  file(COPY ${RUN}/run.txt ${RUN}/input.log DESTINATION ${WORK_DIR})
  file(MAKE_DIRECTORY ${RECORD_TO})
  run_vellmark(RECORD 0 -script=run.txt -log=${RECORD_TO}/recorded.log)
  return()
endif()

file(COPY ${RUN}/recorded.log DESTINATION ${WORK_DIR})
replay_cleanly(recorded.log)

expect_game_log(${RUN}/expected.txt)

file(READ ${WORK_DIR}/Savegames/Progress.vmk progress)
string(REPLACE "\r" "" progress "${progress}")
file(STRINGS ${RUN}/progress.txt rows REGEX "^[^#]")
expect_in_order(progress "${progress}" ${rows})
