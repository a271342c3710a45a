# cmake -DPROGRAM=<vellmark> -DDATA_TOOL=<vellmark-data> -DSOURCE=<data source>
#       -DEXPECTED=<expected trace> -DIMAGES=<folder of the atlas images> -DDEMO_DIR=<the build's demo data>
#       -DWORK_DIR=<empty folder to use> -DMODE=<frame_order|sound|silent|keys|replay|mouse_replay>
#       [-DSCRIPT=<script lines> -DREPEAT=<times>] [-DARGUMENTS=<program arguments>] -P check_trace.cmake
# Builds the trace data with a sound and a music file on disk, runs the program headless
# until it ends itself in its third room, and compares the event lines of its debug.log, with the
# room entries, to the expected trace written by hand from the frame order. The modes differ in
# the audio device: OpenAL's null device, where the pictures of the first room's two frames are
# checked too; OpenAL's wave writer with a file, whose samples must not be silent; the wave writer
# without a file, where no device opens and the game runs silent. The keys mode (null device) runs
# the script's lines repeated the given number of times and compares the key object's lines as
# well, nothing more. The replay mode (null device) records a run's input log and plays it back
# (replay_check.cmake); the mouse replay mode does so with the script's mouse commands.
set(ENV{SDL_VIDEODRIVER} offscreen)
unset(ENV{ASAN_OPTIONS})
# The game reads its own pictures back: every frame is drawn.
set(RUN_DRAW all)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${DATA_TOOL} build ${SOURCE} ${WORK_DIR}/data/GL RESULT_VARIABLE built OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
# The one sprite's atlas: the shell ends the run when a placed sprite's atlas is missing. The mouse
# replay's sprite has a second frame, the same picture.
set(frames ${IMAGES}/spr_green_0.png)
if(MODE STREQUAL "mouse_replay")
  file(COPY_FILE ${IMAGES}/spr_green_0.png ${WORK_DIR}/spr_green_1.png)
  list(APPEND frames ${WORK_DIR}/spr_green_1.png)
endif()
execute_process(COMMAND ${DATA_TOOL} atlas Trace ${WORK_DIR}/data ${frames} RESULT_VARIABLE packed_atlas
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT packed_atlas EQUAL 0)
  message(FATAL_ERROR "the trace atlas was not made (${packed_atlas}):\n${output}")
endif()
# Sprites are drawn through the shell's effects; the archive is demo data, so the demo's modules run.
file(COPY ${DEMO_DIR}/data/GL/Shaders DESTINATION ${WORK_DIR}/data/GL)
execute_process(COMMAND ${DATA_TOOL} pack --demo ${WORK_DIR}/data ${WORK_DIR}/Vellmark.wad RESULT_VARIABLE packed
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT built EQUAL 0 OR NOT packed EQUAL 0)
  message(FATAL_ERROR "the trace data was not made (build ${built}, pack ${packed}):\n${output}")
endif()
execute_process(COMMAND ${DATA_TOOL} tone 0.1 ${WORK_DIR}/snd_trace.wav RESULT_VARIABLE wav)
execute_process(COMMAND ${DATA_TOOL} tone 0.3 ${WORK_DIR}/Music/trace.ogg RESULT_VARIABLE ogg)
if(NOT wav EQUAL 0 OR NOT ogg EQUAL 0)
  message(FATAL_ERROR "tone: ${wav} ${ogg}")
endif()

if(MODE STREQUAL "frame_order" OR MODE STREQUAL "keys" OR MODE STREQUAL "replay" OR MODE STREQUAL "mouse_replay")
  set(ENV{ALSOFT_DRIVERS} null)
else()
  # Without dither a silent output is all zeros.
  set(output "")
  if(MODE STREQUAL "sound")
    set(output "file = ${WORK_DIR}/out.wav")
  endif()
  file(WRITE ${WORK_DIR}/alsoft.conf
       "[general]\ndrivers = wave\nsample-type = int16\ndither = false\n[wave]\n${output}\n")
  unset(ENV{ALSOFT_DRIVERS})
  set(ENV{ALSOFT_CONF} ${WORK_DIR}/alsoft.conf)
endif()

if(MODE STREQUAL "replay")
  # The screenshots as lines of the driving log; the first game frame is step 363.
  include(${CMAKE_CURRENT_LIST_DIR}/../replay_check.cmake)
  file(WRITE ${WORK_DIR}/shots.log "364:RenderFrame:first.bmp\n371:RenderFrame:second.bmp\n")
  file(WRITE ${WORK_DIR}/run.txt "InputSource(shots.log)\nFrames(1000000)\nQuit()\n")
  check_replay(run.txt first.bmp second.bmp)
  file(READ ${WORK_DIR}/replayed.log log)
  string(FIND "${log}" "Loaded Room 153\n" entered)
  if(entered EQUAL -1)
    message(FATAL_ERROR "the replay did not reach the third room:\n${log}")
  endif()
  return()
endif()

if(MODE STREQUAL "mouse_replay")
  # The script's mouse commands once the key object's room runs (the first game frame is step
  # 360), recorded as mouse lines and played back: the same mouse events in the trace, the same
  # state hashes, which change from frame to frame (K's animation), so that each command between
  # the frames must number the log's lines as playback runs them. The press played as another
  # button changes the state hash of the frame it takes effect in.
  include(${CMAKE_CURRENT_LIST_DIR}/../replay_check.cmake)
  file(WRITE ${WORK_DIR}/run.txt "Frames(365)\nMouseMove(100, 50)\nFrames(2)\nMouseDown(0)\nFrames(2)\n"
                                 "MouseUp(0)\nMouseWheel(2)\nFrames(2)\nMouseWheel(-1)\nFrames(2)\nQuit()\n")
  run_vellmark(RECORD 0 -script=run.txt -log=recorded.log)
  file(STRINGS ${WORK_DIR}/debug.log recorded_trace REGEX "^(EV |Loaded Room )")
  file(READ ${WORK_DIR}/recorded.log recorded)
  file(STRINGS ${WORK_DIR}/recorded.log hashes REGEX "^[0-9]+:StateHash:")
  list(TRANSFORM hashes REPLACE "^[0-9]+:" "")
  list(REMOVE_DUPLICATES hashes)
  list(LENGTH hashes different)
  if(different LESS 2)
    message(FATAL_ERROR "the recorded state hashes do not change from frame to frame:\n${recorded}")
  endif()
  string(REGEX MATCH "\n([0-9]+):MouseButton:0:1\n" press "${recorded}")
  set(press_frame ${CMAKE_MATCH_1})
  foreach(line "MouseMove:100:50" "MouseButton:0:0" "MouseWheel:2" "MouseWheel:-1")
    string(FIND "${recorded}" ":${line}\n" at)
    if(at EQUAL -1 OR press_frame STREQUAL "")
      message(FATAL_ERROR "the recorded log lacks its mouse lines:\n${recorded}")
    endif()
  endforeach()
  string(REPLACE ";" "\n" got "${recorded_trace}")
  foreach(sub 53 56 60 61)
    string(FIND "${got}" " 6,${sub}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the recorded run has no mouse event ${sub}:\n${got}")
    endif()
  endforeach()
  replay_cleanly(recorded.log)
  file(STRINGS ${WORK_DIR}/debug.log replayed_trace REGEX "^(EV |Loaded Room )")
  if(NOT replayed_trace STREQUAL recorded_trace)
    string(REPLACE ";" "\n" replayed "${replayed_trace}")
    message(FATAL_ERROR "the replay's trace differs.\nRecorded:\n${got}\nReplayed:\n${replayed}")
  endif()
  string(REPLACE "\n${press_frame}:MouseButton:0:1\n" "\n${press_frame}:MouseButton:2:1\n" edited "${recorded}")
  file(WRITE ${WORK_DIR}/edited.log "${edited}")
  # A line is played in the pass before the step it takes effect in, whose hash is numbered next.
  math(EXPR hash_frame "${press_frame} + 1")
  run_vellmark(EDITED 3 -input=edited.log)
  string(REGEX MATCHALL "State hash mismatch at frame [0-9]+" reported "${EDITED_OUTPUT}")
  if(NOT reported STREQUAL "State hash mismatch at frame ${hash_frame}")
    message(FATAL_ERROR "the press edited at frame ${press_frame}, reported \"${reported}\":\n${EDITED_OUTPUT}")
  endif()
  return()
endif()

# Scripted frames are not paced and race the loading thread, which may take long under the
# sanitizers and a loaded machine: the run has frames enough for any start and ends itself once
# its third room is done.
if(DEFINED SCRIPT)
  file(READ ${SCRIPT} lines)
  string(REPEAT "${lines}" ${REPEAT} script)
else()
  set(script "Frames(10000000)\n")
endif()
file(WRITE ${WORK_DIR}/run.txt "${script}Quit()\n")
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/run_vellmark.cmake)
run_vellmark(RUN 0 -script=run.txt ${ARGUMENTS})

file(STRINGS ${WORK_DIR}/debug.log lines REGEX "^(EV |KEY |Loaded Room )")
file(STRINGS ${EXPECTED} expected)
if(NOT lines STREQUAL expected)
  string(REPLACE ";" "\n" got "${lines}")
  string(REPLACE ";" "\n" want "${expected}")
  message(FATAL_ERROR "the trace differs from the expected one.\nGot:\n${got}\nExpected:\n${want}")
endif()
if(MODE STREQUAL "keys")
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../../../support/expect_in_order.cmake)
file(READ ${WORK_DIR}/debug.log log)

# The 720 x 480 picture holds the 16 x 16 green sprite with its top-left pixel at (x, y) and the
# colour everywhere else, as the BMP stores them (blue, green, red; rows from the bottom).
function(expect_picture file colour x y)
  file(SIZE ${WORK_DIR}/${file} size)
  if(NOT size EQUAL 1036854)
    message(FATAL_ERROR "${file} has ${size} bytes, expected 1036854")
  endif()
  string(REPEAT "00ff00" 16 green)
  foreach(row RANGE 15)
    math(EXPR offset "54 + (479 - ${y} - ${row}) * 2160 + ${x} * 3")
    file(READ ${WORK_DIR}/${file} pixels OFFSET ${offset} LIMIT 48 HEX)
    if(NOT pixels STREQUAL green)
      message(FATAL_ERROR "${file}: row ${row} of the sprite at (${x}, ${y}) holds ${pixels}")
    endif()
  endforeach()
  file(READ ${WORK_DIR}/${file} pixels OFFSET 54 HEX)
  string(REPLACE "${colour}" "" other "${pixels}")
  string(REPEAT "${green}" 16 sprite)
  if(NOT other STREQUAL sprite)
    string(LENGTH "${other}" otherLength)
    math(EXPR count "${otherLength} / 6")
    message(FATAL_ERROR "${file}: ${count} pixels are not ${colour}, expected the sprite's 256")
  endif()
endfunction()

if(MODE STREQUAL "frame_order")
  # The frame that enters room 149 is cleared before the room's start sets its colour: black, as no
  # room came before; its second frame is cleared in the room's colour 0x402010. The sprite of S
  # stands at (100, 60) in both.
  expect_picture(frame1.bmp 000000 100 60)
  expect_picture(frame2.bmp 402010 100 60)
endif()

# Each C of room 151 asks instance_place about the objects Q and C in its second frame.
expect_in_order(PLACE "${log}" "Loaded Room 151\n" "Place 100005 meets 100006\n"
                "Place 100006 meets 100005\n" "EV 2 100005 4,692\n")

if(MODE STREQUAL "silent")
  expect_in_order(SILENT "${log}" "Initializing SoundManager\n"
                  "SoundManager: no audio device could be opened; the game runs silent\n"
                  "Initializing Sounds\n" "Initializing GML Simulation\n" "Sound playing: 0\n" "Loaded Room 153\n")
else()
  # The sound plays from its first frame on; the track reports playing once the decode thread
  # has started it.
  expect_in_order(SOUND "${log}" "Initializing SoundManager\n" "Initializing Sounds\n"
                  "Loading file snd_trace.wav from disk\n" "Initializing GML Simulation\n" "Sound playing: 1\n"
                  "Loaded Room 153\n" "Track 1 playing\n")
  string(FIND "${log}" "runs silent" silent)
  if(NOT silent EQUAL -1)
    message(FATAL_ERROR "the game ran silent:\n${log}")
  endif()
endif()

if(MODE STREQUAL "sound")
  # Past the writer's 68-byte header: the sound's tenth of a second at 44100 Hz fills thousands of
  # samples; silence is all zeros.
  file(READ ${WORK_DIR}/out.wav samples OFFSET 68 HEX)
  string(REPLACE "0" "" heard "${samples}")
  string(LENGTH "${heard}" heardDigits)
  if(NOT heardDigits GREATER 10000)
    file(SIZE ${WORK_DIR}/out.wav size)
    message(FATAL_ERROR "out.wav (${size} bytes) holds ${heardDigits} non-zero hex digits of samples")
  endif()
endif()
