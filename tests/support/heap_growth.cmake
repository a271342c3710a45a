# expect_heap_growth_below(<name> <log text> <from text> <limit KiB>): the game's log, run with
# -heapreport=60, reports the heap it holds every 60 frame steps ("Heap in use at step N: K KiB",
# the allocator's own count, which no freed block and no page the heap keeps is in). Of the reports
# after <from text>, the last must not pass the largest of the first half by more than the limit:
# what a room sets up as it starts (a step up once) is in that half, a leak goes on growing past it.
# Fails with the reports when fewer than two follow <from text>.
function(expect_heap_growth_below name log from limit)
  string(FIND "${log}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the log has no \"${from}\"")
  endif()
  string(SUBSTRING "${log}" ${at} -1 after)
  string(REGEX MATCHALL "Heap in use at step [0-9]+: [0-9]+ KiB" reports "${after}")
  list(LENGTH reports count)
  if(count LESS 2)
    message(FATAL_ERROR "${name}: ${count} heap reports after \"${from}\": ${reports}")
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
