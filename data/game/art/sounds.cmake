# The sound effects: each sound of the records as a short generated tone beside the archive, or
# data/game/sounds/<name>.wav where that file exists. Reads `sounds`.
set(kSoundSeconds 0.25)
foreach(entry IN LISTS sounds)
  string(REGEX MATCH "^[0-9]+:([A-Za-z0-9_]+):" found "${entry}")
  set(name ${CMAKE_MATCH_1})
  if(EXISTS ${GAME}/sounds/${name}.wav)
    configure_file(${GAME}/sounds/${name}.wav ${OUT}/${name}.wav COPYONLY)
  else()
    run_data_kit(${DATA_TOOL} "tone;${kSoundSeconds};${OUT}/${name}.wav")
  endif()
endforeach()
