# cmake -DDATA_TOOL=<vellmark-data> -DCHECK=<reach|noise|exits|hidden> -DGAME_DATA=<the build's game folder>
#       -DNAMES=<names file> -DFIXTURE=<rooms source> -DWORK_DIR=<folder> -P check_room_faults.cmake
# One of the data kit's checks over the rooms (CHECK, its command) run on a fixture's rooms table,
# with the set's objects and pictures: the fixture's rooms are built from their source into
# WORK_DIR and stand for the archive's (and the records the fixture gives, for a check that takes
# an objects table after the rooms, for the set's). The check must fail; the test's pass expression
# reads the lines it printed.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${DATA_TOOL} build --names ${NAMES} ${FIXTURE} ${WORK_DIR} RESULT_VARIABLE built
                ERROR_VARIABLE built_errors)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the fixture's rooms did not build: ${built_errors}")
endif()
set(records "")
if(CHECK STREQUAL "hidden")
  set(records ${WORK_DIR}/vellmark_objects.bin)
endif()
execute_process(COMMAND ${DATA_TOOL} ${CHECK} ${GAME_DATA}/Vellmark.wad ${WORK_DIR}/vellmark_rooms.bin ${records}
                OUTPUT_VARIABLE report RESULT_VARIABLE result)
message("${report}")
if(result EQUAL 0)
  message(FATAL_ERROR "the ${CHECK} check passed the fixture's rooms, each built to fail it")
endif()
