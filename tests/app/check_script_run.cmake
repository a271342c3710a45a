# cmake -DPROGRAM=<vellmark> -DDEMO_DIR=<the build's demo data> -DWORK_DIR=<empty folder to use>
#       [-DDATA_TOOL=<vellmark-data>] [-DFONTS=<the fonts' sources>]
#       -DMODE=<screenshot|file_limit|replay|playback|start|missing_table|bad_mask|fonts|frames>
#       -P check_script_run.cmake
# Runs the program headless in a copy of the demo data, driven by an application script (or by
# the playback of an input log that a scripted run recorded), and checks its exit code and the
# files it wrote.
include(${CMAKE_CURRENT_LIST_DIR}/../support/data_kit_steps.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS}) # the program's own sanitizer settings must hold on their own

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${DEMO_DIR}/Vellmark.wad DESTINATION ${WORK_DIR})

# Runs the program in WORK_DIR with a small window; its output goes to <name>_OUTPUT.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_vellmark.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_in_order.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/bmp_probes.cmake)

# Each cluster's loading line stands in the log exactly once.
function(expect_loaded_once log)
  foreach(cluster ${ARGN})
    string(REGEX MATCHALL "Loading cluster GL/${cluster}.vudad from archive\n" lines "${log}")
    list(LENGTH lines count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "${count} cluster lines for ${cluster}:\n${log}")
    endif()
  endforeach()
endfunction()

# The demo's 256 x 128 splash image centred in a 720 x 480 screenshot (rows 176 to 303, columns
# 232 to 487), black around it: each image row starts and ends with the image's border colour
# and holds no black pixel; its centre is the image's fill colour.
function(expect_splash file)
  foreach(row RANGE 0 479)
    math(EXPR offset "54 + ${row} * 2160")
    file(READ ${WORK_DIR}/${file} line OFFSET ${offset} LIMIT 2160 HEX)
    string(REGEX MATCHALL "......" pixels "${line}")
    if(row GREATER_EQUAL 176 AND row LESS 304)
      list(SUBLIST pixels 232 256 image)
      list(SUBLIST pixels 0 232 left)
      list(SUBLIST pixels 488 232 right)
      set(pixels ${left} ${right})
      list(GET image 0 first)
      list(GET image 255 last)
      list(FIND image 000000 black)
      if(NOT first STREQUAL "603020" OR NOT last STREQUAL "603020" OR NOT black EQUAL -1)
        message(FATAL_ERROR "${file}: row ${row} of the image reads ${first} ... ${last}, black at ${black}")
      endif()
      if(row EQUAL 240)
        list(GET image 128 centre)
        if(NOT centre STREQUAL "905030")
          message(FATAL_ERROR "${file}: the image's centre is ${centre}")
        endif()
      endif()
    endif()
    list(REMOVE_ITEM pixels 000000)
    list(LENGTH pixels other)
    if(NOT other EQUAL 0)
      message(FATAL_ERROR "${file}: ${other} pixels of row ${row} outside the image are not black")
    endif()
  endforeach()
endfunction()

function(expect_output name text)
  string(FIND "${${name}_OUTPUT}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: no \"${text}\" in the output:\n${${name}_OUTPUT}")
  endif()
endfunction()

if(MODE STREQUAL "screenshot")
  file(WRITE ${WORK_DIR}/run.txt "# three frames, one screenshot\nFrames(3)\nRenderFrame(shot.bmp,1)\nEcho(done)\nQuit()\n")
  run_vellmark(SCRIPT 0 -script=run.txt)
  expect_output(SCRIPT "PApplication::screenshot: shot.bmp \n")
  expect_output(SCRIPT "done\n")
  if(NOT EXISTS ${WORK_DIR}/shot.bmp)
    message(FATAL_ERROR "no shot.bmp; output:\n${SCRIPT_OUTPUT}")
  endif()
  # 720 x 480 at 24 bits: rows of 2160 bytes after the 54-byte header.
  file(SIZE ${WORK_DIR}/shot.bmp size)
  if(NOT size EQUAL 1036854)
    message(FATAL_ERROR "shot.bmp has ${size} bytes, expected 1036854")
  endif()
  # The file size (1036854) stands in bytes 2-5: readers refuse a BMP whose size is 0.
  file(READ ${WORK_DIR}/shot.bmp header LIMIT 26 HEX)
  if(NOT header STREQUAL "424d36d20f00000000003600000028000000d0020000e0010000")
    message(FATAL_ERROR "shot.bmp header ${header}")
  endif()
  # The third frame is the splash screen's.
  expect_splash(shot.bmp)
elseif(MODE STREQUAL "file_limit")
  # A write past the file-size limit fails instead of ending the run by SIGXFSZ: the 1 MB
  # screenshot does not fit 256 kB.
  file(WRITE ${WORK_DIR}/run.txt "Frames(3)\nRenderFrame(shot.bmp)\nEcho(done)\nQuit()\n")
  execute_process(COMMAND sh -c "ulimit -f 256 && exec \"$0\" -resolution=480p -msaa=0 -watch=1 -script=run.txt" ${PROGRAM}
                  WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 300 RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result MATCHES "^[0-9]+$")
    message(FATAL_ERROR "the run ended by '${result}':\n${output}")
  endif()
  file(SIZE ${WORK_DIR}/shot.bmp size)
  if(size GREATER 262144)
    message(FATAL_ERROR "shot.bmp has ${size} bytes past the limit")
  endif()
elseif(MODE STREQUAL "replay")
  # A script of frames alone steps from its second step, a playback from its fourth: the log is
  # numbered as its playback runs, so the game frames (steps 360 to 362) are 363 to 365 in both.
  file(WRITE ${WORK_DIR}/run.txt "Frames(362)\nQuit()\n")
  run_vellmark(RECORD 0 -script=run.txt -log=input.log)
  expect_output(RECORD "INFO: Set fixed timestep to 0.016660 in logging mode\n")
  file(READ ${WORK_DIR}/input.log recorded)
  if(NOT recorded MATCHES "^0:Timestep:0.016660\n0:Display:[0-9]+:[0-9]+\n363:StateHash:[0-9a-f]+\n364:StateHash:[0-9a-f]+\n365:StateHash:[0-9a-f]+\n$")
    message(FATAL_ERROR "input.log holds \"${recorded}\"")
  endif()
  run_vellmark(REPLAY 0 -input=input.log)
  expect_output(REPLAY "Found embedded script command: <Timestep> params: <0.016660> @ frame 0\n")
  string(FIND "${REPLAY_OUTPUT}" "State hash mismatch" mismatch)
  if(NOT mismatch EQUAL -1)
    message(FATAL_ERROR "the playback does not repeat the run:\n${REPLAY_OUTPUT}")
  endif()
elseif(MODE STREQUAL "playback")
  # A log that loads itself plays on after the loading line, then the run ends.
  file(WRITE ${WORK_DIR}/self.log "1:InputSource:self.log\n2:Echo:played\n")
  run_vellmark(SELF 0 -input=self.log)
  expect_output(SELF "played\n")
  file(WRITE ${WORK_DIR}/quit.log "1:InputSource:quit.log\n2:Quit:\n3:Echo:too late\n")
  run_vellmark(QUIT 0 -input=quit.log)
  # Frames lines inside a log run no frames of their own.
  string(REPEAT "1:Frames:1\n" 100000 frames)
  file(WRITE ${WORK_DIR}/frames.log "${frames}2:Echo:framed\n")
  run_vellmark(FRAMES 0 -input=frames.log)
  expect_output(FRAMES "framed\n")
elseif(MODE STREQUAL "start")
  # The whole start: the splash until the loading thread is done and 360 frames have passed,
  # then the first room, the demo scenario's room 143 with its director's yellow rectangle and
  # magenta surface (the scenario's own check looks at the rest). A scripted run's 360th
  # frame waits for the loading thread and is its first game frame, however long the loading
  # takes; the next frame's Steam callbacks bring the warning below, and the screenshot is the
  # room's third frame.
  file(WRITE ${WORK_DIR}/run.txt "Frames(2)\nRenderFrame(splash.bmp,1)\nFrames(359)\nRenderFrame(room.bmp,1)\nQuit()\n")
  # A file where the Steam client wants its folder: its warning reaches the log.
  file(WRITE ${WORK_DIR}/Steam "")
  run_vellmark(START 0 -script=run.txt)
  file(READ ${WORK_DIR}/debug.log log)
  # The first line says the window's size and where it came from.
  if(NOT log MATCHES "^Window: [0-9]+ x [0-9]+ [^\n]+\nInitializing ArchiveManager\nLoading Vellmark.wad\nInitializing GMLPools\n")
    message(FATAL_ERROR "debug.log does not start with the window's size and the construction lines:\n${log}")
  endif()
  # The main thread's lines, then the loading thread's, each in its own order.
  expect_in_order(MAIN_THREAD "${log}" "GPU Info: GPU: Mesa/X.org llvmpipe" "\nGL: " "CPU Info: CPU: "
                  "Initializing VRAM Allocator\n" "Initializing ClusterManager\n" "Initializing FileManager\n"
                  "Loading Localization Data\n" "Initializing Splashs Screen\n" "CSplashScreen::Initialize\n"
                  "Initializing SurfaceManager\n" "CSplashScreen::Release\n")
  expect_in_order(LOADING_THREAD "${log}" "Initializing RoomManager\n" "Initializing GMKDataManager\n"
                  "Initializing AtlasManager\n" "Initializing SpriteManager\n" "Initializing ObjectManager\n"
                  "Initializing InputManager\n" "Initializing CollisionManager\n" "Initializing ShapeDrawingManager\n"
                  "Initializing FontManager\n" "Initializing TickManager\n" "Initializing SoundManager\n"
                  "Loading Background Data\n" "Loading Room Data\n" "Loading Room Cluster Data\n"
                  "Loading Sprite Data\n" "Loading Object Data\n" "Loading Font Data\n" "Loading Sound Data\n"
                  "Loading Atlas Data\n" "Loading Collision Event Data\n" "Loading Collision Masks\n"
                  "Initializing Fonts\n" "Initializing Sounds\n" "Initializing GML Simulation\n"
                  "Initializing Room Manager\n" "Loading Clusters for initial room!\n"
                  "Initialization TransitionRenderer!\n" "Initializing Steam API\n" "Initializing Steam Workshop\n"
                  "Initializing User Stats\n" "Initialization Done!\n" "CSplashScreen::Release\n")
  expect_loaded_once("${log}" "Assets/GL/splash.png" "Shaders/Icon.cgfx" "Shaders/Sprite.cgfx" "Shaders/Surface.cgfx")
  # The collision tables come from the archive; the first room is entered.
  expect_in_order(COLLISION_TABLES "${log}"
                  "Loading Collision Event Data\nLoading file GL/vellmark_collision_events.bin from archive\n"
                  "Loading Collision Masks\nLoading file GL/vellmark_collision_masks.bin from archive\n"
                  "Initialization Done!\n" "Loaded Room 143\n")
  expect_in_order(ATLASES "${log}" "Loading Atlas Data\n" "GL/vellmark_atlases.bin")
  expect_in_order(STEAM_WARNING "${log}" "Initialization Done!\n" "Steam: cannot make the folder \"Steam\"")
  # The log also reached the terminal.
  expect_output(START "Initialization Done!\n")
  expect_splash(splash.bmp)
  expect_bmp_probes(${WORK_DIR}/room.bmp 720 480 "310,210,ffff00|410,210,ff00ff")
elseif(MODE STREQUAL "frames")
  # Two frames and out: every module of the engine, the dynamic geometry's classes and fourteen
  # modifiers among them, starts and stops in the real program (a failed start exits with 1).
  file(WRITE ${WORK_DIR}/run.txt "Frames(2)\nQuit()\n")
  run_vellmark(FRAMES 0 -script=run.txt)
elseif(MODE STREQUAL "missing_table" OR MODE STREQUAL "bad_mask")
  # Demo data without its object table, or with a collision mask of a sprite beyond the table: a
  # line naming the table, and the run ends with 1 on its own.
  file(COPY ${DEMO_DIR}/data DESTINATION ${WORK_DIR})
  file(REMOVE ${WORK_DIR}/Vellmark.wad)
  if(MODE STREQUAL "missing_table")
    file(REMOVE ${WORK_DIR}/data/GL/vellmark_objects.bin)
    set(failed "Loading Object Data")
    set(named "GL/vellmark_objects.bin")
    set(later "Loading Font Data")
  else()
    file(WRITE ${WORK_DIR}/mask.txt "mask sprite=900 width=1 height=1 rows=#\n")
    execute_process(COMMAND ${DATA_TOOL} build --forge ${WORK_DIR}/mask.txt ${WORK_DIR}/forged RESULT_VARIABLE built)
    file(COPY ${WORK_DIR}/forged/vellmark_collision_masks.bin DESTINATION ${WORK_DIR}/data/GL)
    if(NOT built EQUAL 0)
      message(FATAL_ERROR "the forged mask table was not built")
    endif()
    set(failed "Loading Collision Masks")
    set(named "Failed to load GL/vellmark_collision_masks.bin: record 0: sprite 900 is outside 0..843")
    set(later "Initialization Done!")
  endif()
  execute_process(COMMAND ${DATA_TOOL} pack ${WORK_DIR}/data ${WORK_DIR}/Vellmark.wad RESULT_VARIABLE packed)
  # No script: the run ends by itself once the start has failed (a script could quit first).
  execute_process(COMMAND ${PROGRAM} -resolution=480p -msaa=0
                  WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 300
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT packed EQUAL 0 OR NOT result EQUAL 1)
    message(FATAL_ERROR "exit code ${result} (pack ${packed}), expected 1; output:\n${output}")
  endif()
  file(READ ${WORK_DIR}/debug.log log)
  expect_in_order(FAILED_START "${log}" "${failed}\n" "${named}" "Initialization failed: ${failed}\n")
  string(FIND "${log}" "${later}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "the start went on after the bad table:\n${log}")
  endif()
elseif(MODE STREQUAL "fonts")
  # Four fonts in the demo data: 0 "Main", 1 "Icons" (an icon font), 2 "_INT" (no files: skipped
  # in English), 3 "Broken" (its descriptor cut inside an element). Each loads its effect once.
  file(COPY ${DEMO_DIR}/data DESTINATION ${WORK_DIR})
  file(REMOVE ${WORK_DIR}/Vellmark.wad)
  file(WRITE ${WORK_DIR}/fonts.txt
       "font index=0 name=Main\nfont index=1 name=Icons\nfont index=2 name=_INT\nfont index=3 name=Broken\n")
  set(data ${WORK_DIR}/data)
  run_data_kit(${DATA_TOOL} "build;${WORK_DIR}/fonts.txt;${WORK_DIR}/tables" "font;${FONTS}/main.txt;${data}/Fonts/Main.fnt"
                            "font;${FONTS}/icons.txt;${data}/Fonts/Icons.fnt" "font;${FONTS}/main.txt;${WORK_DIR}/Broken.fnt"
                            "texture;${FONTS}/page.png;${data}/GL/Fonts/Main_0.png.vudad"
                            "texture;${FONTS}/page.png;${data}/GL/Fonts/Icons_0.png.vudad"
                            "texture;${FONTS}/page.png;${data}/GL/Fonts/Broken_0.png.vudad")
  file(COPY ${WORK_DIR}/tables/vellmark_fonts.bin DESTINATION ${data}/GL)
  file(READ ${WORK_DIR}/Broken.fnt descriptor)
  string(FIND "${descriptor}" "<char id=\"99\"" cut)
  math(EXPR cut "${cut} + 12")
  string(SUBSTRING "${descriptor}" 0 ${cut} descriptor)
  file(WRITE ${data}/Fonts/Broken.fnt "${descriptor}")
  execute_process(COMMAND ${DATA_TOOL} pack ${data} ${WORK_DIR}/Vellmark.wad RESULT_VARIABLE packed)
  if(NOT packed EQUAL 0)
    message(FATAL_ERROR "pack: ${packed}")
  endif()
  # The start is over by the 360th frame.
  file(WRITE ${WORK_DIR}/run.txt "Frames(360)\nQuit()\n")
  run_vellmark(FONTS 0 -script=run.txt)
  file(READ ${WORK_DIR}/debug.log log)
  expect_in_order(FONTS "${log}" "Initializing Fonts\n" "Initializing Font 0\n" "Loading file Fonts/Main.fnt from archive\n"
                  "Initializing Font 1\n" "Initializing Font 2\n" "Skipping load for _INT\n" "Initializing Font 3\n"
                  "Font Fonts/Broken.fnt: its descriptor does not parse"
                  "Loading cluster GL/Fonts/Main_0.png.vudad from archive\n"
                  "Loading cluster GL/Fonts/Icons_0.png.vudad from archive\n"
                  "Loading cluster GL/Fonts/Broken_0.png.vudad from archive\n" "Initializing Sounds\n"
                  "Initialization Done!\n")
  expect_loaded_once("${log}" "Shaders/Font.cgfx" "Shaders/IconFont.cgfx")
  string(FIND "${log}" "_INT.fnt" skipped)
  if(NOT skipped EQUAL -1)
    message(FATAL_ERROR "the skipped font was read:\n${log}")
  endif()
else()
  message(FATAL_ERROR "MODE must be screenshot, replay, playback, start, missing_table, bad_mask, fonts, frames")
endif()
