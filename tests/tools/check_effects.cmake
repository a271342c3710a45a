# The demo data's effect clusters, as the build compiles them: each is accepted by vudad-cluster
# check and its info lists the effect, variant, shader and program classes.
# -DCLUSTER_TOOL=<vudad-cluster> -DDEMO_DIR=<demo folder> -DEFFECTS=<names>
include(${CMAKE_CURRENT_LIST_DIR}/tool_checks.cmake)

foreach(name ${EFFECTS})
  set(cluster ${DEMO_DIR}/data/GL/Shaders/${name}.cgfx.vudad)
  run_tool(${CLUSTER_TOOL} check ${cluster})
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "check of ${name} failed (${code}): ${out}")
  endif()
  expect_contains("${out}" "${cluster}: 0 (No Error)\n")
  run_tool(${CLUSTER_TOOL} info ${cluster})
  foreach(class PEffect PEffectVariant PShader PShaderPass PShaderVertexProgram PShaderFragmentProgram)
    expect_contains("${out}" " ${class} ")
  endforeach()
endforeach()
