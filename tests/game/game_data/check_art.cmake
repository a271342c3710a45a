# The game's placeholder art tells apart what the game tells apart (art_states.txt): no two device
# kinds show the same colour and letter in the Dedazirav view, each set of pictures that stand
# for distinct states (or things shown side by side) differs in its pixels, a guard's aim shows
# the muzzle flash in its shot's frame, the pictures of people are drawn as people (a
# head), not as a device's framed box, those of passages (stairwells) as a doorway the room
# shows through, not as a solid tile, a shade (an unlit area) as a see-through dimming, not as
# a wall that hides who stands in it, a mouse cursor as a crosshair ring, and a picture that
# serves several kinds by showing nothing draws nothing, and a floor shows its own shape in the
# Dedazirav view; each door stands open with its middle see-through and shut with it drawn whole
# in every frame (an object named in place of a picture is checked in the picture its record
# gives it), a door's frame leaves its middle undrawn for the door standing in it, a place the
# Player stands in lets the room show through its middle, a figure placed on a floor's line has
# its origin on the line under its lowest drawn row, a body lies on its last frame, on its box's
# bottom row, and an icon drawn centred on a point has its origin at its middle. The data kit
# answers it (`vellmark-data art`, tools/data_kit/art_check.h), reading the pictures as it draws
# them. Then the contact sheet of the whole set.
# -DPARTS=<the data set's _parts folder> -DTABLES=<data/game/tables> -DTABLE=<art_states.txt>
# -DDATA_TOOL=<vellmark-data> -DFONT=<a font description> -DWORK_DIR=<scratch>

# The set's records as the build takes them: data/game's own tables first (the rooms' apart), then
# the merged ones, PARTS/records.txt, which the tool reads after those given; the first record of
# a thing wins.
file(GLOB record_tables ${TABLES}/*.txt)
list(FILTER record_tables EXCLUDE REGEX "/room_[^/]*$")
execute_process(COMMAND ${DATA_TOOL} art ${TABLE} ${PARTS} ${record_tables}
                RESULT_VARIABLE code OUTPUT_VARIABLE faults ERROR_VARIABLE errors)
if(faults)
  string(STRIP "${faults}" faults)
  string(REPLACE "\n" "\n  " faults "${faults}")
  message(FATAL_ERROR "The art does not tell apart:\n  ${faults}\n${errors}")
elseif(NOT code EQUAL 0)
  message(FATAL_ERROR "The art check could not read its data (${code}): ${errors}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${DATA_TOOL} sheet ${FONT} ${PARTS}/images ${WORK_DIR}/sheet.png
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0 OR NOT EXISTS ${WORK_DIR}/sheet.png)
  message(FATAL_ERROR "The contact sheet failed (${code}): ${out}")
endif()
file(READ ${WORK_DIR}/sheet.png head LIMIT 24 HEX)
string(SUBSTRING "${head}" 32 8 width)
if(NOT width STREQUAL "00000640")
  message(FATAL_ERROR "The contact sheet is not 1600 pixels wide: ${head}")
endif()
