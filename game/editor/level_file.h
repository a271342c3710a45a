#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/story/story_files.h"
#include "gml/pools.h"

// Level files: the editor's item list as CR LF text, one record of three lines (object, x, y)
// per item after the line "1". The writer replaces the file whole through a temporary; the
// reader checks the file's size, then the whole file before it makes anything, so a damaged or
// hostile file changes nothing and is kept (a ".refused", ".refused2" ... copy beside it, or, for one
// over the size limit, renamed so); a level whose items the runtime's pools cannot hold is refused
// the same way. A refused file that cannot be kept so, or one that stands but does not open, is
// never written over.

namespace editor {

using game::Self;

// One record as the reader takes it.
struct LevelRecord
{
    int32_t object = 0;
    double x = 0;
    double y = 0;
};

// The check of a level file's bytes: its records, or the line it is refused at and why.
struct LevelCheck
{
    std::vector<LevelRecord> records;
    story::LinesCheck check;
    // Records of object 0 at (0, 0) passed over (an item still held when an older writer ran).
    size_t unfinished = 0;
};
LevelCheck checkLevelFile(std::string_view bytes);
// The bytes of a level file holding these records, numbers as `string` prints them.
std::string levelFileBytes(const std::vector<LevelRecord>& records);

// Whether the object may stand in a level file (it has a palette entry).
bool isPaletteObject(int32_t object);

// What one item takes of the runtime's pools once a read made it, in edit or in play mode and a
// few steps into play: its instance with what its create makes and its play pieces, its
// variables, and the three values of its entry in the editor's item list; and the bytes those
// instances take in a save. Upper bounds, which the editor's tests measure.
struct ItemCost
{
    int32_t instances;
    int32_t values;
    int32_t slots;
    int32_t bytes;
};
ItemCost itemCost(int32_t object);

// What a level takes of each pool of the runtime (gml::GMLPools numbering), counted from its
// items as a save check counts a save's needs.
struct LevelDemand
{
    int64_t blocks[gml::GMLPools::PoolCount] = {};
    int64_t savedBytes = 0;
    void add(const ItemCost& cost);
};
// The name of what the demand overflows first ("room in a save", or a pool), or null when it
// fits. A level may take at most a fixed share of each pool (the rest keeps the game, the
// editor's palette and play going) and of the instance area a save gives the played room
// (shell::RoomManager::kInstanceAreaBytes, less the play room's own instances), the same for the
// reader, the editor and its test play, so that every level the editor lets grow opens, plays and
// saves a game that loads again; with `now` the level must also fit in what the pools have free
// at this moment.
const char* levelOverflow(const LevelDemand& demand, bool now);

// The level name of the open Workshop item's own file: "Workshop\<account>\My\<id>" for the
// player's own item, "...\Subscriptions\<id>" for another's.
std::u16string workshopItemLevel();
// The file a write of that name goes to, with the save root.
std::u16string levelWritePath(const std::u16string& name);

// What the editor's level takes: each item the writer would write, and the item held while it was
// never dropped yet.
LevelDemand editorLevelDemand(Self self);

// The editor room entered again from itself makes its new level before the room it leaves lets
// go of its instances, so the old level's items would still hold the pools when the new one is
// read: a level the editor took would be refused. Before such a restart the level's items (every
// instance that holds a slot of the editor's list, in edit or in play) go; the level stands in
// its file.
void ReleaseLevelItems();

// Whether a level file stands at the path (as file_exists names it), readable or not.
bool levelFileStands(const std::u16string& path);
// Whether a write of the name would go over a level file the reader refused and could not keep
// whole beside itself, or could not open: such a write is refused, with a notice to the player.
bool levelFileUnkept(const std::u16string& name);
// False (logged) when the file could not be written; the file there stays as it was.
bool WriteLevelFile(Self self, const std::u16string& name);
void ReadLevelFile(Self self, const std::u16string& name);
// The play pieces of the record just read (its object at x, y).
void level_item_expand(Self self, const LevelRecord& record);

} // namespace editor
