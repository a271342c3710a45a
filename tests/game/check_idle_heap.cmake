# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game folder> -DHUB=<hub save folder>
#       -DWORK_DIR=<empty folder to use> -P check_idle_heap.cmake
# The hub left idle for 1200 frame steps, every frame drawn through the real driver (llvmpipe): the
# heap the game holds stays flat from the hub's first report on (within 512 KiB). Mesa's no-op
# driver grows a heap of its own in every frame (about 1.2 KiB a step, its resident memory 3.5 MB/s
# in a release build), so a soak drawing through it could not tell the game's memory from the
# driver's; GALLIUM_NOOP=1 in the environment shows it.
include(${CMAKE_CURRENT_LIST_DIR}/game_data/game_log.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/heap_growth.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_vellmark.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
# llvmpipe rasterises in the thread that draws: its rasterizer threads keep the data of up to 64
# scenes, which fills the heap for a while whatever the game does.
set(ENV{LP_NUM_THREADS} 0)
unset(ENV{ASAN_OPTIONS})
set(RESOLUTION 1024x600)
copy_game_data(${HUB}/Savegames ${HUB}/Settings)
file(WRITE ${WORK_DIR}/idle.txt "Frames(1200)\nQuit()\n")
run_vellmark(IDLE 0 -heapreport=60 -script=idle.txt)
file(READ ${WORK_DIR}/debug.log log)
expect_heap_growth_below("the idle hub" "${log}" "Loaded Room 39\n" 512)
