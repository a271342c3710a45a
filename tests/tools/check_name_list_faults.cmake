# Each forged name list must stop vellmark-tables with a line naming the fault; a sound list
# must come through with its headers written.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(name_list path sprites objects)
  file(WRITE ${path} "[sprite capacity=4 constants=1]\n${sprites}[background capacity=4]\n"
                     "[object capacity=8]\n${objects}[room capacity=2]\n[sound capacity=2]\n"
                     "[font capacity=2]\n[global capacity=4]\n[variable first=51 capacity=60]\n${ARGN}")
endfunction()

function(expect_fault case sprites objects message)
  name_list(${WORK_DIR}/${case}.txt "${sprites}" "${objects}" ${ARGN})
  execute_process(COMMAND ${TOOL} ${WORK_DIR}/${case}.txt ${WORK_DIR}/${case}
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  string(FIND "${error}" "${WORK_DIR}/${case}.txt:${message}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${case}: expected a failure with \"${message}\", got ${result}: ${error}")
  endif()
  if(EXISTS ${WORK_DIR}/${case})
    message(FATAL_ERROR "${case}: a faulty list wrote files")
  endif()
endfunction()

expect_fault(name_twice "0 A const\n1 A\n" "" "3: sprite 1: name A already used on line 2")
expect_fault(index_twice "0 A const\n0 B\n" "" "3: sprite 0 already listed on line 2")
expect_fault(constant_count "0 A const\n1 B const\n" "" "1: sprite: 2 entries marked const, the section says 1")
expect_fault(beyond_capacity "0 A const\n4 B\n" "" "3: sprite 4 lies outside 0..3")
expect_fault(parent_cycle "0 A const\n" "1 X parent=2\n2 Y parent=1\n" "5: object 1: its parent chain is a cycle")
expect_fault(parent_unlisted "0 A const\n" "1 X parent=5\n" "5: object 1: parent 5 is not a listed object")
expect_fault(keyword_name "0 A const\n" "1 int\n" "5: object 1: 'int' cannot be a name")
expect_fault(parent_of_sprite "0 A const parent=1\n" "" "2: sprite 0: only objects have parents")
expect_fault(unknown_attribute "0 A konst\n" "" "2: unknown attribute 'konst'")
expect_fault(builtin_variable "0 A const\n" "" "10: variable 50 lies outside 51..59" "50 x\n")

name_list(${WORK_DIR}/sound.txt "0 A const # the first\n" "3 Child parent=2\n2 Parent\n")
execute_process(COMMAND ${TOOL} ${WORK_DIR}/sound.txt ${WORK_DIR}/sound RESULT_VARIABLE result)
file(READ ${WORK_DIR}/sound/names/sprites.h sprites)
file(READ ${WORK_DIR}/sound/game/tables/object_parents.cpp parents)
string(FIND "${sprites}" "inline constexpr int A = 0; // the first" named)
string(FIND "${parents}" "-1, -1, -1, 2, -1," parent)
if(NOT result EQUAL 0 OR named EQUAL -1 OR parent EQUAL -1)
  message(FATAL_ERROR "a sound list: result ${result}\n${sprites}\n${parents}")
endif()

# A test list beside the sound game list: each forged one stops the tool with its fault, a sound
# one writes names/test_names.h with its names in the kinds' namespaces.
function(expect_test_list_fault case text message)
  file(WRITE ${WORK_DIR}/${case}.txt "${text}")
  execute_process(COMMAND ${TOOL} ${WORK_DIR}/sound.txt ${WORK_DIR}/${case} ${WORK_DIR}/${case}.txt
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  string(FIND "${error}" "${WORK_DIR}/${case}.txt:${message}" at)
  if(result EQUAL 0 OR at EQUAL -1 OR EXISTS ${WORK_DIR}/${case})
    message(FATAL_ERROR "${case}: expected a failure with \"${message}\" and no files, got ${result}: ${error}")
  endif()
endfunction()
expect_test_list_fault(test_game_index "[object]\n3 Probe\n" "2: object 3 already listed in the game list on line 5")
expect_test_list_fault(test_game_name "[object]\n4 Child\n" "2: object 4: name Child already used in the game list on line 5")
expect_test_list_fault(test_beyond_capacity "[room]\n2 Room2\n" "2: room 2 lies outside 0..1")
expect_test_list_fault(test_setting "[object capacity=9]\n" "1: a test list's section takes no setting ('capacity=9')")
expect_test_list_fault(test_attribute "[object]\n4 Probe const\n" "2: a test list's entry takes no attribute ('const')")
expect_test_list_fault(test_twice "[object]\n4 Probe\n5 Probe\n" "3: object 5: name Probe already used on line 2")

file(WRITE ${WORK_DIR}/test_sound.txt "[object]\n4 Probe # placed first\n[room]\n1 TestRoom\n")
execute_process(COMMAND ${TOOL} ${WORK_DIR}/sound.txt ${WORK_DIR}/test_sound ${WORK_DIR}/test_sound.txt
                RESULT_VARIABLE result)
file(READ ${WORK_DIR}/test_sound/names/test_names.h test_names)
string(FIND "${test_names}" "namespace obj {\n\ninline constexpr int Probe = 4; // placed first\n" probe)
string(FIND "${test_names}" "namespace rm {\n\ninline constexpr int TestRoom = 1;\n" room)
if(NOT result EQUAL 0 OR probe EQUAL -1 OR room EQUAL -1)
  message(FATAL_ERROR "a sound test list: result ${result}\n${test_names}")
endif()
