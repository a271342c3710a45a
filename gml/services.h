#pragma once

#include "gml/events.h"

class GMKDataManager;
class FileManager;

// The runtime's two doors: what the shell lends it and what the game gives it. The runtime stands
// below both, so each side hands over its part at start instead of being linked by name.

namespace gml {

class ICollisionBodies;
class IObjectManager;
class ISpriteManager;
class ISurfaceSlots;
struct GameRegistrations;

// The shell's managers as the runtime reaches them. The shell fills each member as its loading
// thread makes that manager and clears it at the stop; a null member is a manager not there
// (yet): the runtime then answers as documented beside each of its readers (no instance is made,
// no sprite is held, every file open fails, ...).
struct ShellServices
{
    const GMKDataManager* assetTables = nullptr; // which resources exist, object records
    FileManager* files = nullptr;
    ISurfaceSlots* surfaces = nullptr;
    ISpriteManager* sprites = nullptr;
    IObjectManager* objects = nullptr;
    ICollisionBodies* collisions = nullptr;
};
ShellServices& shellServices();

// What the game does once a loaded save's game has replaced the running one, before that game's
// next frame: no room code runs for a loaded room, so this is where the game learns of it.
using GameLoadedHook = void (*)();

// The game's part: its constant registrations, the event and room-code look-ups, the hook run
// after a load, and the folder whose files may be opened on the desktop. The program installs it
// once before the simulation starts; a null member is a part the game does not give (no event
// runs, no room code runs, nothing runs after a load, no file opens on the desktop).
struct GameExports
{
    const GameRegistrations* registrations = nullptr;
    ObjectEventLookup objectEvent = nullptr;
    RoomCodeLookup roomCode = nullptr;
    InstanceCodeLookup instanceCode = nullptr;
    GameLoadedHook gameLoaded = nullptr;
    const char* openableFilesFolder = nullptr;
};
void installGameExports(const GameExports& exports);
// Tests give the runtime single parts of a game through it.
GameExports& gameExports();

} // namespace gml
