# The noise check over a fixture's rooms table, with the set's objects and pictures: the fixture's
# rooms are built from their source into WORK_DIR and stand for the archive's. The test's pass
# expression reads the lines printed.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${DATA_TOOL} build --names ${NAMES} ${FIXTURE} ${WORK_DIR} RESULT_VARIABLE built
                ERROR_VARIABLE built_errors)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the fixture's rooms did not build: ${built_errors}")
endif()
execute_process(COMMAND ${DATA_TOOL} noise ${GAME_DATA}/Vellmark.wad ${WORK_DIR}/vellmark_rooms.bin
                OUTPUT_VARIABLE report RESULT_VARIABLE result)
message("${report}")
if(result EQUAL 0)
  message(FATAL_ERROR "the noise check passed a room whose floor and devices stand outside its noise areas")
endif()
