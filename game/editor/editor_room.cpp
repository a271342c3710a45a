// Room 102, the level editor: the editor object, off screen, and a short police time for the
// levels tested from it when a results screen is about.
#include <span>

#include "app/instance_builtins.h"
#include "game/editor/editor.h"
#include "game/story/story_vars.h"
#include "game/tables/objects.h"
#include "game/tables/rooms.h"

namespace editor {
namespace {

constexpr int kEditorPosition = -200;
constexpr int kTestPlayPoliceSeconds = 2;

void editorRoomCode(story::Self, story::Self)
{
    gml::instance_create(kEditorPosition, kEditorPosition, gml::getOrCreateGMLObject(obj::LevelEditor));
    if (story::anyInstance(obj::MissionResults))
        story::objectVar(obj::MissionResults, var::police_time).assign_int(kTestPlayPoliceSeconds);
}

} // namespace

const story::RoomCode kEditorRoomCodes[] = {
    {rm::Editor, editorRoomCode},
};
const std::span<const story::RoomCode> kEditorRoomCodeList = kEditorRoomCodes;

} // namespace editor
