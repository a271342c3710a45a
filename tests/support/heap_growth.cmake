# expect_heap_growth_below(<name> <log text> <from text> <limit KiB>): the game's log, run with
# -heapreport=60, reports the heap it holds every 60 frame steps ("Heap in use at step N: K KiB",
# the allocator's own count, which no freed block and no page the heap keeps is in). Of the reports
# after <from text>, the last must not pass the largest of the first half by more than the limit:
# what a room sets up as it starts (a step up once) is in that half, a leak goes on growing past it.
# Only the reports taken under the drawing that <from text> found count: a run that draws only the
# frames it reads (-draw=read) says where that changes ("Frame pictures drawn from step N"), and a
# drawn frame holds the driver's memory for its picture, which is no growth of the game's (a soak
# draws its log's last 60 frames). Fails with the reports when fewer than two are left.
function(heap_reports_under_one_drawing log from reports_variable)
  string(FIND "${log}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the log has no \"${from}\"")
  endif()
  string(SUBSTRING "${log}" ${at} -1 after)
  string(REGEX MATCH "Frame pictures (not )?drawn from step [0-9]+" change "${after}")
  if(change)
    string(FIND "${after}" "${change}" end)
    string(SUBSTRING "${after}" 0 ${end} after)
  endif()
  string(REGEX MATCHALL "Heap in use at step [0-9]+: [0-9]+ KiB" reports "${after}")
  set(${reports_variable} "${reports}" PARENT_SCOPE)
endfunction()

function(expect_heap_growth_below name log from limit)
  heap_reports_under_one_drawing("${log}" "${from}" reports)
  list(LENGTH reports count)
  if(count LESS 2)
    message(FATAL_ERROR "${name}: ${count} heap reports under one drawing after \"${from}\": ${reports}")
  endif()
  list(TRANSFORM reports REPLACE ".*: ([0-9]+) KiB" "\\1" OUTPUT_VARIABLE kib)
  math(EXPR half "${count} / 2")
  list(SUBLIST kib 0 ${half} first_half)
  set(largest 0)
  foreach(value IN LISTS first_half)
    if(value GREATER largest)
      set(largest ${value})
    endif()
  endforeach()
  list(GET kib -1 last)
  math(EXPR growth "${last} - ${largest}")
  if(growth GREATER limit)
    string(REPLACE ";" "\n" reports "${reports}")
    message(FATAL_ERROR "${name}: the heap grew by ${growth} KiB past its first half (more than ${limit}):\n${reports}")
  endif()
  message(STATUS "${name}: the heap grew by ${growth} KiB past its first half (${count} reports)")
endfunction()
