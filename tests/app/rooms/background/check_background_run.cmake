# cmake -DPROGRAM=<vellmark> -DDATA_TOOL=<vellmark-data> -DEFFECTS=<folder of compiled effects>
#       -DSOURCE_DIR=<this folder> -DWORK_DIR=<empty folder to use> -P check_background_run.cmake
# The scrolling background end to end: the data of background_source.txt, the game headless past
# the splash into room 20, a screenshot, three frames, another. The background is visible from
# the room's start, so the first already shows the stripes; four frames at 2 pixels a frame later
# the second shows them 8 pixels further right, all over the view.
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/data_kit_steps.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/data/GL/Shaders)
file(GLOB effects ${EFFECTS}/*.vudad)
file(COPY ${effects} DESTINATION ${WORK_DIR}/data/GL/Shaders)
run_data_kit(${DATA_TOOL} "build;${SOURCE_DIR}/background_source.txt;${WORK_DIR}/data/GL"
                          "atlas;Stripes;${WORK_DIR}/data;${SOURCE_DIR}/bg_stripes.png"
                          "pack;${WORK_DIR}/data;${WORK_DIR}/Vellmark.wad")

# A scripted run's first game frame is its 360th, which enters the room.
file(WRITE ${WORK_DIR}/run.txt "Frames(360)\nRenderFrame(first.bmp,1)\nFrames(3)\nRenderFrame(second.bmp,1)\nQuit()\n")
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/run_vellmark.cmake)
run_vellmark(RUN 0 -script=run.txt)
file(READ ${WORK_DIR}/debug.log log)
string(FIND "${log}" "Loaded Room 20" entered)
if(entered EQUAL -1)
  message(FATAL_ERROR "room 20 was not entered:\n${log}")
endif()

# The stripes' shift in a 720 x 480 screenshot: the s for which every pixel of the view's rows
# (columns 0..639) is black where (column - s) mod 32 < 16 and white elsewhere; -1 for none.
function(stripe_shift file result)
  set(found -1)
  foreach(row 0 1 100 239 240 400 478 479)
    math(EXPR offset "54 + ${row} * 2160")
    file(READ ${WORK_DIR}/${file} line OFFSET ${offset} LIMIT 1920 HEX)
    string(REGEX MATCHALL "......" pixels "${line}")
    # The first black column after a white one, or 0, fixes the shift; the row is then checked.
    list(FIND pixels 000000 firstBlack)
    list(FIND pixels ffffff firstWhite)
    if(firstBlack EQUAL -1 OR firstWhite EQUAL -1)
      message(FATAL_ERROR "${file}: row ${row} is not black and white stripes")
    endif()
    if(firstBlack EQUAL 0)
      math(EXPR shift "(${firstWhite} + 16) % 32")
    else()
      set(shift ${firstBlack})
    endif()
    set(column 0)
    foreach(pixel IN LISTS pixels)
      math(EXPR phase "(${column} - ${shift} + 640) % 32")
      if(phase LESS 16)
        set(expected 000000)
      else()
        set(expected ffffff)
      endif()
      if(NOT pixel STREQUAL expected)
        message(FATAL_ERROR "${file}: row ${row} column ${column} is ${pixel}, expected ${expected} for stripes shifted ${shift}")
      endif()
      math(EXPR column "${column} + 1")
    endforeach()
    if(NOT found EQUAL -1 AND NOT found EQUAL shift)
      message(FATAL_ERROR "${file}: row ${row} is shifted ${shift}, the rows before ${found}")
    endif()
    set(found ${shift})
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

stripe_shift(first.bmp first)
stripe_shift(second.bmp second)
math(EXPR moved "(${second} - ${first} + 32) % 32")
if(NOT moved EQUAL 8)
  message(FATAL_ERROR "the stripes moved ${moved} pixels right between the screenshots (${first} to ${second}), expected 8")
endif()
