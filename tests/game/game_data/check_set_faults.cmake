# One of the data kit's checks over the objects and rooms of a small set with each fault it names:
# the set is built and packed, and the check must fail, naming them (the test's pass expression).
# -DDATA_TOOL=<vellmark-data> -DCHECK=<meetings|blockers> -DFIXTURE=<folder: tables.txt, and for
# the meetings check the areas' sprite tables> -DWORK_DIR=<scratch folder>
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(step "build;${FIXTURE}/tables.txt;${WORK_DIR}/tree/GL" "pack;--test;${WORK_DIR}/tree;${WORK_DIR}/Vellmark.wad")
  execute_process(COMMAND ${DATA_TOOL} ${step} RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "vellmark-data ${step} failed (${code}): ${err}")
  endif()
endforeach()
file(GLOB tables ${FIXTURE}/area_*.txt)
execute_process(COMMAND ${DATA_TOOL} ${CHECK} ${WORK_DIR}/Vellmark.wad ${tables}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT code EQUAL 1)
  message(FATAL_ERROR "the check passed a set with faults (exit code ${code})")
endif()
