# prepare_story_run(<scenario>), with PROGRAM, FIXTURES, AREA_DATA, SOURCE and WORK_DIR as the
# story's run checks take them: the story's fixtures made in WORK_DIR/fixtures (`fixtures`), the
# area's archive, its Steam and Scripts folders and the scenario's run.txt and input.log copied into
# WORK_DIR/run, which becomes WORK_DIR; the program runs headless.
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/expect_in_order.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../demo/replay_check.cmake)

macro(prepare_story_run scenario)
  set(ENV{SDL_VIDEODRIVER} offscreen)
  set(ENV{ALSOFT_DRIVERS} null)
  unset(ENV{ASAN_OPTIONS})
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR}/fixtures)
  execute_process(COMMAND ${FIXTURES} ${WORK_DIR}/fixtures RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "story-fixtures failed: ${made}")
  endif()
  set(fixtures ${WORK_DIR}/fixtures)
  set(WORK_DIR ${WORK_DIR}/run)
  file(COPY ${AREA_DATA}/Vellmark.wad ${AREA_DATA}/Steam ${AREA_DATA}/Scripts ${SOURCE}/scenario/${scenario}/run.txt
       ${SOURCE}/scenario/${scenario}/input.log DESTINATION ${WORK_DIR})
endmacro()

# expect_story_lines(<name>): the lines of SOURCE/expected/<name>.txt (but its comments) are found
# in order in the run's debug.log, which `log` then holds.
macro(expect_story_lines name)
  file(READ ${WORK_DIR}/debug.log log)
  file(STRINGS ${SOURCE}/expected/${name}.txt lines REGEX "^[^#]")
  list(TRANSFORM lines APPEND "\n")
  expect_in_order(${name} "${log}" ${lines})
endmacro()
