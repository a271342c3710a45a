# cmake -DPROGRAM=<vellmark-sweep> -DGAME_DATA=<the game's data set> -DWORK_DIR=<folder> -DCASES=<n>
#       -P check_corner_sweep.cmake
# A slice of the corner sweep (scripts/sweep.sh): CASES cases drawn from the whole game's set by a
# seed, the date's (VELLMARK_SWEEP_SEED names another); the seed is printed, and
# `bash scripts/sweep.sh --slice=CASES --seed=SEED` replays the same slice. Every case must play
# with no breach of the watch, the program must end cleanly, and each room of the slice must have a
# line (moves tried, breaches).
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
# No case reads a pixel the game draws.
if(NOT DEFINED ENV{GALLIUM_NOOP})
  set(ENV{GALLIUM_NOOP} 1)
endif()
if(DEFINED ENV{VELLMARK_SWEEP_SEED})
  set(seed "$ENV{VELLMARK_SWEEP_SEED}")
else()
  string(TIMESTAMP seed "%Y%m%d" UTC)
endif()
message(STATUS "corner sweep: seed ${seed}; replay: bash scripts/sweep.sh --slice=${CASES} --seed=${seed}")
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${PROGRAM}" --game=${GAME_DATA} --work=${WORK_DIR} --slice=${CASES} --seed=${seed}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The corner sweep's slice (seed ${seed}) ended with ${status}:\n${err}")
endif()
if(NOT out MATCHES "sweep: [0-9]+ rooms, [0-9]+ moves tried, 0 breaches")
  message(FATAL_ERROR "The corner sweep's slice (seed ${seed}) gave no summary")
endif()
