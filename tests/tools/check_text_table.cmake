# cmake -DTOOL=<vellmark-texts> -DWORK_DIR=<folder> -DGAME_TEXTS=<data/story/content/texts.txt>
#       -P check_text_table.cmake
# Each forged text table must stop vellmark-texts with a line naming the fault and write nothing;
# a sound one comes through with its keys numbered in order and its texts as they stand. The
# game's own table keeps the forms its texts take.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(expect_fault case table message)
  file(WRITE ${WORK_DIR}/${case}.txt "${table}")
  execute_process(COMMAND ${TOOL} ${WORK_DIR}/${case}.txt ${WORK_DIR}/${case}
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  string(FIND "${error}" "${WORK_DIR}/${case}.txt:${message}" at)
  if(result EQUAL 0 OR at EQUAL -1 OR EXISTS ${WORK_DIR}/${case})
    message(FATAL_ERROR "${case}: expected a failure with \"${message}\" and no files, got ${result}: ${error}")
  endif()
endfunction()

expect_fault(key_twice "A x\nB y\nA z\n" "3: A: key already used on line 1")
expect_fault(key_no_identifier "2A x\n" "1: '2A' cannot be a key")
expect_fault(key_without_text "A   \n" "1: A: no text")

file(WRITE ${WORK_DIR}/sound.txt "# a comment\nFirst   one#two \\# \"three\"\r\n\nSecond x\n")
execute_process(COMMAND ${TOOL} ${WORK_DIR}/sound.txt ${WORK_DIR}/sound RESULT_VARIABLE result)
file(READ ${WORK_DIR}/sound/game/tables/texts/story_texts.h keys)
file(READ ${WORK_DIR}/sound/game/tables/texts/story_texts.cpp kept)
string(FIND "${keys}" "inline constexpr int32_t Second = 1;" second)
string(FIND "${kept}" "u\"one#two \\\\# \\\"three\\\"\",\n    u\"x\"," literal)
if(NOT result EQUAL 0 OR second EQUAL -1 OR literal EQUAL -1)
  message(FATAL_ERROR "a sound text table: result ${result}\n${keys}\n${kept}")
endif()

# The game's texts: e-mails "From: ...#To: ...##Subject: ...##..." (one may break the line once
# before its subject), captions "name#title", conversation scripts "<name>.vmc".
file(STRINGS ${GAME_TEXTS} lines REGEX "^[A-Za-z]")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([A-Za-z0-9_]+)[ \t]+(.*)$" found "${line}")
  set(key ${CMAKE_MATCH_1})
  set(text "${CMAKE_MATCH_2}")
  if(key MATCHES "Email$" AND NOT text MATCHES "^From: [^#]+#To: [^#]+#?#Subject: [^#]+##.")
    message(FATAL_ERROR "the e-mail ${key} is not in the e-mail's form: ${text}")
  elseif(key MATCHES "Caption$" AND NOT text MATCHES "^[^#]+#[^#]+$")
    message(FATAL_ERROR "the caption ${key} is not \"name#title\": ${text}")
  elseif(key MATCHES "Script$" AND NOT text MATCHES "^[A-Za-z0-9]+\\.vmc$")
    message(FATAL_ERROR "the script name ${key} does not end \".vmc\": ${text}")
  endif()
endforeach()
