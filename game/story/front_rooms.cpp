// The resolution chooser, the between-mission hub and the mission results room: each puts the
// run's controllers into the state its room needs (the open menu page, the player shown or hidden
// and held, the music), and the hub saves the progress.
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/instance_record.h"

namespace story {
namespace {

constexpr char16_t kResolutionPage[] = u"Resolution";
constexpr char16_t kRestartSnapshot[] = u"Savegames\\RestartGame.vmk";

// Room 162: the options menu on its resolution page; windowed after a reset of the display.
void resolution_chooser_code(Self self, Self other)
{
    game_pause(self, other);
    setEach(obj::MenuController, var::menu_page, kResolutionPage);
    if (equals(first(obj::MenuController)[var::display_reset], 1)) {
        global(glb::full_screen) = 1;
        setEach(obj::MenuController, var::display_reset, 0);
    }
}

// The hub and the results room show the message box and hide and hold the player.
void showMessageBox()
{
    setEach(obj::MessageBox, game::builtin::visible, 1);
    global(glb::player_can_act) = 0;
}

void hidePlayer()
{
    for (int32_t held : {game::builtin::visible, game::builtin::gravity, game::builtin::vspeed})
        setEach(obj::Player, held, 0);
    setEach(obj::MenuController, var::menu_room, 1);
}

// Room 39. After a display-mode change the pause menu opens again, once for each menu controller
// there was: the menu deactivates instances as it opens. Before the first mission is entered,
// each arrival keeps a snapshot to restart from.
void hub_code(Self self)
{
    showMessageBox();
    editor_play_end(self);
    if (editor_campaign_return(self))
        progress_save(self);
    global(glb::mission_pay) = 0;
    music_set_track(game::sound(snd::TrackShop));
    hidePlayer();
    if (equals(first(obj::MenuController)[var::display_reapply], 1)) {
        setEach(obj::MenuController, var::display_reapply, 0);
        for (int32_t id : instanceIdsOf(obj::MenuController)) {
            if (const Self menu{gml::findLiveInstance(id)})
                game_pause(menu, self);
        }
    }
    if (equals(global(glb::level_state_act_one_1), 0))
        game_state_save(self, text(kRestartSnapshot));
}

// Room 104.
void results_code(Self)
{
    showMessageBox();
    hidePlayer();
}

} // namespace

const game::RoomCode kFrontRoomCodes[] = {
    {rm::Boot, game::event<BootRoomCode>},
    {rm::ResolutionChooser, game::event<resolution_chooser_code>},
    {rm::Hub, game::event<hub_code>},
    {rm::Results, game::event<results_code>},
};
const game::RoomCodeList kFrontRoomCodeList = kFrontRoomCodes;

} // namespace story
