# cmake -DSAVES=<data/game/scenario/missions> -P check_road_shop.cmake
# The gadgets the road buys in the hub's shop, read from its hub saves in the road's order: each is
# not owned in any save before the one left by the run that bought it, owned in that one and every
# later one, and paid for there (that save's cash is the one before's plus the mission's pay less
# the gadget's price). A gadget handed over by a level instead of bought, or bought a mission late,
# fails it: mission 3's offer requires the Dedazirav, act two's first the Darodire.
set(road hub_after_intro hub_after_mission1 hub_after_mission2 hub_after_mission3 hub_after_mission4
    hub_after_mission5 hub_after_mission6 hub_after_mission7 hub_after_room65 hub_after_room67
    hub_before_room158 hub_before_room63 hub_before_room84 hub_before_room61 hub_before_room60
    hub_after_ending)
# <gadget>:<its ownership line after the mission list>:<price>:<the save its buyer left>:<that mission's pay>
set(bought Dedazirav:37:80:hub_after_mission3:30 Darodire:38:130:hub_after_mission6:300)
# The progress file's lines: three of the build and the display, 24 level states, the mission list's
# current entry and its count, five lines per entry; the cash is the 28th line after the list.
set(cash_line 28)

function(progress_line save offset result)
  file(STRINGS ${SAVES}/${save}/Savegames/Progress.vmk lines)
  list(GET lines 28 count)
  if(NOT count MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${save}: the mission list's count \"${count}\" is not a number")
  endif()
  math(EXPR index "28 + 5 * ${count} + ${offset}")
  list(GET lines ${index} value)
  string(STRIP "${value}" value)
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

foreach(entry IN LISTS bought)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 gadget)
  list(GET entry 1 line)
  list(GET entry 2 price)
  list(GET entry 3 buyer)
  list(GET entry 4 pay)
  list(FIND road ${buyer} bought_at)
  set(before "")
  set(index 0)
  foreach(save IN LISTS road)
    progress_line(${save} ${line} owned)
    if(index LESS bought_at)
      set(wanted 0)
    else()
      set(wanted 1)
    endif()
    if(NOT owned STREQUAL wanted)
      message(FATAL_ERROR "${save}: the ${gadget} owned is ${owned}, not ${wanted} (bought in the shop "
                          "before the mission that left ${buyer})")
    endif()
    if(index EQUAL bought_at)
      progress_line(${before} ${cash_line} cash_before)
      progress_line(${save} ${cash_line} cash)
      math(EXPR expected "${cash_before} + ${pay} - ${price}")
      if(NOT cash EQUAL expected)
        message(FATAL_ERROR "${save}: cash ${cash}, not ${expected} (${cash_before} in ${before}, the "
                            "mission's ${pay} paid and the ${gadget}'s ${price} spent)")
      endif()
    endif()
    set(before ${save})
    math(EXPR index "${index} + 1")
  endforeach()
  message(STATUS "${gadget}: bought with ${price} of the cash before the mission that left ${buyer}")
endforeach()
