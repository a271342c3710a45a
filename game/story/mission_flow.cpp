// The road of one mission: the offer's click and the start (hub snapshot, progress file, the
// mission's entry in the list, the room), the leave once the main objectives are done (the
// results room, or the room that follows for the levels without results), and which gadgets draw
// on the gadget charge.
//   mission_offer_select    only a visible offer with the mouse strictly inside its Accept box
//                           (342-345); the click latch is not looked at
//   mission_start           the offer's or row's entry 1148 gets room, name and objective after
//                           the snapshot and the progress file are written
//   mission_complete_leave  room 88 keeps its time in 1253; rooms 88, 150 and a try-out go to
//                           MenuController 284, every other level to the results room 104
#include <cmath>

#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {
namespace {

// The fading transition of every mission room change.
constexpr int32_t kFadeTransition = 21;
constexpr int32_t kNormalView = 0;
constexpr char16_t kCompleteAchievement[] = u"Complete";
constexpr char16_t kFreeAchievement[] = u"Free";
// The gadgets that draw on the gadget charge: owned when above 0.
constexpr int32_t kChargeGadgets[] = {glb::zevizovore_owned, glb::zozezazedez_owned, glb::dezedavi_owned};

int32_t currentRoom()
{
    return gml::BuiltinGlobals::room.to_int();
}

} // namespace

void mission_offer_select(Self self, const Value& objective)
{
    if (!equals(self[game::builtin::visible], 1) ||
        !frontend::mouseStrictlyIn(self.real(var::accept_left), self.real(var::accept_top),
                                   self.real(var::accept_right), self.real(var::accept_bottom)))
        return;
    self[var::objective_kept] = objective;
    global(glb::mission_pay) = self[var::offer_pay];
    global(glb::mission_list_current) = global(glb::mission_list_count);
    mission_start(self, self[var::mission_room].value(), self[var::mission_name].value(),
                  self[var::objective_kept].value());
}

void mission_start(Self self, const Value& room, const Value& name, const Value& objective)
{
    self[var::mission_room] = room;
    self[var::mission_name] = name;
    self[var::mission_objective] = objective;
    missions_snapshot_save(self);
    progress_save(self);
    gml::sound_play(game::sound(snd::MenuClick));
    gml::BuiltinGlobals::transition_kind.assign_int(kFadeTransition);
    const int32_t entry = global(glb::mission_list_current).integer();
    if (listEntryWritable(entry, "mission_start")) {
        global(glb::mission_list_room)[uint32_t(entry)] = self[var::mission_room];
        global(glb::mission_list_name)[uint32_t(entry)] = self[var::mission_name];
        global(glb::mission_list_objective)[uint32_t(entry)] = self[var::mission_objective];
    }
    setEach(obj::MenuController, var::results_to_record, 1);
    game::entries().room_goto_scaled(self[var::mission_room].value());
}

void mission_complete_leave(Self self)
{
    const int32_t room = currentRoom();
    if (room == rm::Intro)
        global(glb::intro_seconds) = std::floor(first(obj::MissionResults).real(var::mission_seconds)) + 1;
    global(glb::main_objectives_complete) = 0;
    if (room != rm::Hub)
        gml::sound_play(game::sound(snd::MissionStart));
    gml::BuiltinGlobals::transition_kind.assign_int(kFadeTransition);
    global(glb::global1406) = u"";
    setEach(obj::MenuController, var::view_mode, kNormalView);
    if (room == rm::IntroPart2 || room == rm::Intro || equals(global(glb::returned_from_trial), 1)) {
        game::entries().room_goto_scaled(first(obj::MenuController)[var::next_room].value());
    } else {
        if (room == rm::ActThree2)
            game::achievement_award(self, text(kCompleteAchievement));
        if (room == rm::ActThree1 && equals(global(glb::act_three_choice), 0))
            game::achievement_award(self, text(kFreeAchievement));
        game::entries().room_goto_scaled(game::room(rm::Results));
    }
    manual_save_delete(self);
    stat_log_level_complete(self);
}

bool gadget_charge_user_owned()
{
    for (int32_t gadget : kChargeGadgets) {
        if (global(gadget).real() > 0)
            return true;
    }
    return false;
}

} // namespace story
