# The game's name list (game/tables/game_names.txt) becomes one header per kind and the tables
# beside them, written by vellmark-tables under the build tree. A fault in the list (a name or
# an index used twice, a wrong constant count, a parent cycle) fails the build.
set(VELLMARK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(GAME_NAME_LIST ${CMAKE_SOURCE_DIR}/game/tables/game_names.txt)
set(GAME_NAME_HEADERS "")
foreach(kind sprites backgrounds objects rooms sounds fonts globals variables)
  list(APPEND GAME_NAME_HEADERS ${VELLMARK_GENERATED_DIR}/game/tables/${kind}.h)
endforeach()
set(GAME_NAME_SOURCES ${VELLMARK_GENERATED_DIR}/game/tables/object_parents.cpp
                      ${VELLMARK_GENERATED_DIR}/game/tables/constants.cpp)

add_custom_command(OUTPUT ${GAME_NAME_HEADERS} ${GAME_NAME_SOURCES}
                   COMMAND vellmark-tables ${GAME_NAME_LIST} ${VELLMARK_GENERATED_DIR}
                   DEPENDS vellmark-tables ${GAME_NAME_LIST}
                   COMMENT "Generating the game's names and tables")
add_custom_target(vellmark_game_names_generated DEPENDS ${GAME_NAME_HEADERS} ${GAME_NAME_SOURCES})

# What every game library links to reach the generated headers.
add_library(vellmark_game_names INTERFACE)
target_include_directories(vellmark_game_names INTERFACE ${VELLMARK_GENERATED_DIR})
add_dependencies(vellmark_game_names vellmark_game_names_generated)
