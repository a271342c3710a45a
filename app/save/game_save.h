#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/file_limits.h"
#include "engine/platform/result.h"
#include "gml/pools.h"

struct ByteStream;
class FileManager;

namespace shell {

class ObjectManager;
class RoomManager;

// The saved game: the running game's globals, 24 built-in globals, instance-id counter and rooms
// with their instances, in one file between a begin and an end marker. A save is written to a
// temporary file beside the old one and renamed over it; a load is checked whole before it is
// asked for, and again before anything of the running game is replaced. Main thread.

// The managers a save walks, installed by the application at start; without them nothing is
// saved or loaded.
struct SaveGameManagers
{
    RoomManager* rooms = nullptr;
    ObjectManager* objects = nullptr;
    FileManager* files = nullptr;
};
void installSaveGameManagers(const SaveGameManagers& managers);

// The largest save the game writes and a load reads: a game whose save would pass it is not
// saved, and a file larger is refused by its size before a byte of it is read or held. The
// campaign's saves take 1-2 MiB.
constexpr int32_t kMostSaveBytes = int32_t(Vudad::Platform::mostBytesOf(Vudad::Platform::FileKind::Save));

// The whole save file of the running game into bytes, from its start: an owning stream grows as
// needed (one that owns nothing is made owning first), and its position ends at the byte count.
// The game is not changed. Result::Ok, Result::InvalidArgument without installed managers,
// Result::OutOfRange (logged) for a room whose state does not fit the save's layout or whose
// instances do not fit the instance area a load reads them into, or Result::OutOfMemory.
Vudad::PResult WriteGameState(ByteStream& bytes);

// What a check of save bytes found: Result::Ok, or the refusal with the byte offset it stands at
// and its reason.
struct SaveCheck
{
    Vudad::PResult result = Vudad::Result::Ok;
    int32_t offset = 0;
    const char* reason = "";
    // The blocks a load takes of each pool of the runtime (gml::GMLPools numbering).
    int64_t demand[gml::GMLPools::PoolCount] = {};
};
// Walks every byte with the loader's own layout code and builds nothing: no global, instance,
// object, pool block, surface or room is made or changed. Refused too: an instance-id counter
// below a saved id, surfaces together over 512 MiB, and a game that needs more blocks of a pool
// than the runtime holds.
SaveCheck CheckSaveFile(const uint8_t* data, int32_t size);

} // namespace shell

namespace gml {

// Saves the running game to path (a game name; a leading "\" is dropped). An empty or refused
// name saves nothing (Result::FileNotFound). A save that cannot be written, or that would pass
// shell::kMostSaveBytes (Result::OutOfRange), leaves the old file as it was and is logged.
// Result::Ok once the file holds the save.
Vudad::PResult game_save(const std::u16string& path);
// Checks the save at path whole: a valid one is asked for (game_load_request := the name) and
// glb::game_load_failed := 0; anything else sets it := 1 with one log line naming the file, the
// byte offset and the reason. Nothing else changes now.
void game_load(const std::u16string& path);
// The requested load, once the frame has run: the file is read and checked again, and only then
// does its game replace the running one. A file that fails now leaves the running game as it
// was and sets glb::game_load_failed := 1. Once the running game is released, a game that needs
// more blocks than the pools have free, or that fails to build, is refused with a log line and
// glb::game_load_failed := 1: what it made is released, and the game enters rooms again. A load
// that succeeds leaves it 0 and then runs the game's hook for a loaded game, when it gives one.
// Nothing when no load is requested.
void processDeferredGameLoad();

} // namespace gml
