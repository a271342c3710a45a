# run_vellmark(<name> <exit code> <argument>...): runs PROGRAM in WORK_DIR in a 480p window (or the
# size RESOLUTION names, as -resolution= takes it; "game" leaves the window to the game, as a player
# starts it) without multisampling. Another exit code ends the check with the name and the run's output, which is
# kept in <name>_OUTPUT. A run is stopped after RUN_TIMEOUT seconds (300 unless set: a hung run, not
# a slow one, is what it catches). An offscreen run, which no one watches, draws only the frames its
# screenshots may show (-draw=read); RUN_DRAW=all draws every frame, for a run whose game reads its
# own pictures back (a save's or a trace's picture, a workshop preview). Every run is watched
# (-watch=1): a character, body or flying object in or through a solid, or out of the room, ends it
# with exit code 4 and a "Watch:" line.
function(run_vellmark name expected)
  if(NOT RUN_TIMEOUT)
    set(RUN_TIMEOUT 300)
  endif()
  if(NOT RUN_DRAW)
    set(RUN_DRAW all)
    if("$ENV{SDL_VIDEODRIVER}" STREQUAL "offscreen")
      set(RUN_DRAW read)
    endif()
  endif()
  if(NOT RESOLUTION)
    set(RESOLUTION 480p)
  endif()
  set(window -resolution=${RESOLUTION})
  if(RESOLUTION STREQUAL "game")
    set(window "")
  endif()
  execute_process(COMMAND ${PROGRAM} ${window} -msaa=0 -draw=${RUN_DRAW} -watch=1 ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR} TIMEOUT ${RUN_TIMEOUT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL expected)
    message(FATAL_ERROR "${name}: exit code ${result}, expected ${expected}; output:\n${output}")
  endif()
  set(${name}_OUTPUT "${output}" PARENT_SCOPE)
endfunction()
