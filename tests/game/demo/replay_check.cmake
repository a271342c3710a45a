# check_replay(<script> <screenshot>...), with PROGRAM and the game's data in WORK_DIR: the script
# run records its input log with -log=, its state hashes starting at the first game frame (step
# 363); a playback of that log with -input= ends without a state hash mismatch and writes the same
# screenshots, which stay (its debug.log is kept as replayed.log); the log with one hash edited
# ends with exit code 3 naming that hash's frame. The screenshots must be lines of an input log
# the script plays: those are recorded, the script's own commands are not. record_for_replay and
# check_recorded_replay are its two halves, for a recording one test makes and another plays back.
# With REPLAY_PROGRAM set, the playbacks (the clean one and the edited log's) run that program in
# place of PROGRAM: a recording made under the sanitizers replays to the same state hashes and
# screenshots in the optimised play build, at a quarter of the time.

include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_vellmark.cmake)

# replay_cleanly(<log>): plays the log back with -input=; the run must end with 0 and log no state
# hash mismatch and no line it could not read.
function(replay_cleanly log)
  if(REPLAY_PROGRAM)
    set(PROGRAM ${REPLAY_PROGRAM})
  endif()
  run_vellmark(REPLAY 0 -input=${log})
  foreach(text "State hash mismatch" "Unknown input identifier")
    string(FIND "${REPLAY_OUTPUT}" "${text}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the replay logged \"${text}\":\n${REPLAY_OUTPUT}")
    endif()
  endforeach()
endfunction()

# expect_edited_log_refused(<log>): the log with its third state hash's last digit changed, played
# back in WORK_DIR as <WORK_DIR>/edited.log, ends with exit code 3 naming that hash's frame.
function(expect_edited_log_refused log)
  file(READ ${log} recorded)
  file(STRINGS ${log} hashes REGEX "^[0-9]+:StateHash:[0-9a-f]+$")
  list(GET hashes 2 line)
  string(REGEX REPLACE "^([0-9]+):.*" "\\1" frame "${line}")
  string(REGEX REPLACE "0$" "1" edited "${line}")
  if(edited STREQUAL line)
    string(REGEX REPLACE ".$" "0" edited "${line}")
  endif()
  string(REPLACE "${line}\n" "${edited}\n" text "${recorded}")
  file(WRITE ${WORK_DIR}/edited.log "${text}")
  if(REPLAY_PROGRAM)
    set(PROGRAM ${REPLAY_PROGRAM})
  endif()
  run_vellmark(EDITED 3 -input=edited.log)
  string(REGEX MATCHALL "State hash mismatch at frame [0-9]+" reported "${EDITED_OUTPUT}")
  if(NOT reported STREQUAL "State hash mismatch at frame ${frame}")
    message(FATAL_ERROR "edited at frame ${frame}, reported \"${reported}\":\n${EDITED_OUTPUT}")
  endif()
endfunction()

# The Steam service keeps achievements beside the game, outside its state, and the game writes its
# saves, replay snapshots and level files there too: a run that unlocks one or writes a file would
# meet it in the next. Each run starts from the folders the recording had.
set(REPLAY_START_FOLDERS Steam Savegames Replay Levels)
function(restore_start_folders)
  foreach(folder IN LISTS REPLAY_START_FOLDERS)
    if(EXISTS ${WORK_DIR}/${folder}.start)
      file(REMOVE_RECURSE ${WORK_DIR}/${folder})
      file(COPY ${WORK_DIR}/${folder}.start/ DESTINATION ${WORK_DIR}/${folder})
    endif()
  endforeach()
endfunction()

# keep_start_folders(): copies the folders a run starts from beside them, for restore_start_folders.
function(keep_start_folders)
  foreach(folder IN LISTS REPLAY_START_FOLDERS)
    if(EXISTS ${WORK_DIR}/${folder})
      file(COPY ${WORK_DIR}/${folder}/ DESTINATION ${WORK_DIR}/${folder}.start)
    endif()
  endforeach()
endfunction()

# record_for_replay(<script> <screenshot>...): the script's run, recording recorded.log, which must
# hold its state hashes from the first game frame and the screenshots; the start folders are kept.
# It draws every frame, so that the replay, which draws only the frames its screenshots may show,
# must match pictures drawn whole.
function(record_for_replay script)
  set(RUN_DRAW all)
  keep_start_folders()
  run_vellmark(RECORD 0 -script=${script} -log=recorded.log)
  file(STRINGS ${WORK_DIR}/recorded.log hashes REGEX "^[0-9]+:StateHash:[0-9a-f]+$")
  list(LENGTH hashes count)
  list(GET hashes 0 first)
  if(count LESS 5 OR NOT first MATCHES "^363:")
    message(FATAL_ERROR "${count} state hashes, the first \"${first}\"; output:\n${RECORD_OUTPUT}")
  endif()
  file(READ ${WORK_DIR}/recorded.log recorded)
  foreach(shot IN LISTS ARGN)
    string(FIND "${recorded}" ":RenderFrame:${shot}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the recorded log has no screenshot ${shot}:\n${recorded}")
    endif()
  endforeach()
endfunction()

# check_recorded_replay(<recording folder> <screenshot>...): WORK_DIR's recorded.log played back from
# the start folders writes the screenshots the recording folder holds, byte for byte; then the
# edited log's run (expect_edited_log_refused). What the replay left stays in WORK_DIR.
function(check_recorded_replay recording)
  set(shots ${ARGN})
  foreach(shot IN LISTS shots)
    file(REMOVE ${WORK_DIR}/${shot})
  endforeach()
  restore_start_folders()
  replay_cleanly(recorded.log)
  foreach(shot IN LISTS shots)
    file(MD5 ${recording}/${shot} recorded)
    file(MD5 ${WORK_DIR}/${shot} replayed)
    if(NOT replayed STREQUAL recorded)
      message(FATAL_ERROR "${shot} of the replay differs from the recorded run's")
    endif()
  endforeach()
  # The edited run quits at its mismatch: a screenshot due in that frame step shows no game frame,
  # and the files it writes are cut short too; what the replay left is what stays.
  file(RENAME ${WORK_DIR}/debug.log ${WORK_DIR}/replayed.log)
  foreach(shot IN LISTS shots)
    file(RENAME ${WORK_DIR}/${shot} ${WORK_DIR}/${shot}.replayed)
  endforeach()
  foreach(folder IN LISTS REPLAY_START_FOLDERS)
    if(EXISTS ${WORK_DIR}/${folder})
      file(RENAME ${WORK_DIR}/${folder} ${WORK_DIR}/${folder}.replayed)
    endif()
  endforeach()

  restore_start_folders()
  expect_edited_log_refused(${WORK_DIR}/recorded.log)
  foreach(shot IN LISTS shots)
    file(RENAME ${WORK_DIR}/${shot}.replayed ${WORK_DIR}/${shot})
  endforeach()
  foreach(folder IN LISTS REPLAY_START_FOLDERS)
    if(EXISTS ${WORK_DIR}/${folder}.replayed)
      file(REMOVE_RECURSE ${WORK_DIR}/${folder})
      file(RENAME ${WORK_DIR}/${folder}.replayed ${WORK_DIR}/${folder})
    endif()
  endforeach()
endfunction()

# replay_scenario_recording(<screenshot>...): check_recorded_replay of the recording that the
# scenario test beside this one made in its work folder (WORK_DIR with "scenario" for its last
# "replay"); that test is this one's fixture.
function(replay_scenario_recording)
  string(REGEX REPLACE "replay$" "scenario" recording ${WORK_DIR})
  if(NOT EXISTS ${recording}/recorded.log)
    message(FATAL_ERROR "no recording in ${recording}: its scenario test makes it")
  endif()
  file(COPY ${recording}/recorded.log DESTINATION ${WORK_DIR})
  keep_start_folders()
  check_recorded_replay(${recording} ${ARGN})
endfunction()

# check_replay(<script> <screenshot>...): record_for_replay, then check_recorded_replay of its
# recording, its screenshots set aside in WORK_DIR/recorded.
function(check_replay script)
  record_for_replay(${script} ${ARGN})
  file(MAKE_DIRECTORY ${WORK_DIR}/recorded)
  foreach(shot IN LISTS ARGN)
    file(RENAME ${WORK_DIR}/${shot} ${WORK_DIR}/recorded/${shot})
  endforeach()
  check_recorded_replay(${WORK_DIR}/recorded ${ARGN})
endfunction()
