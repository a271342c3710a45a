// The level editor module: room 102's code.
#include "app/objects/instance_builtins.h"
#include "game/editor/editor.h"
#include "game/story/story_access.h"

namespace editor {
namespace {

using game::Self;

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

const game::RoomCode kEditorRoomCodes[] = {
    {rm::Editor, game::event<editor_room_code>},
};

} // namespace

game::GameModule editorModule()
{
    return {.name = "editor",
            .rank = game::Rank::Editor,
            .events = {},
            .roomCodes = {kEditorRoomCodes}};
}

} // namespace editor
