# cmake -DPROGRAM=<vellmark-sweep> -DGAME_DATA=<the game's data set> -DWORK_DIR=<folder>
#       -DCASES=<the list of case ids> -P check_corner_cases.cmake
# Plays each corner sweep case of the list alone, as `bash scripts/sweep.sh --case=ID` does: each
# must play with no breach of the watch and the program must end cleanly.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
# No case reads a pixel the game draws.
if(NOT DEFINED ENV{GALLIUM_NOOP})
  set(ENV{GALLIUM_NOOP} 1)
endif()
file(STRINGS "${CASES}" cases REGEX "^[0-9]")
if(NOT cases)
  message(FATAL_ERROR "${CASES} lists no case")
endif()
set(failures "")
foreach(id IN LISTS cases)
  file(REMOVE_RECURSE "${WORK_DIR}/${id}")
  execute_process(COMMAND "${PROGRAM}" --game=${GAME_DATA} --work=${WORK_DIR}/${id} --case=${id}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "sweep: 1 rooms, 1 moves tried, 0 breaches")
    string(APPEND failures "case ${id} (exit ${status}; replay: bash scripts/sweep.sh --case=${id}):\n${out}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
