# cmake -DPROGRAM=<vellmark> -DDEMO_DIR=<the build's demo data> -DWORK_DIR=<empty folder to use>
#       -P check_command_line.cmake
# The program as a user meets it from the command line: help, refused options, files it cannot
# use, script lines it cannot run and a folder without its data each end with their exit code
# and one line that says why, first on the error stream; and debug.log keeps the previous run.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS}) # the program's own sanitizer settings must hold on their own

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/data ${WORK_DIR}/empty)
# The whole demo folder but its images: a sound or track missing is a warning of its own on the
# error stream, which would stand before the line a case expects first.
file(GLOB demo_files ${DEMO_DIR}/Vellmark.wad ${DEMO_DIR}/*.wav ${DEMO_DIR}/Music)
file(COPY ${demo_files} DESTINATION ${WORK_DIR}/data)
set(DATA ${WORK_DIR}/data)

# Runs the program in folder with the arguments; its exit code, output and error stream.
function(run folder)
  execute_process(COMMAND ${PROGRAM} ${ARGN} WORKING_DIRECTORY ${folder} TIMEOUT 300
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  set(RESULT "${result}" PARENT_SCOPE)
  set(OUTPUT "${output}" PARENT_SCOPE)
  set(ERRORS "${errors}" PARENT_SCOPE)
endfunction()

# Help: the usage with every option on the output stream, nothing else, and debug.log untouched.
file(WRITE ${DATA}/debug.log "the last run's log\n")
foreach(option -? -h --help /help)
  run(${DATA} -resolution=480p ${option})
  if(NOT RESULT EQUAL 0 OR NOT ERRORS STREQUAL "")
    message(FATAL_ERROR "${option}: exit code ${RESULT}, error stream:\n${ERRORS}")
  endif()
  foreach(named "Usage: vellmark [option]..." -resolution= -msaa= -vsync= -timestep= -script= -log= -input=
                -host= -watch= --help "Exit codes:")
    string(FIND "${OUTPUT}" "${named}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${option}: the usage does not name ${named}:\n${OUTPUT}")
    endif()
  endforeach()
endforeach()
file(READ ${DATA}/debug.log kept)
if(NOT kept STREQUAL "the last run's log\n" OR EXISTS ${DATA}/debug.1.log)
  message(FATAL_ERROR "help touched the log: \"${kept}\"")
endif()

# Each case: folder~script text ("-": none)~exit code~the error stream's first line~arguments.
file(WRITE ${DATA}/frames.txt "Frames(1)\nQuit()\n")
set(unknown_options "the options are -script=FILE -log=FILE -input=FILE -timestep=SECONDS -resolution=480p|576p|720p|1080p|WxH -msaa=0|1|2|4|8|16 -vsync=0|1 -host=WINDOW -heapreport=STEPS -draw=all|read -watch=0|1 and --help")
set(cases
  "${DATA}~-~2~Option -msaa=-3 is not valid: use -msaa=0|1|2|4|8|16~-msaa=-3"
  "${DATA}~-~2~Option -timestep=-1 is not valid: use -timestep=SECONDS, from 0 to 1~-timestep=-1"
  "${DATA}~-~2~Option -resolution=4k is not valid: use -resolution=480p|576p|720p|1080p|WxH~-resolution=4k"
  "${DATA}~-~2~Option -vsync=2 is not valid: use -vsync=0|1~-vsync=2"
  "${DATA}~-~2~Option -host=x4294968589 is not valid: use -host=WINDOW, a number from 0 to 536870911~-host=x4294968589"
  "${DATA}~-~2~Unknown option -frames=9: ${unknown_options}~-frames=9"
  "${DATA}~-~1~-input=missing.log: the file cannot be read~-input=missing.log"
  "${DATA}~-~1~-script=missing.txt: the file cannot be read~-script=missing.txt"
  "${DATA}~-~1~-log=no/folder/input.log: the file cannot be written~-script=frames.txt -log=no/folder/input.log"
  "${DATA}~InputSource(missing.log)~1~Error opening : missing.log~-script=run.txt"
  "${DATA}~Frames(1)\nJump(high)\nQuit()~1~Unrecognised command Jump(high) on line 2 of the script~-script=run.txt"
  "${DATA}~# no frames\nFrames(-1)~1~Frames(-1) on line 2 of the script: the count must be 0 or more~-script=run.txt"
  "${DATA}~RenderFrame(no/folder/shot.bmp)\nQuit()~1~The screenshot no/folder/shot.bmp cannot be written: Access to the file was denied~-script=run.txt"
  "${WORK_DIR}/empty~-~1~Vellmark.wad not found in ${WORK_DIR}/empty: run the game from its data folder, or use scripts/play.sh~-vsync=0")
foreach(case IN LISTS cases)
  string(REPLACE "~" ";" fields "${case}")
  list(GET fields 0 folder)
  list(GET fields 1 script)
  list(GET fields 2 code)
  list(GET fields 3 line)
  list(GET fields 4 arguments)
  separate_arguments(arguments)
  if(NOT script STREQUAL "-")
    string(REPLACE "\\n" "\n" script "${script}")
    file(WRITE ${folder}/run.txt "${script}\n")
  endif()
  run(${folder} -resolution=480p -msaa=0 ${arguments})
  string(REGEX MATCH "^[^\n]*" first "${ERRORS}")
  if(NOT RESULT EQUAL code OR NOT first STREQUAL line)
    message(FATAL_ERROR "${arguments} (${script}): exit code ${RESULT}, expected ${code}; first error line\n"
                        "  ${first}\nexpected\n  ${line}\nerror stream:\n${ERRORS}")
  endif()
endforeach()
# A display that cannot be opened.
set(ENV{SDL_VIDEODRIVER} no_such_driver)
run(${DATA} -resolution=480p -msaa=0 -script=frames.txt)
set(ENV{SDL_VIDEODRIVER} offscreen)
if(NOT RESULT EQUAL 1 OR NOT ERRORS MATCHES "^The display cannot be opened: [^\n]+\n$")
  message(FATAL_ERROR "without a display: exit code ${RESULT}, error stream:\n${ERRORS}")
endif()

file(GLOB written ${WORK_DIR}/empty/*)
if(written)
  message(FATAL_ERROR "a run without its data wrote ${written}")
endif()

# An archive cut short (a copy that stopped halfway): one line naming it, on the error stream
# alone, and nothing written.
file(MAKE_DIRECTORY ${WORK_DIR}/cut)
file(SIZE ${DATA}/Vellmark.wad whole)
math(EXPR half "${whole} / 2")
execute_process(COMMAND head -c ${half} ${DATA}/Vellmark.wad OUTPUT_FILE ${WORK_DIR}/cut/Vellmark.wad)
file(COPY ${DATA}/frames.txt DESTINATION ${WORK_DIR}/cut)
run(${WORK_DIR}/cut -resolution=480p -msaa=0 -script=frames.txt)
if(NOT RESULT EQUAL 1 OR NOT OUTPUT STREQUAL ""
   OR NOT ERRORS MATCHES "^Vellmark.wad in [^\n]*/cut is cut short: it holds ${half} bytes, its entries reach to byte [0-9]+\n$")
  message(FATAL_ERROR "a cut archive: exit code ${RESULT}, output:\n${OUTPUT}\nerror stream:\n${ERRORS}")
endif()
file(GLOB written ${WORK_DIR}/cut/*)
list(SORT written)
if(NOT written STREQUAL "${WORK_DIR}/cut/Vellmark.wad;${WORK_DIR}/cut/frames.txt")
  message(FATAL_ERROR "a run with a cut archive wrote ${written}")
endif()

# A run killed outright, then another: the first run's log, to its last line, is debug.1.log.
file(WRITE ${DATA}/long.txt "Frames(100000)\n")
execute_process(COMMAND bash -c "'${PROGRAM}' -resolution=480p -msaa=0 -script=long.txt >/dev/null 2>&1 & pid=$!
                                 until grep -q '^Initializing GML Simulation' debug.log 2>/dev/null; do sleep 0.2; done
                                 kill -KILL $pid; wait $pid"
                WORKING_DIRECTORY ${DATA} TIMEOUT 300)
file(STRINGS ${DATA}/debug.log killed)
list(GET killed -1 last)
run(${DATA} -resolution=480p -msaa=0 -script=frames.txt)
file(STRINGS ${DATA}/debug.1.log kept)
list(GET kept -1 keptLast)
if(NOT RESULT EQUAL 0 OR NOT keptLast STREQUAL last)
  message(FATAL_ERROR "exit code ${RESULT}; debug.1.log ends with \"${keptLast}\", the killed run's log with \"${last}\"")
endif()
