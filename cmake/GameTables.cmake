# The game's name list (names/game_names.txt) becomes one index-only header per kind under
# names/ and the constant holders and object parents of the game tables, written by
# vellmark-tables under the build tree; the story's text table (data/story/content/texts.txt)
# the game tables' `txt::` keys and their texts, written by vellmark-texts. A fault in the list
# (a name or an index used twice, a wrong constant count, a parent cycle) or in the table (a key
# twice) fails the build.
set(VELLMARK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(GAME_NAME_LIST ${CMAKE_SOURCE_DIR}/names/game_names.txt)
# What only the demo's and the tests' data place: names/test_names.h, seen only where included.
set(TEST_NAME_LIST ${CMAKE_SOURCE_DIR}/names/test_names.txt)
set(GAME_TEXT_TABLE ${CMAKE_SOURCE_DIR}/data/story/content/texts.txt)
# Every generated header with the folder whose library owns it; the layer test checks that the
# build tree holds these and no others.
set(GAME_NAME_HEADERS "")
foreach(kind sprites backgrounds objects rooms sounds fonts globals variables test_names)
  list(APPEND GAME_NAME_HEADERS ${VELLMARK_GENERATED_DIR}/names/${kind}.h)
endforeach()
set(GAME_TABLE_HEADERS ${VELLMARK_GENERATED_DIR}/game/tables/constants.h
                       ${VELLMARK_GENERATED_DIR}/game/tables/object_parents.h)
set(GAME_NAME_SOURCES ${VELLMARK_GENERATED_DIR}/game/tables/object_parents.cpp
                      ${VELLMARK_GENERATED_DIR}/game/tables/constants.cpp)

add_custom_command(OUTPUT ${GAME_NAME_HEADERS} ${GAME_TABLE_HEADERS} ${GAME_NAME_SOURCES}
                   COMMAND ${VELLMARK_TABLES_TOOL} ${GAME_NAME_LIST} ${VELLMARK_GENERATED_DIR} ${TEST_NAME_LIST}
                   DEPENDS ${VELLMARK_TABLES_TOOL} ${GAME_NAME_LIST} ${TEST_NAME_LIST}
                   COMMENT "Generating the game's names and tables")
set(GAME_TEXT_HEADER ${VELLMARK_GENERATED_DIR}/game/tables/texts/story_texts.h)
set(GAME_TEXT_SOURCE ${VELLMARK_GENERATED_DIR}/game/tables/texts/story_texts.cpp)
add_custom_command(OUTPUT ${GAME_TEXT_HEADER} ${GAME_TEXT_SOURCE}
                   COMMAND ${VELLMARK_TEXTS_TOOL} ${GAME_TEXT_TABLE} ${VELLMARK_GENERATED_DIR}
                   DEPENDS ${VELLMARK_TEXTS_TOOL} ${GAME_TEXT_TABLE}
                   COMMENT "Generating the story's texts")
list(APPEND GAME_TABLE_HEADERS ${GAME_TEXT_HEADER})
list(APPEND GAME_NAME_SOURCES ${GAME_TEXT_SOURCE})
add_custom_target(vellmark_names_generated DEPENDS ${GAME_NAME_HEADERS} ${GAME_TABLE_HEADERS} ${GAME_NAME_SOURCES})

# The names: the bottom layer of everything that numbers the game's things. The shell, the
# runtime and the game link it to reach the generated headers.
add_library(vellmark_names INTERFACE)
target_include_directories(vellmark_names INTERFACE ${VELLMARK_GENERATED_DIR})
add_dependencies(vellmark_names vellmark_names_generated)
set_property(TARGET vellmark_names PROPERTY VUDAD_FOLDER names)
set_property(TARGET vellmark_names PROPERTY VUDAD_DEPS "")
set_property(GLOBAL APPEND PROPERTY VUDAD_LAYER_LIBRARIES vellmark_names)
