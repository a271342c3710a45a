# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game folder> -DWINDOW_MANAGER=<openbox|none>
#       -DSTART=<first|later|sized> [-DHUB=<a hub save folder>] -DWORK_DIR=<empty folder to use>
#       -P check_full_screen.cmake
# Full screen on an X server (Xvfb, its one mode 1600 x 1000), with a window manager or without
# one. A first start: the resolution chooser, "Try it!" at 1280x720 full screen shows the page with
# "Accept" and "Cancel" letterboxed into the screen, and "Accept" clicked where the screen shows it
# saves the choice and enters the game; there the pause menu's row clicked where the screen shows it
# lights under the pointer and leaves for the resolution chooser. A later start (HUB's saves, their
# resolution file made 1280 x 720 full screen): the hub letterboxed the same way from its first
# frame, and its "Credits" card clicked where the screen shows it. A first start in a window sized
# on the command line (-resolution=1280x720, not full screen): the chooser centred in the window
# like every room smaller than it, its row under the pointer lit, and that size tried ("Try it!")
# full screen and kept ("Accept") in the resolution file. Skipped only where Xvfb is not
# installed.
include(${CMAKE_CURRENT_LIST_DIR}/game_log.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/bmp_probes.cmake)
find_program(XVFB_RUN xvfb-run)
find_program(XVFB Xvfb)
if(NOT XVFB_RUN OR NOT XVFB)
  message("Skipped: Xvfb is not installed (Debian package xvfb): full screen needs an X server")
  return()
endif()
unset(ENV{SDL_VIDEODRIVER})
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})
set(size "")
if(START STREQUAL "later")
  copy_game_data(${CMAKE_CURRENT_LIST_DIR}/full_screen_later/run.txt ${HUB}/Savegames ${HUB}/Settings)
  file(WRITE ${WORK_DIR}/Settings/Resolution.txt "1280\r\n720\r\n1\r\n0")
elseif(START STREQUAL "sized")
  copy_game_data(${CMAKE_CURRENT_LIST_DIR}/first_page_sized/run.txt)
  set(size "-resolution=1280x720 ")
else()
  copy_game_data(${CMAKE_CURRENT_LIST_DIR}/full_screen/run.txt)
endif()
# The window manager is up (its start-up command ran) before the game opens its window.
set(game "\"${PROGRAM}\" -msaa=0 -watch=1 ${size}-script=run.txt")
if(WINDOW_MANAGER STREQUAL "none")
  set(command "exec ${game}")
else()
  string(CONCAT command "${WINDOW_MANAGER} --startup 'touch ${WORK_DIR}/wm_ready' & manager=$!; tries=0; "
              "while [ ! -e wm_ready ] && [ $tries -lt 300 ]; do sleep 0.1; tries=$((tries + 1)); done; "
              "[ -e wm_ready ] || { echo '${WINDOW_MANAGER} did not start'; kill $manager; exit 3; }; "
              "${game}; status=$?; kill $manager; exit $status")
endif()
execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1000x24" sh -c "${command}"
                WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 300 RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The run under Xvfb (${WINDOW_MANAGER}): exit code ${result}; output:\n${output}")
endif()

# The starts that end on one picture: the log's lines, then the picture's probes.
# sized: the bands at the four sides black, the page's panel beside its rows, the row under the
# pointer lit and the rows above and below it not.
# later: the bands above and below the frame and the room's own at its sides black, the hub's panel
# and the foot of its "Shop" card where the frame shows them, the "Credits" card lit under the
# pointer and the card beside it not.
set(sized_log "Display: 1280 x 720 from the command line (-resolution=1280x720) for this run, instead of 1024 x 600 "
              "from the defaults (left as it is)\nroom_goto_scaled 162\nLoaded Room 162\n")
set(sized_shot page.bmp 1280 720
    "64,360,000000|1216,360,000000|640,30,000000|640,690,000000|200,360,28323c|600,360,54595e|600,332,14191e|600,388,14191e")
set(later_log "Display: 1280 x 720 full screen, from .\\Settings\\Resolution.txt\nLoaded Room 39\n"
              "room_goto_scaled 161\nLoaded Room 161\n")
set(later_shot hub.bmp 1600 1000
    "800,20,000000|800,980,000000|80,500,000000|1520,500,000000|800,500,28323c|535,825,14191e|940,760,54595e|700,797,14191e")
if(DEFINED ${START}_log)
  string(CONCAT log ${${START}_log})
  file(WRITE ${WORK_DIR}/expected.txt "${log}")
  expect_game_log(${WORK_DIR}/expected.txt)
  list(GET ${START}_shot 0 shot)
  list(SUBLIST ${START}_shot 1 -1 probes)
  expect_bmp_probes(${WORK_DIR}/${shot} ${probes})
  # The size the command line gave was tried from the first page and kept, full screen.
  if(START STREQUAL "sized")
    if(NOT EXISTS ${WORK_DIR}/Settings/Resolution.txt)
      message(FATAL_ERROR "The first page under -resolution=1280x720 kept no choice: \"Try it!\" never showed")
    endif()
    file(READ ${WORK_DIR}/Settings/Resolution.txt saved)
    if(NOT saved MATCHES "^1280\r?\n720\r?\n1\r?\n0$")
      message(FATAL_ERROR "The first page under -resolution=1280x720 kept \"${saved}\", not 1280 x 720 full screen")
    endif()
  endif()
  return()
endif()
file(WRITE ${WORK_DIR}/expected.txt
     "Loaded Room 162\nroom_goto_scaled 162\nLoaded Room 162\nroom_goto_scaled 88\nLoaded Room 88\n"
     "room_goto_scaled 162\nLoaded Room 162\n")
expect_game_log(${WORK_DIR}/expected.txt)
file(READ ${WORK_DIR}/Settings/Resolution.txt saved)
if(NOT saved MATCHES "^1280\r?\n720\r?\n1")
  message(FATAL_ERROR "Accept saved no 1280 x 720 full screen:\n${saved}")
endif()
# The page in the screen's middle: black bands above and below the frame, the room's own bands at
# its sides, the page between, "Accept" and "Cancel" where the click finds them.
expect_bmp_probes(${WORK_DIR}/trying.bmp 1600 1000
                  "800,20,000000|800,980,000000|100,500,000000|1500,500,000000|700,600,28323c|744,215,14191e|744,250,14191e")
# The pause menu over the introduction: the row under the pointer lit, the rows above and below it
# not, the bands still black.
expect_bmp_probes(${WORK_DIR}/menu.bmp 1600 1000 "800,20,000000|945,485,54595e|945,415,14191e|945,555,14191e")
