# Included by check_trace.cmake with the trace data made in WORK_DIR: a run driven by a log of
# screenshots records its input log with -log=, a playback of that log with -input= ends without a
# state hash mismatch and writes the same screenshots, and the log with one hash edited ends with
# exit code 3 naming that hash's frame.

function(run_trace name expected)
  execute_process(COMMAND ${PROGRAM} -resolution=480p -msaa=0 ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 300
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL expected)
    message(FATAL_ERROR "${name}: exit code ${result}, expected ${expected}; output:\n${output}")
  endif()
  set(${name}_OUTPUT "${output}" PARENT_SCOPE)
endfunction()

# The screenshots as lines of the driving log. The splash waits for the loading thread at the end
# of its 360 frames, so the first game frame is frame step 363 however long loading takes: after
# the log's loading and the frame count, the splash's frames are steps 3 to 362.
file(WRITE ${WORK_DIR}/shots.log "364:RenderFrame:first.bmp\n371:RenderFrame:second.bmp\n")
file(WRITE ${WORK_DIR}/run.txt "InputSource(shots.log)\nFrames(1000000)\nQuit()\n")
run_trace(RECORD 0 -script=run.txt -log=recorded.log)
file(STRINGS ${WORK_DIR}/recorded.log hashes REGEX "^[0-9]+:StateHash:[0-9a-f]+$")
list(LENGTH hashes count)
list(GET hashes 0 first)
if(count LESS 5 OR NOT first MATCHES "^363:")
  message(FATAL_ERROR "${count} state hashes, the first \"${first}\"; output:\n${RECORD_OUTPUT}")
endif()
file(READ ${WORK_DIR}/recorded.log recorded)
foreach(shot first second)
  string(FIND "${recorded}" ":RenderFrame:${shot}.bmp\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the recorded log has no screenshot ${shot}:\n${recorded}")
  endif()
  file(MD5 ${WORK_DIR}/${shot}.bmp recorded_${shot})
  file(REMOVE ${WORK_DIR}/${shot}.bmp)
endforeach()

run_trace(REPLAY 0 -input=recorded.log)
foreach(text "State hash mismatch" "Unknown input identifier")
  string(FIND "${REPLAY_OUTPUT}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the replay logged \"${text}\":\n${REPLAY_OUTPUT}")
  endif()
endforeach()
file(READ ${WORK_DIR}/debug.log log)
string(FIND "${log}" "Loaded Room 22\n" entered)
if(entered EQUAL -1)
  message(FATAL_ERROR "the replay did not reach the third room:\n${log}")
endif()
foreach(shot first second)
  file(MD5 ${WORK_DIR}/${shot}.bmp replayed)
  if(NOT replayed STREQUAL recorded_${shot})
    message(FATAL_ERROR "${shot}.bmp of the replay differs from the recorded run's")
  endif()
endforeach()

# The third hash with its last digit changed.
list(GET hashes 2 line)
string(REGEX REPLACE "^([0-9]+):.*" "\\1" frame "${line}")
string(REGEX REPLACE "0$" "1" edited "${line}")
if(edited STREQUAL line)
  string(REGEX REPLACE ".$" "0" edited "${line}")
endif()
string(REPLACE "${line}\n" "${edited}\n" text "${recorded}")
file(WRITE ${WORK_DIR}/edited.log "${text}")
run_trace(EDITED 3 -input=edited.log)
string(REGEX MATCHALL "State hash mismatch at frame [0-9]+" reported "${EDITED_OUTPUT}")
if(NOT reported STREQUAL "State hash mismatch at frame ${frame}")
  message(FATAL_ERROR "edited at frame ${frame}, reported \"${reported}\":\n${EDITED_OUTPUT}")
endif()
