# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game folder> -DHUB=<hub save folder>
#       -DWORK_DIR=<empty folder to use> -P check_start_pipes.cmake
# A pipe (FIFO) at each file a start reads: its open waited for a writer for ever, with the
# folder's lock held (every later start: "Another Vellmark is running"). Each is refused at once in
# a line and the start goes on into the game's rooms; a run still waiting is stopped by the time
# limit. Three starts share the files between them: one that finds none of the player's files it
# can read (its progress and display choice are pipes: the first start's pages), one from a hub
# save, which reads the settings and the hub's music, and one that resumes the latest autosave, as
# a start with a display choice and no progress file does. A fourth start, with its display choice,
# finds a folder at the progress file, at the latest autosave (so it looks for it to resume) and at
# the first start's other files (each read as no file, with nothing said), and a
# sound of 1,900 MiB (sparse: it costs the disk nothing), which was read whole before its content
# was refused: each is refused in its line, each folder is kept (moved aside where the start
# writes), and the start goes on.
include(${CMAKE_CURRENT_LIST_DIR}/game_data/game_log.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_vellmark.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
set(RUN_TIMEOUT 120)
set(pipes_first Savegames/Progress.vmk Settings/Resolution.txt Settings/Music.vmk StatLog.vml snd_menu_click.wav
                Steam/stats.txt Steam/achievements.txt Steam/workshop/subscriptions.txt)
set(pipes_hub Savegames/Settings.vmk Music/Shop.vmks)
set(pipes_resume Savegames/Latest.vmk)
set(removed_resume Savegames/Progress.vmk)
set(folders_folders Savegames/Progress.vmk Savegames/Latest.vmk Settings/Music.vmk StatLog.vml Steam/stats.txt
                    Steam/achievements.txt Steam/workshop/subscriptions.txt)
set(large_folders snd_menu_click.wav)
file(WRITE ${WORK_DIR}/../start_pipes.txt "Frames(400)\nQuit()\n")
foreach(start first hub resume folders)
  copy_game_data(${HUB}/Savegames ${HUB}/Settings)
  foreach(file IN LISTS removed_${start})
    file(REMOVE ${WORK_DIR}/${file})
  endforeach()
  foreach(pipe IN LISTS pipes_${start})
    get_filename_component(folder ${WORK_DIR}/${pipe} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(REMOVE ${WORK_DIR}/${pipe})
    execute_process(COMMAND mkfifo ${WORK_DIR}/${pipe} RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "no pipe could be made at ${pipe}")
    endif()
  endforeach()
  foreach(folder IN LISTS folders_${start})
    file(REMOVE ${WORK_DIR}/${folder})
    file(MAKE_DIRECTORY ${WORK_DIR}/${folder})
    file(WRITE ${WORK_DIR}/${folder}/kept.txt "the player's\n")
  endforeach()
  foreach(large IN LISTS large_${start})
    execute_process(COMMAND truncate -s 1900M ${WORK_DIR}/${large} RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "no sparse file could be made at ${large}")
    endif()
  endforeach()
  file(COPY ${WORK_DIR}/../start_pipes.txt DESTINATION ${WORK_DIR})
  run_vellmark(${start} 0 -script=start_pipes.txt)
  file(READ ${WORK_DIR}/debug.log log)
  foreach(pipe IN LISTS pipes_${start} folders_${start})
    get_filename_component(name ${pipe} NAME)
    if(NOT log MATCHES "${name} is not a file \\(a pipe, a device or a folder in the way\\): not opened\n")
      message(FATAL_ERROR "${start} start: the ${pipe} in the way was not refused with its line; the log:\n${log}")
    endif()
  endforeach()
  # A folder where the start wrote is moved aside, whole.
  foreach(folder IN LISTS folders_${start})
    if(NOT EXISTS ${WORK_DIR}/${folder}/kept.txt AND NOT EXISTS ${WORK_DIR}/${folder}.aside/kept.txt)
      message(FATAL_ERROR "${start} start: the player's folder at ${folder} was not kept")
    endif()
  endforeach()
  foreach(large IN LISTS large_${start})
    if(NOT log MATCHES "${large} is larger than any sound \\(1992294400 bytes, at most 67108864\\): not read\n")
      message(FATAL_ERROR "${start} start: the 1,900 MiB ${large} was not refused by its size; the log:\n${log}")
    endif()
    file(REMOVE ${WORK_DIR}/${large})
  endforeach()
  if(NOT log MATCHES "Loaded Room [0-9]+")
    message(FATAL_ERROR "${start} start: it did not go on into a room; the log:\n${log}")
  endif()
endforeach()
