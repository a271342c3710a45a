# cmake -DPROGRAM=<vellmark-bench> -DDEMO_DIR=<the build's demo data> -DWORK_DIR=<folder to use>
#       -P check_bench.cmake
# Runs the benchmark on a small load (5 frames, 50 sprites, 30 instances, one start of each kind)
# and checks that it ends with 0 and prints every figure's line, with the shell's picture equal
# to SDL's renderer's. The figures themselves are not checked: they are the benchmark's, not a
# test's.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${PROGRAM} --frames=5 --warm-up=2 --sprites=50 --small-sprites= --instances=30 --starts=1
                        --work=${WORK_DIR} --demo=${DEMO_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 290)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "vellmark-bench ended with ${result}:\n${output}")
endif()
foreach(line "\n +50 +64x64 +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9]+ +[0-9]+ +[0-9.]+ +- +[0-9]+/[0-9]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+  equal\n"
             "per frame [0-9]+ ns = drawing [0-9]+ \\+ update [0-9]+ \\+ composition [0-9]+ \\(medians of each part\\); goal < 1 ms"
             "per instance [0-9]+ ns" "waits on a full command ring" "peak resident memory [0-9.]+ MiB"
             "to \"Initialization Done!\" in debug.log +[0-9.]+ ms, goal < [0-9]+ ms, peak [0-9.]+ MiB\n"
             "to the exit of a run quitting after its first frame +[0-9.]+ ms, peak [0-9.]+ MiB\n"
             "to the first \"Loaded Room\" \\(splash frames unpaced\\) +[0-9.]+ ms, peak [0-9.]+ MiB\n"
             "machine: [0-9]+ cores, GL_RENDERER [^\n]+, LP_NUM_THREADS")
  if(NOT output MATCHES "${line}")
    message(FATAL_ERROR "no line matching \"${line}\" in:\n${output}")
  endif()
endforeach()
