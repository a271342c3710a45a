# Runs `vellmark-data dump` on save games: one found by its marker whatever its name, every save
# the game's own tests wrote, and a ".sav" file without the marker.
# -DPROGRAM=<vellmark-data> -DSAVE=<a whole save> -DWRITTEN=<folder of game-written *.sav>
# -DWORK_DIR=<scratch folder>
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/tool_checks.cmake)

# The dump of a save that must read whole, in out.
function(dump_whole save)
  run_tool(${PROGRAM} dump ${save})
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "dump of ${save} failed (${code}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

dump_whole(${SAVE})
expect_contains("${out}" "marker/begin at=0 text=\"__VELLMARK__182__SAVE__BEGIN__\"\n")
expect_contains("${out}" "\nroom/3/instances/0/var/0/1 counter=30\n")
expect_contains("${out}" "\nmarker/end at=")

# The game's writer and this reader share no code: each written save must read whole.
file(GLOB written ${WRITTEN}/*.sav)
if(NOT written)
  message(FATAL_ERROR "no game-written saves in ${WRITTEN}")
endif()
foreach(save IN LISTS written)
  dump_whole(${save})
  expect_contains("${out}" "\nrooms count=")
  expect_contains("${out}" "\nmarker/end at=")
  # The save tests' whole state: the room left, and the values they gave the current room's
  # first instance and global 7.
  if(save MATCHES "/kept_room_and_every_kind\\.sav$")
    expect_contains("${out}" "\nglobal/7 kind=3 units=4 text=\"café\"\n")
    expect_contains("${out}" "\nroom/20 index=20 persistent=1 firstvisit=0 length=32768\n")
    expect_contains("${out}" "\nroom/21/instances count=2\n")
    expect_contains("${out}" "\nroom/21/instances/0/var/0/3 counter=7\n")
    expect_contains("${out}" "\nroom/21/instances/0/var/1000 kind=1 int=1515870810\n")
  endif()
endforeach()

file(WRITE ${WORK_DIR}/other.sav "hello")
run_tool(${PROGRAM} dump ${WORK_DIR}/other.sav)
if(NOT code EQUAL 1)
  message(FATAL_ERROR "a save without its marker gave ${code}:\n${out}")
endif()
expect_contains("${out}" "damaged at byte 0: no begin marker\n")
