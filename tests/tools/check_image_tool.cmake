# Runs the image commands of vellmark-data end to end: a texture cluster and an atlas cluster from
# PNG files, both accepted and listed by vudad-cluster, then the packed archive holding the atlas
# under its entry; an atlas with a gap in its frames is refused.
# -DPROGRAM=<vellmark-data> -DCLUSTER_TOOL=<vudad-cluster> -DFRAMES=<folder of PNGs> -DWORK_DIR=<scratch>
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/gap)

include(${CMAKE_CURRENT_LIST_DIR}/tool_checks.cmake)

function(expect_success what)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${what} failed (${code}): ${out}")
  endif()
endfunction()

set(texture ${WORK_DIR}/tree/GL/Fonts/font_0.png.vudad)
run_tool(${PROGRAM} texture ${FRAMES}/font_0.png ${texture})
expect_success("texture")
run_tool(${PROGRAM} atlas Sprites01 ${WORK_DIR}/tree ${FRAMES}/spr_1.png ${FRAMES}/spr_0.png ${FRAMES}/Background11.png)
expect_success("atlas")
expect_contains("${out}" "atlas name=Sprites01\n")
expect_contains("${out}" "# sprite spr frames=2\n")
expect_contains("${out}" "# background Background11\n")
set(atlas ${WORK_DIR}/tree/GL/AssetScripts/Sprites01.ags.vudad)

foreach(cluster ${texture} ${atlas})
  run_tool(${CLUSTER_TOOL} check ${cluster})
  expect_success("check ${cluster}")
  expect_contains("${out}" "0 (No Error)")
  run_tool(${CLUSTER_TOOL} info ${cluster})
  expect_success("info ${cluster}")
  expect_contains("${out}" "PTexture2D")
endforeach()
expect_contains("${out}" "PTextureAtlasInfo")
expect_contains("${out}" "PSpriteAnimationInfo")

run_tool(${PROGRAM} pack ${WORK_DIR}/tree ${WORK_DIR}/Vellmark.wad)
expect_success("pack")
run_tool(${PROGRAM} dump ${WORK_DIR}/Vellmark.wad)
expect_contains("${out}" "entry name=\"GL/AssetScripts/Sprites01.ags.vudad\" size=")
expect_contains("${out}" "entry name=\"GL/Fonts/font_0.png.vudad\" size=")

file(COPY_FILE ${FRAMES}/spr_1.png ${WORK_DIR}/gap/spr_2.png)
run_tool(${PROGRAM} atlas Gap ${WORK_DIR}/gap ${FRAMES}/spr_0.png ${WORK_DIR}/gap/spr_2.png)
if(code EQUAL 0)
  message(FATAL_ERROR "an atlas with a gap in its frames was written")
endif()
expect_contains("${out}" "Refused sprite \"spr\": a gap in its frame numbers: no frame 1")
if(EXISTS ${WORK_DIR}/gap/GL/AssetScripts/Gap.ags.vudad)
  message(FATAL_ERROR "a refused atlas left a file")
endif()
