#include "game/rooms/room_codes.h"

// Creation codes of the front rooms: resolution chooser, level editor, hub and results.

// Room 39, between-mission hub: message box shown, player hidden and stopped, progress saved, hub
// music, pending options menu reopened, restart snapshot before the first mission.
void HubRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 102, level editor: creates the level editor; short police time when a results object exists.
void EditorRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 104, mission results: message box shown, player hidden and stopped.
void ResultsRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 162, resolution chooser: options menu opened on its "Resolution" page.
void ResolutionChooserRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}
