# cmake [-DGROWN=1] -P check_heap_growth.cmake
# The soak's heap check on a log as a soak under -draw=read writes it: the room's reports taken while
# its pictures are not drawn, then the drawn tail, whose report holds the driver's memory for the
# pictures (1.5 MiB here). The check compares the room's reports under one drawing and finds them
# flat; a log that grows under that drawing (GROWN) still fails it, which the parent run checks.
include(${CMAKE_CURRENT_LIST_DIR}/heap_growth.cmake)
set(last 40960)
if(GROWN)
  set(last 43008)
endif()
set(log "Frame pictures not drawn from step 3\nLoaded Room 61\n")
foreach(step 360 420 480 540 600)
  string(APPEND log "Heap in use at step ${step}: 40960 KiB\n")
endforeach()
string(APPEND log "Heap in use at step 660: ${last} KiB\nFrame pictures drawn from step 700\n"
       "Heap in use at step 720: 42496 KiB\n")
expect_heap_growth_below("room 61" "${log}" "Loaded Room 61\n" 0)
if(GROWN)
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DGROWN=1 -P ${CMAKE_CURRENT_LIST_FILE}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 OR NOT output MATCHES "the heap grew by 2048 KiB past its first half")
  message(FATAL_ERROR "a heap grown under one drawing passed the check (${result}):\n${output}")
endif()
