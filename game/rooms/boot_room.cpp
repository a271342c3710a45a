#include "game/rooms/room_codes.h"

// Creation codes of the boot room.

// Room 16, boot room: folders, start values of the game's globals, sound and Steam set-up, controller
// instances, then the progress or the resolution flow.
void BootRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}
