# cmake -DCHECKS=<folder of the check scripts> -DWORK_DIR=<empty folder to use> -P check_planted_faults.cmake
# The layer and game-code checks over a small tree of four libraries (engine/core, names, the
# game tables and the player module, lowest first) with generated headers beside it: the tree as
# written passes both, and each planted fault fails the check that guards against it, naming it.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})

# The clean tree, with the lines a careless check would mistake for state: constants, functions,
# a static member function, a marked wiring object.
function(write_tree root)
  file(WRITE ${root}/source/engine/core/core.h "#pragma once\nint coreValue();\n")
  file(WRITE ${root}/source/engine/core/core.cpp "#include \"engine/core/core.h\"\n\nint coreValue()\n{\n    return 1;\n}\n")
  file(WRITE ${root}/source/game/tables/tables.h
       "#pragma once\n\n#include \"names/objects.h\"\n\nstruct Table\n{\n    static int size(int n) { return n; }\n    int rows = 0;\n};\n")
  file(WRITE ${root}/source/game/tables/tables.cpp
       "#include \"game/tables/tables.h\"\n#include \"game/tables/constants.h\"\n#include \"engine/core/core.h\"\n\n"
       "namespace {\n\nconstexpr int kRows[] = {1, 2};\nconst char* const kName = \"tables\";\n"
       "int helper(int value);\nstatic int twice(int value)\n{\n    static const int kFactor = 2;\n    return value * kFactor;\n}\n\n"
       "} // namespace\n\nTable* g_table = nullptr; // wiring: made once at start\n")
  file(WRITE ${root}/source/game/player/player.h "#pragma once\n\n#include \"game/tables/tables.h\"\n\nvoid playerStep(Table& table);\n")
  file(WRITE ${root}/source/game/player/player.cpp
       "#include \"game/player/player.h\"\n\nvoid playerStep(Table& table)\n{\n    table.rows += 1;\n}\n")
  file(WRITE ${root}/generated/names/objects.h "#pragma once\nnamespace obj {\ninline constexpr int Player = 1;\n}\n")
  file(WRITE ${root}/generated/game/tables/constants.h "#pragma once\n")
  file(WRITE ${root}/layer_table.cmake
       "set(LIBRARIES vudad_core vellmark_names vellmark_game_tables vellmark_game_player)\n"
       "set(vudad_core_FOLDER engine/core)\nset(vudad_core_RANK 0)\nset(vudad_core_DEPS )\n"
       "set(vellmark_names_FOLDER names)\nset(vellmark_names_RANK 1)\nset(vellmark_names_DEPS )\n"
       "set(vellmark_game_tables_FOLDER game/tables)\nset(vellmark_game_tables_RANK 2)\n"
       "set(vellmark_game_tables_DEPS vellmark_names vudad_core)\n"
       "set(vellmark_game_player_FOLDER game/player)\nset(vellmark_game_player_RANK 3)\n"
       "set(vellmark_game_player_DEPS vellmark_game_tables)\n")
endfunction()

# Runs both checks over a tree; each result is the check's error text, empty when it passed.
function(run_checks root layers_out game_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root}/source -DLAYER_TABLE=${root}/layer_table.cmake
                          -DGENERATED_DIR=${root}/generated -DGENERATED_COUNT=2 -P ${CHECKS}/check_layers.cmake
                  RESULT_VARIABLE layers_result ERROR_VARIABLE layers_error OUTPUT_QUIET)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root}/source -P ${CHECKS}/check_game_code.cmake
                  RESULT_VARIABLE game_result ERROR_VARIABLE game_error OUTPUT_QUIET)
  if(layers_result EQUAL 0)
    set(layers_error "")
  elseif(NOT layers_error)
    set(layers_error "failed without a message")
  endif()
  if(game_result EQUAL 0)
    set(game_error "")
  elseif(NOT game_error)
    set(game_error "failed without a message")
  endif()
  set(${layers_out} "${layers_error}" PARENT_SCOPE)
  set(${game_out} "${game_error}" PARENT_SCOPE)
endfunction()

write_tree(${WORK_DIR}/clean)
run_checks(${WORK_DIR}/clean layers game)
if(layers OR game)
  message(FATAL_ERROR "the clean tree fails:\n${layers}\n${game}")
endif()

# plant(<name> <check: layers|game> <file> <line> <expected part of the message>)
# The clean tree with one line appended to one file (a path under generated/ writes a new
# generated header); the named check must fail with the message, the other must pass.
function(plant name check file line expected)
  set(root ${WORK_DIR}/${name})
  write_tree(${root})
  if(file MATCHES "^generated/")
    file(APPEND ${root}/${file} "${line}\n")
  else()
    file(APPEND ${root}/source/${file} "${line}\n")
  endif()
  run_checks(${root} layers game)
  if(check STREQUAL "layers")
    set(caught "${layers}")
    set(other "${game}")
  else()
    set(caught "${game}")
    set(other "${layers}")
  endif()
  string(FIND "${caught}" "${expected}" at)
  if(at EQUAL -1 OR other)
    message(FATAL_ERROR "${name}: expected the ${check} check to fail with \"${expected}\" and the other to pass; "
                        "got:\n${layers}\n${game}")
  endif()
endfunction()

plant(game_module_includes_higher layers game/tables/tables.cpp "#include \"game/player/player.h\""
      "game/tables/tables.cpp includes game/player/player.h of game/player, a layer above game/tables")
plant(engine_includes_names layers engine/core/core.cpp "#include \"names/objects.h\""
      "engine/core/core.cpp includes names/objects.h of names, a layer above engine/core")
plant(stray_generated_header layers generated/old/kinds.h "#pragma once"
      "the generated old/kinds.h belongs to no library")
plant(game_includes_gl game game/player/player.cpp "#include \"engine/rendering/gl/texture_gl.h\""
      "game/player/player.cpp:7 includes engine/rendering/gl/texture_gl.h")
plant(game_includes_sdl game game/tables/tables.h "#include <SDL2/SDL.h>" "game/tables/tables.h:10 includes SDL2/SDL.h")
plant(file_scope_static game game/player/player.cpp "static int g_steps = 0;"
      "game/player/player.cpp:7 defines mutable state outside GML variables: static int g_steps = 0")
plant(file_scope_object game game/tables/tables.cpp "int g_count;"
      "game/tables/tables.cpp:19 defines mutable state outside GML variables: int g_count")
plant(function_static game game/player/player.cpp "void count()\n{\n    static bool counted = false;\n}"
      "game/player/player.cpp:9 defines mutable state outside GML variables: static bool counted = false")
