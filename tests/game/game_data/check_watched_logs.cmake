# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game folder> -DLOGS=<data/game/scenario/watch>
#       -DWORK_DIR=<empty folder to use> [-DEXPECT=breach] -P check_watched_logs.cmake
# Plays each input log LOGS/logs.txt names whole with -input= under the watch (-watch=1), in a fresh
# copy of the game's data with the log's start folder's Savegames/ and Settings/ beside it (its
# folder under WORK_DIR keeps what the run left). Each must end with 0 and no "Watch:" line: no
# character stayed in or passed through a solid or left the room. With EXPECT=breach each must end
# with the watch's exit code 4 and its "Watch:" lines instead, which are printed (the logs as the
# rules stood before their mends).
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})
set(RESOLUTION 1280x720)
set(expected 0)
if(EXPECT STREQUAL "breach")
  set(expected 4)
endif()

file(STRINGS ${LOGS}/logs.txt lines REGEX "^[^#]")
set(failures "")
foreach(line IN LISTS lines)
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 log)
  list(GET fields 1 start)
  string(REGEX REPLACE "\\.log$" "" name ${log})
  set(folder ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  file(GLOB game_files ${GAME_DATA}/Vellmark.wad ${GAME_DATA}/*.wav ${GAME_DATA}/Music ${GAME_DATA}/Scripts
       ${GAME_DATA}/Steam)
  file(COPY ${game_files} ${LOGS}/../${start}/Savegames ${LOGS}/../${start}/Settings ${LOGS}/${log}
       DESTINATION ${folder})
  execute_process(COMMAND ${PROGRAM} -resolution=${RESOLUTION} -msaa=0 -draw=read -watch=1 -input=${log}
                  WORKING_DIRECTORY ${folder} TIMEOUT 600
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(STRINGS ${folder}/debug.log watched REGEX "^Watch: ")
  list(JOIN watched "\n" watched)
  if(NOT result EQUAL expected OR (expected EQUAL 0 AND NOT watched STREQUAL "") OR
     (expected EQUAL 4 AND watched STREQUAL ""))
    string(APPEND failures "${log}: exit code ${result}, expected ${expected}; the watch:\n${watched}\n")
  elseif(watched)
    message("${log}:\n${watched}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
