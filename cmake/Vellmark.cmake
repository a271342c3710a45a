# vudad_library(<target> <folder> <dependencies...>)
# Builds every .cpp below <folder> into one static library, except folders that are
# libraries of their own (listed in VUDAD_NESTED_LIBRARY_DIRS) and the program's entry file.
set(VUDAD_NESTED_LIBRARY_DIRS engine/platform/sdl engine/platform/steam engine/rendering/gl)
set(VUDAD_ALL_LIBRARIES "")

# The layers, lowest first. A library stands only on libraries of lower layers; a folder below
# one of these takes its layer. The layer test checks links and includes. The game modules are
# ranked among themselves; the demo's checks sit above them all.
set(VUDAD_LAYER_ORDER engine/platform engine/platform/sdl engine/platform/steam engine/core engine/serialization engine/rendering
    engine/rendering/gl engine/extras engine/framework names assets gml app game/tables game/player
    game/devices game/guards game/frontend game/story game/editor game/watch game/demo)

# Our own libraries that have no sources yet are not targets; leave them out.
function(vudad_existing_targets out)
  set(kept "")
  foreach(dep IN LISTS ARGN)
    if(NOT dep MATCHES "^vudad_" OR TARGET ${dep})
      list(APPEND kept ${dep})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# vellmark_game_module(<target> <folder>)
# A game module's library: it stands on the shell, the names and every module made before it.
macro(vellmark_game_module name dir)
  vudad_library(${name} ${dir} ${VELLMARK_GAME_MODULES} vellmark_app vellmark_names)
  if(TARGET ${name})
    list(APPEND VELLMARK_GAME_MODULES ${name})
  endif()
endmacro()

function(vudad_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(nested IN LISTS VUDAD_NESTED_LIBRARY_DIRS)
    if(NOT nested STREQUAL dir AND NOT dir MATCHES "^${nested}/")
      list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${nested}/")
    endif()
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/app/vellmark\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  vudad_existing_targets(deps ${ARGN})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${deps})
  list(FILTER deps EXCLUDE REGEX "::")
  set_property(TARGET ${name} PROPERTY VUDAD_FOLDER ${dir})
  set_property(TARGET ${name} PROPERTY VUDAD_DEPS ${deps})
  set_property(GLOBAL APPEND PROPERTY VUDAD_LAYER_LIBRARIES ${name})
  set(VUDAD_ALL_LIBRARIES ${VUDAD_ALL_LIBRARIES} ${name} PARENT_SCOPE)
endfunction()

# vudad_write_layer_table(<file>)
# Writes every library's folder, layer rank and linked libraries for the layer test.
function(vudad_write_layer_table file)
  get_property(libraries GLOBAL PROPERTY VUDAD_LAYER_LIBRARIES)
  set(text "set(LIBRARIES ${libraries})\n")
  foreach(library IN LISTS libraries)
    get_property(folder TARGET ${library} PROPERTY VUDAD_FOLDER)
    get_property(deps TARGET ${library} PROPERTY VUDAD_DEPS)
    list(FILTER deps EXCLUDE REGEX "^$")
    set(layered_deps "")
    foreach(dep IN LISTS deps)
      if(dep IN_LIST libraries)
        list(APPEND layered_deps ${dep})
      endif()
    endforeach()
    set(rank -1)
    set(matched "")
    foreach(layer IN LISTS VUDAD_LAYER_ORDER)
      list(FIND VUDAD_LAYER_ORDER ${layer} index)
      string(LENGTH "${layer}" length)
      string(LENGTH "${matched}" matched_length)
      if((folder STREQUAL layer OR folder MATCHES "^${layer}/") AND length GREATER matched_length)
        set(rank ${index})
        set(matched ${layer})
      endif()
    endforeach()
    if(rank EQUAL -1)
      message(FATAL_ERROR "${library}: ${folder} has no place in VUDAD_LAYER_ORDER")
    endif()
    string(APPEND text "set(${library}_FOLDER ${folder})\nset(${library}_RANK ${rank})\nset(${library}_DEPS ${layered_deps})\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

# vudad_test(<target> <folder> [NO_LEAK_CHECK] [UNSEEN_PICTURES] [ONE_PROCESS] LIBS <libraries...>)
# One test program per test folder; each gtest suite becomes one CTest test (<target>.<Suite>), its
# cases run in one process. The suites are listed once the program is linked, not before each test.
# ONE_PROCESS makes the whole program one CTest test (<target>): for programs of many small suites,
# whose time went mostly to starting a sanitized process per suite (test_core: 12 s as 59 processes,
# 1.3 s as one).
# NO_LEAK_CHECK is for programs that open SDL or Mesa, which leak at exit. UNSEEN_PICTURES is for
# programs whose cases read no pixel back: Mesa's no-op driver takes their draws.
# The thread sanitizer's run picks single cases by name, so there each case is a test of its own.
if(VELLMARK_TSAN)
  set(VUDAD_TEST_PER case CACHE STRING "CTest tests of a test program: one per suite, program or case")
else()
  set(VUDAD_TEST_PER suite CACHE STRING "CTest tests of a test program: one per suite, program or case")
endif()
function(vudad_test name dir)
  cmake_parse_arguments(T "NO_LEAK_CHECK;UNSEEN_PICTURES;ONE_PROCESS" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(T_NO_LEAK_CHECK)
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/no_leak_check.cpp)
  endif()
  if(T_UNSEEN_PICTURES)
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/unseen_pictures.cpp)
  endif()
  vudad_existing_targets(libs ${T_LIBS})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${libs} vudad_test_main)
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  set(per ${VUDAD_TEST_PER})
  if(T_ONE_PROCESS AND per STREQUAL "suite")
    set(per program)
  endif()
  # The listing runs after each link: a changed listing script links the program again.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/gtest_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DNAME=${name}
                             -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR} -DOUT=${tests_file} -DPER=${per}
                             -DCOSTS=${CMAKE_SOURCE_DIR}/tests/test_costs.txt
                             -P ${CMAKE_SOURCE_DIR}/cmake/gtest_suites.cmake
                     BYPRODUCTS ${tests_file} VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file} "if(EXISTS [==[${tests_file}]==])\n  include([==[${tests_file}]==])\n"
                             "else()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
