# The demo data the build makes. MODE=clusters: vudad-cluster accepts every cluster below its
# data folder (the effects, the splash, the atlas, the font pages). MODE=entry: the archive's
# dump lists the entry, and the entry's own dump holds the line.
# -DDATA_TOOL=<vellmark-data> -DCLUSTER_TOOL=<vudad-cluster> -DDEMO_DIR=<demo folder>
# -DMODE=<clusters|entry> [-DENTRY=<archive entry> -DLINE=<text in its dump>]
include(${CMAKE_CURRENT_LIST_DIR}/tool_checks.cmake)

if(MODE STREQUAL "clusters")
  file(GLOB_RECURSE clusters ${DEMO_DIR}/data/*.vudad)
  list(LENGTH clusters count)
  # Eight effects, the splash, the atlas and the font's page at least.
  if(count LESS 11)
    message(FATAL_ERROR "only ${count} clusters in ${DEMO_DIR}/data: ${clusters}")
  endif()
  foreach(cluster ${clusters})
    run_tool(${CLUSTER_TOOL} check ${cluster})
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "check of ${cluster} failed (${code}): ${out}")
    endif()
    expect_contains("${out}" "${cluster}: 0 (No Error)\n")
  endforeach()
elseif(MODE STREQUAL "entry")
  run_tool(${DATA_TOOL} dump ${DEMO_DIR}/Vellmark.wad)
  expect_contains("${out}" "entry name=\"${ENTRY}\" size=")
  run_tool(${DATA_TOOL} dump ${DEMO_DIR}/Vellmark.wad ${ENTRY})
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "dump of ${ENTRY} failed (${code}): ${out}")
  endif()
  expect_contains("${out}" "${LINE}")
else()
  message(FATAL_ERROR "MODE must be clusters or entry")
endif()
