// The resolution chooser, the between-mission hub and the mission results room: each puts the
// run's controllers into the state its room needs (the open menu page, the player shown or hidden
// and held, the music), and the hub saves the progress.
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/story/story_vars.h"
#include "game/tables/globals.h"
#include "game/tables/objects.h"
#include "game/tables/rooms.h"
#include "game/tables/sounds.h"
#include "gml/instance_record.h"

namespace story {
namespace {

constexpr char16_t kResolutionPage[] = u"Resolution";
constexpr char16_t kRestartSnapshot[] = u"Savegames\\RestartGame.vmk";

// Room 162: the options menu on its resolution page; windowed after a reset of the display.
void resolutionChooserCode(Self self, Self other)
{
    game_pause(self, other);
    objectVar(obj::MenuController, var::menu_page).assign_string(kResolutionPage);
    if (equals(objectVar(obj::MenuController, var::display_reset), 1)) {
        global(glb::full_screen).assign_int(1);
        objectVar(obj::MenuController, var::display_reset).assign_int(0);
    }
}

// The hub and the results room show the message box and hide and hold the player.
void showFrontRoom(bool saveProgress)
{
    objectVar(obj::MessageBox, gml::builtin::visible).assign_int(1);
    global(glb::player_can_act).assign_int(0);
    if (!saveProgress)
        return;
    progress_save();
    global(glb::mission_pay).assign_int(0);
    music_set_track(snd::constant::TrackShop);
}

void hidePlayer()
{
    for (int held : {gml::builtin::visible, gml::builtin::gravity, gml::builtin::vspeed})
        objectVar(obj::Player, held).assign_int(0);
    objectVar(obj::MenuController, var::menu_room).assign_int(1);
}

// Room 39. After a display-mode change the pause menu opens again, once per menu controller of
// the room as it was: the menu deactivates instances as it opens. Before the first mission is
// entered, each arrival keeps a snapshot to restart from.
void hubCode(Self self, Self)
{
    showFrontRoom(true);
    hidePlayer();
    if (equals(objectVar(obj::MenuController, var::display_reapply), 1)) {
        objectVar(obj::MenuController, var::display_reapply).assign_int(0);
        for (int32_t id : instanceIdsOf(obj::MenuController)) {
            if (gml::GMLObjectInstance* menu = gml::findLiveInstance(id))
                game_pause(menu, self);
        }
    }
    if (equals(global(glb::level_state_act_one_1), 0))
        game_state_save(kRestartSnapshot);
}

// Room 104.
void resultsCode(Self, Self)
{
    showFrontRoom(false);
    hidePlayer();
}

} // namespace

const RoomCode kFrontRoomCodes[] = {
    {rm::Boot, BootRoomCode},
    {rm::ResolutionChooser, resolutionChooserCode},
    {rm::Hub, hubCode},
    {rm::Results, resultsCode},
};
const std::span<const RoomCode> kFrontRoomCodeList = kFrontRoomCodes;

} // namespace story
