# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game folder> -DDATA_TOOL=<vellmark-data>
#       -DNAMES=<names/game_names.txt> -DHUB=<a hub save folder> -DRUN=<this folder: resumed_size>
#       -DWORK_DIR=<empty folder to use> -P check_resumed_size.cmake
# A save resumed in a window of another size keeps the window's size. A first start at the
# resolution file's 1024 x 600 quits from the hub through the menu (RUN/quit.txt), whose autosave
# holds that size; a second start at 1920 x 1080 resumes it (RUN/run.txt): the rooms entered after
# the resumed one stand centred in the window with black bands (RUN/probes.txt; they stood unscaled
# in its top-left corner), the hub's "Quit (and autosave)" is hit where it is drawn and ends the
# game, and that autosave holds 1920 x 1080 (it wrote the old size back).
include(${CMAKE_CURRENT_LIST_DIR}/game_log.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_vellmark.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/bmp_probes.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})

# The chosen size the autosave holds: global 1158 by 1165.
function(expect_saved_size name width height)
  execute_process(COMMAND ${DATA_TOOL} dump --names ${NAMES} ${WORK_DIR}/Savegames/Latest.vmk
                  RESULT_VARIABLE result OUTPUT_VARIABLE dump ERROR_VARIABLE dump)
  if(NOT result EQUAL 0 OR NOT dump MATCHES "\nglobal/1158 kind=[12] (int|real)=${width}\n"
     OR NOT dump MATCHES "\nglobal/1165 kind=[12] (int|real)=${height}\n")
    string(REGEX MATCHALL "global/11(58|65) [^\n]*" found "${dump}")
    message(FATAL_ERROR "${name}: Latest.vmk does not hold ${width} x ${height} (${result}): ${found}")
  endif()
endfunction()

file(GLOB run_files ${RUN}/*.txt ${RUN}/*.log ${HUB}/Savegames ${HUB}/Settings)
copy_game_data(${run_files})
set(RESOLUTION 1024x600)
run_vellmark(FIRST 0 -script=quit.txt)
expect_saved_size(first 1024 600)

set(RESOLUTION 1920x1080)
run_vellmark(RESUMED 0 -script=run.txt)
expect_game_log(${RUN}/expected.txt)
expect_probes_file(${WORK_DIR} ${RUN}/probes.txt resumed_size)
file(READ ${WORK_DIR}/debug.log log)
string(FIND "${log}" "INPUT:828:MouseButton:0:0 " clicked)
string(FIND "${log}" "Saving File: Savegames\\Latest.vmk - " saved REVERSE)
if(clicked EQUAL -1 OR saved LESS clicked OR EXISTS ${WORK_DIR}/late.bmp)
  message(FATAL_ERROR "The click on the hub's \"Quit (and autosave)\" did not end the game with its autosave:\n${log}")
endif()
expect_saved_size(resumed 1920 1080)
