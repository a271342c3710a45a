// The level editor module: room 102's code, and until the devices' own module holds it the least
// form of link_undo_forget, which the boot reaches through the entry table.
#include "app/objects/instance_builtins.h"
#include "game/editor/editor.h"
#include "game/story/story_access.h"

namespace editor {
namespace {

using game::Self;
using game::Value;

constexpr int32_t kEditorPosition = -200;
constexpr int32_t kTestPlayPoliceSeconds = 2;

// The editor object, off screen, and a short police time for the levels tested from it when a
// results screen is about.
void editor_room_code(Self)
{
    gml::instance_create(kEditorPosition, kEditorPosition, game::object(obj::LevelEditor).as_object());
    if (game::count(obj::MissionResults) > 0)
        story::setEach(obj::MissionResults, var::police_response_time, kTestPlayPoliceSeconds);
}

// Forgets the undo record of the last device link.
void link_undo_forget()
{
    game::global(glb::link_undo_device) = Value::none();
    game::global(glb::link_undo_previous) = Value::none();
    game::global(glb::link_undo_cost) = 0;
}

// Going back from a test play to the editor comes with the editor itself; until then the row
// says that it was asked for.
void editor_return_from_play()
{
    game::reportStub(game::EntryRow::editor_return_from_play);
}

void fillEntries(game::Entries& table)
{
    table.editor_return_from_play = editor_return_from_play;
    table.link_undo_forget = link_undo_forget;
}

const game::RoomCode kEditorRoomCodes[] = {
    {rm::Editor, game::event<editor_room_code>},
};

} // namespace

game::GameModule editorModule()
{
    return {.name = "editor",
            .rank = game::Rank::Editor,
            .events = {},
            .roomCodes = {kEditorRoomCodes},
            .fillEntries = fillEntries};
}

} // namespace editor
