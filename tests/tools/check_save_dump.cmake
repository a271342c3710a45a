# Runs `vellmark-data dump` on save games: one found by its marker whatever its name, and a
# ".sav" file without the marker.
# -DPROGRAM=<vellmark-data> -DSAVE=<a whole save> -DWORK_DIR=<scratch folder>
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/tool_checks.cmake)

run_tool(${PROGRAM} dump ${SAVE})
if(NOT code EQUAL 0)
  message(FATAL_ERROR "dump of ${SAVE} failed (${code}):\n${out}")
endif()
expect_contains("${out}" "marker/begin at=0 text=\"__VELLMARK__182__SAVE__BEGIN__\"\n")
expect_contains("${out}" "\nroom/3/instances/0/var/0/1 counter=30\n")
expect_contains("${out}" "\nmarker/end at=")

file(WRITE ${WORK_DIR}/other.sav "hello")
run_tool(${PROGRAM} dump ${WORK_DIR}/other.sav)
if(NOT code EQUAL 1)
  message(FATAL_ERROR "a save without its marker gave ${code}:\n${out}")
endif()
expect_contains("${out}" "damaged at byte 0: no begin marker\n")
