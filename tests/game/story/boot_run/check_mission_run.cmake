# cmake -DPROGRAM=<vellmark> -DFIXTURES=<story-fixtures> -DAREA_DATA=<the build's data of the story area>
#       -DSOURCE=<data/story> -DWORK_DIR=<empty folder to use> -P check_mission_run.cmake
# A new game's first mission in the program itself, driven by the mouse lines of an input log: the
# hub's offer accepted, the briefing, the mission left, the results recorded, back in the hub the
# list of previous missions and a replay; the hub snapshot and the progress file on disk; the run
# recorded with -log= plays back with -input= on the same files.
include(${CMAKE_CURRENT_LIST_DIR}/story_run.cmake)
prepare_story_run(mission)
# The window starts at the rooms' 1024 x 600 ports, the resolution file's size (a size on the
# command line holds over the file).
set(RESOLUTION 1024x600)

# A new game's progress file and a windowed display of the views' size.
function(start_new_game)
  file(REMOVE_RECURSE ${WORK_DIR}/Savegames ${WORK_DIR}/Settings)
  file(MAKE_DIRECTORY ${WORK_DIR}/Savegames ${WORK_DIR}/Settings)
  file(COPY_FILE ${fixtures}/progress_new_game ${WORK_DIR}/Savegames/Progress.vmk)
  file(WRITE ${WORK_DIR}/Settings/Resolution.txt "1024\n600\n0\n0\n")
endfunction()
start_new_game()
run_vellmark(MISSION 0 -script=run.txt -log=mission.log)
expect_story_lines(mission)
foreach(file Savegames/Missions.vmk Savegames/Progress.vmk)
  if(NOT EXISTS ${WORK_DIR}/${file})
    message(FATAL_ERROR "the mission road left no ${file}:\n${log}")
  endif()
endforeach()

start_new_game()
replay_cleanly(mission.log)
