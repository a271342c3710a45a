// The level editor module: room 102's code, the editor object and the way back from a level played in it.
#include "app/objects/instance_builtins.h"
#include "app/save/game_save.h"
#include "app/sound/sound_builtins.h"
#include "app/steam/workshop_builtins.h"
#include "game/editor/editor.h"
#include "game/editor/editor_scripts.h"
#include "game/editor/level_file.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_access.h"
#include "gml/globals.h"

namespace editor {
namespace {

using game::Self;
using game::Value;

constexpr int32_t kEditorPosition = -200;
constexpr int32_t kTestPlayPoliceSeconds = 2;

// The campaign's progress kept as the editor found it (the hub brings it back), the editor object,
// off screen, its interface in the menus' font, and a short police time for the levels tested
// from it when a results screen is about.
void editor_room_code(Self self)
{
    story::editor_campaign_keep(self);
    frontend::setFont(fnt::Font1);
    gml::instance_create(kEditorPosition, kEditorPosition, game::object(obj::LevelEditor).as_object());
    if (game::count(obj::MissionResults) > 0)
        story::setEach(obj::MissionResults, var::police_response_time, kTestPlayPoliceSeconds);
}

constexpr char16_t kEditorMenuPage[] = u"Level editor";

// The rooms a level opened from the editor plays in: the editor room, and the results page that
// play opened, whose Continue leads back to it. The played level's name alone does not say so:
// saves an earlier build made after test play was left for the hub still carry it, and a loaded
// room runs no room code, so the hub's arrival, which ends the play, never cleared it.
bool inEditorPlayRooms()
{
    const int32_t room = gml::BuiltinGlobals::room.to_int();
    return room == rm::Editor ||
           (room == rm::Results && game::first(obj::MenuController).integer(var::next_room) == rm::Editor);
}

// Leaves a level played in the editor room: a level the player may edit brings the editor back as
// test play found it (its snapshot; without one, the level reopened in the editor, the campaign's
// progress as the editor found it); another player's Workshop item, only ever played, goes to the
// menu's level-editor page in the hub. Outside such a play nothing happens: elsewhere the
// editor's snapshot would bring back the campaign as the editor found it over what was played
// since.
void editor_return_from_play(Self self)
{
    using game::global;
    if (!inEditorPlayRooms() || story::equal(global(glb::editor_level_name).value(), story::text(u"")) ||
        global(glb::editor_mode).truthy())
        return;
    const Value item = global(glb::workshop_item_id).value();
    if (!global(glb::steam_available).truthy() || !gml::workshop_level_is_item() || gml::workshop_is_own_item(item)) {
        gml::sound_play(game::sound(snd::DedaziravEnter));
        gml::game_load(global(glb::save_root).text() + kEditorSnapshot);
        // No snapshot of this play (it could not be written, or was refused): the level as test
        // play saved it opens in the editor, so the player is never left in the played level.
        if (global(glb::game_load_failed).truthy()) {
            story::editor_campaign_bring_back(self);
            ReleaseLevelItems();
            global(glb::editor_mode) = 1;
            story::room_goto_scaled(game::room(rm::Editor));
        }
        return;
    }
    story::editor_campaign_leave(self);
    global(glb::menu_page) = kEditorMenuPage;
    story::setEach(obj::MenuController, var::menu_open, 1);
    story::room_goto_scaled(game::room(rm::Hub));
}

// A game loaded outside those rooms (an autosave, the latest save resumed at the start, the hub
// snapshot) plays no level of the editor's, whatever level its globals name: the play ends as the
// hub's arrival ends it. A save made in them (test play, its results page, the editor itself) goes
// on as it was.
void editor_game_loaded()
{
    if (!inEditorPlayRooms() && !game::global(glb::editor_level_name).text().empty())
        story::editor_play_end(Self());
}

void fillEntries(game::Entries& table)
{
    table.editor_return_from_play = editor_return_from_play;
    table.editor_autosave_counter_reset = editor_autosave_counter_reset;
    table.level_browser_draw = level_browser_draw;
}

const game::RoomCode kEditorRoomCodes[] = {
    {rm::Editor, game::event<editor_room_code>},
};

} // namespace

game::GameModule editorModule()
{
    return {.name = "editor",
            .rank = game::Rank::Editor,
            .events = {kLevelEditorEventList},
            .roomCodes = {kEditorRoomCodes},
            .fillEntries = fillEntries,
            .gameLoaded = editor_game_loaded};
}

} // namespace editor
