/*
 * Replaces five rows of the game's entry table: four functions append a line to one shared list,
 * the fifth answers from a shared flag. Installing resets both, so a test sets the flag
 * afterwards.
 */
#include "tests/game/devices/upward_recorder.h"

#include "game/tables/game.h"

namespace vtest {
namespace {

bool& chargeGadgetOwned()
{
    static bool owned = false;
    return owned;
}

void game_pause(game::Self, game::Self)
{
    upwardCalls().push_back("game_pause");
}

void bbox_outline_draw(const game::Value& instance, const game::Value& margin)
{
    // Both numbers are written as integers: instance 12 with margin 3 gives "bbox_outline_draw 12
    // 3".
    upwardCalls().push_back("bbox_outline_draw " + std::to_string(instance.to_int()) + " " +
                            std::to_string(margin.to_int()));
}

void player_equipment_to_globals(game::Self)
{
    upwardCalls().push_back("player_equipment_to_globals");
}

void mission_complete_leave(game::Self)
{
    upwardCalls().push_back("mission_complete_leave");
}

bool gadget_charge_user_owned()
{
    return chargeGadgetOwned();
}

} // namespace

void installUpwardRecorder()
{
    // Starting from a copy of the current table keeps the other rows as they were.
    game::Entries table = game::entries();
    table.game_pause = game_pause;
    table.bbox_outline_draw = bbox_outline_draw;
    table.player_equipment_to_globals = player_equipment_to_globals;
    table.mission_complete_leave = mission_complete_leave;
    table.gadget_charge_user_owned = gadget_charge_user_owned;
    game::installEntries(table);
    // The list and flag are statics that outlive a test, so leftovers are dropped here.
    upwardCalls().clear();
    chargeGadgetOwned() = false;
}

std::vector<std::string>& upwardCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void setChargeGadgetOwned(bool owned)
{
    chargeGadgetOwned() = owned;
}

} // namespace vtest
