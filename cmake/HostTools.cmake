# The tools the build runs to make its data (the data sets, the effects, the game's names and
# texts) run hundreds of times per build. Under the sanitizers each start and each image or tone
# costs many times its plain cost, so a sanitizer build makes them as host twins: the same sources
# built again into host_<target>, optimised and without the sanitizers (their targets carry
# VELLMARK_HOST, which the compile and link options test). The tools' own tests still run the
# instrumented programs. Other builds run the tools themselves.
if(VELLMARK_SANITIZE OR VELLMARK_TSAN)
  set(VELLMARK_HOST_PREFIX host_)
else()
  set(VELLMARK_HOST_PREFIX "")
endif()
# The targets the build's data rules run.
set(VELLMARK_DATA_TOOL ${VELLMARK_HOST_PREFIX}vellmark-data)
set(VELLMARK_EFFECT_TOOL ${VELLMARK_HOST_PREFIX}vudad-effect)
set(VELLMARK_TABLES_TOOL ${VELLMARK_HOST_PREFIX}vellmark-tables)
set(VELLMARK_TEXTS_TOOL ${VELLMARK_HOST_PREFIX}vellmark-texts)

# vellmark_host_twin(<target>): host_<target> from the target's sources and settings, linking the
# twins of the project's libraries it links (made as needed) and the same outside libraries.
# Programs go to bin/host under their own names.
function(vellmark_host_twin target)
  set(twin host_${target})
  if(TARGET ${twin})
    return()
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(absolute "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
    list(APPEND absolute ${source})
  endforeach()
  if(type STREQUAL "EXECUTABLE")
    add_executable(${twin} ${absolute})
    set_target_properties(${twin} PROPERTIES OUTPUT_NAME ${target}
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/host)
  else()
    add_library(${twin} STATIC ${absolute})
  endif()
  set_target_properties(${twin} PROPERTIES VELLMARK_HOST ON)
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS INTERFACE_INCLUDE_DIRECTORIES
                   INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${twin} PROPERTY ${property} ${value})
    endif()
  endforeach()
  get_target_property(links ${target} LINK_LIBRARIES)
  set(twin_links "")
  foreach(link IN LISTS links)
    if(TARGET ${link})
      get_target_property(imported ${link} IMPORTED)
      get_target_property(link_type ${link} TYPE)
      if(NOT imported AND link_type STREQUAL "STATIC_LIBRARY")
        vellmark_host_twin(${link})
        set(link host_${link})
      endif()
    endif()
    list(APPEND twin_links ${link})
  endforeach()
  if(twin_links)
    target_link_libraries(${twin} PUBLIC ${twin_links})
  endif()
endfunction()

# The twins of the tools, once every tool is a target.
function(vellmark_host_tools)
  if(VELLMARK_HOST_PREFIX)
    foreach(tool vellmark-data vudad-effect vellmark-tables vellmark-texts)
      vellmark_host_twin(${tool})
    endforeach()
  endif()
endfunction()
