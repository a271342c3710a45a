# cmake -DPROGRAM=<vellmark> -DWORK_DIR=<empty folder to use> -DMODE=<screenshot|replay|playback>
#       -P check_script_run.cmake
# Runs the program headless, driven by an application script (or by the playback of an input
# log that a scripted run recorded), and checks its exit code and the files it wrote.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS}) # the program's own sanitizer settings must hold on their own

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Runs the program in WORK_DIR with a small window; its output goes to <name>_OUTPUT.
function(run_vellmark name)
  execute_process(COMMAND ${PROGRAM} -resolution=480p -msaa=0 ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 60
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: exit code ${result}, expected 0; output:\n${output}")
  endif()
  set(${name}_OUTPUT "${output}" PARENT_SCOPE)
endfunction()

function(expect_output name text)
  string(FIND "${${name}_OUTPUT}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: no \"${text}\" in the output:\n${${name}_OUTPUT}")
  endif()
endfunction()

if(MODE STREQUAL "screenshot")
  file(WRITE ${WORK_DIR}/run.txt "# three frames, one screenshot\nFrames(3)\nRenderFrame(shot.bmp,1)\nEcho(done)\nQuit()\n")
  run_vellmark(SCRIPT -script=run.txt)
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
  file(READ ${WORK_DIR}/shot.bmp header LIMIT 26 HEX)
  if(NOT header STREQUAL "424d00000000000000003600000028000000d0020000e0010000")
    message(FATAL_ERROR "shot.bmp header ${header}")
  endif()
  # Every pixel is the device's clear colour (0.1, 0.1, 0.8), stored blue, green, red.
  file(READ ${WORK_DIR}/shot.bmp pixels OFFSET 54 HEX)
  string(REPLACE "cc1a1a" "" other "${pixels}")
  string(LENGTH "${other}" otherLength)
  if(NOT otherLength EQUAL 0)
    math(EXPR count "${otherLength} / 6")
    message(FATAL_ERROR "shot.bmp has ${count} pixels that are not (26, 26, 204)")
  endif()
elseif(MODE STREQUAL "replay")
  file(WRITE ${WORK_DIR}/run.txt "Frames(5)\nQuit()\n")
  run_vellmark(RECORD -script=run.txt -log=input.log)
  expect_output(RECORD "INFO: Set fixed timestep to 0.016660 in logging mode\n")
  file(READ ${WORK_DIR}/input.log recorded)
  if(NOT recorded STREQUAL "0:Timestep:0.016660\n")
    message(FATAL_ERROR "input.log holds \"${recorded}\"")
  endif()
  run_vellmark(REPLAY -input=input.log)
  expect_output(REPLAY "Found embedded script command: <Timestep> params: <0.016660> @ frame 0\n")
elseif(MODE STREQUAL "playback")
  # A log that loads itself plays on after the loading line, then the run ends.
  file(WRITE ${WORK_DIR}/self.log "1:InputSource:self.log\n2:Echo:played\n")
  run_vellmark(SELF -input=self.log)
  expect_output(SELF "played\n")
  file(WRITE ${WORK_DIR}/quit.log "1:InputSource:quit.log\n2:Quit:\n3:Echo:too late\n")
  run_vellmark(QUIT -input=quit.log)
  # Frames lines inside a log run no frames of their own.
  string(REPEAT "1:Frames:1\n" 100000 frames)
  file(WRITE ${WORK_DIR}/frames.log "${frames}2:Echo:framed\n")
  run_vellmark(FRAMES -input=frames.log)
  expect_output(FRAMES "framed\n")
else()
  message(FATAL_ERROR "MODE must be screenshot, replay or playback")
endif()
