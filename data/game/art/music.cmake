# The music: each track data/game/music.txt names, a generated Ogg loop of its length and its own
# low pitch in OUT/Music (whole seconds of whole hertz: the loop joins without a click), or
# data/game/music/<name> where that file exists.
include(${CMAKE_CURRENT_LIST_DIR}/shapes.cmake)
set(kMusicBaseHertz 110)
file(STRINGS ${GAME}/music.txt tracks REGEX "^[^#]")
foreach(track IN LISTS tracks)
  string(REGEX REPLACE " +" ";" track "${track}")
  list(GET track 0 seconds)
  list(GET track 1 name)
  if(EXISTS ${GAME}/music/${name})
    configure_file(${GAME}/music/${name} ${OUT}/Music/${name} COPYONLY)
  else()
    get_filename_component(stem ${name} NAME_WE)
    pitch(${stem} ${kMusicBaseHertz} hertz)
    run_data_kit_once(${DATA_TOOL} "tone;${seconds};${OUT}/Music/${stem}.tone.ogg;${hertz}")
    file(RENAME ${OUT}/Music/${stem}.tone.ogg ${OUT}/Music/${name})
  endif()
endforeach()
