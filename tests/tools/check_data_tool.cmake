# Runs vellmark-data end to end: build a source, pack the tables, dump the archive and an
# entry, rebuild from the dumps and compare the bytes; a bad source fails with its line.
# -DPROGRAM=<vellmark-data> -DSOURCE=<source> -DWORK_DIR=<scratch folder>
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${PROGRAM} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(code ${code} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/tool_checks.cmake)

run(build ${SOURCE} ${WORK_DIR}/tree/GL)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "build failed (${code}): ${err}")
endif()
run(pack ${WORK_DIR}/tree ${WORK_DIR}/Vellmark.wad)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "pack failed (${code}): ${err}")
endif()

run(dump ${WORK_DIR}/Vellmark.wad)
expect_contains("${out}" "entry name=\"GL/vellmark_rooms.bin\" size=")
expect_contains("${out}" "entry name=\"GL/vellmark_localization.bin\" size=")

set(tables vellmark_sounds.bin vellmark_fonts.bin vellmark_backgrounds.bin vellmark_sprites.bin
           vellmark_objects.bin vellmark_rooms.bin vellmark_localization.bin vellmark_atlases.bin
           vellmark_collision_events.bin)
set(dumped "")
foreach(table IN LISTS tables)
  run(dump ${WORK_DIR}/Vellmark.wad GL/${table})
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "dump of ${table} failed (${code}):\n${out}")
  endif()
  string(APPEND dumped "${out}")
endforeach()
expect_contains("${dumped}" "sprite index=0 width=32 height=48 xorigin=16 yorigin=40 left=2 right=29 top=3 bottom=47 frames=4 name=\"spr_guard\" flags=3")
expect_contains("${dumped}" "instance id=100001 object=0 x=64 y=96")
expect_contains("${dumped}" "text id=3 text=\"Café \\\"1\\\"\"")

file(WRITE ${WORK_DIR}/dumped.txt "${dumped}")
run(build ${WORK_DIR}/dumped.txt ${WORK_DIR}/again)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "rebuilding the dump failed (${code}): ${err}")
endif()
foreach(table IN LISTS tables)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/tree/GL/${table} ${WORK_DIR}/again/${table}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${table} differs after a dump and a rebuild")
  endif()
endforeach()

file(WRITE ${WORK_DIR}/bad.txt "sound index=0 name=a\nsprite index=1 wdth=3\n")
run(build ${WORK_DIR}/bad.txt ${WORK_DIR}/bad)
if(NOT code EQUAL 1)
  message(FATAL_ERROR "a bad source gave ${code}")
endif()
expect_contains("${err}" "bad.txt:2: bad key or value in \"wdth=3\" for sprite")
if(EXISTS ${WORK_DIR}/bad)
  message(FATAL_ERROR "a bad source wrote tables")
endif()
