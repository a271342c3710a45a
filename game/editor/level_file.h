#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/story/story_files.h"

// Level files: the editor's item list as CR LF text, one record of three lines (object, x, y)
// per item after the line "1". The writer replaces the file whole through a temporary; the
// reader checks the whole file before it makes anything, so a damaged or hostile file changes
// nothing and is kept (with a ".refused" copy beside it).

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

// The level name of the open Workshop item's own file: "Workshop\<account>\My\<id>" for the
// player's own item, "...\Subscriptions\<id>" for another's.
std::u16string workshopItemLevel();
// The file a write of that name goes to, with the save root.
std::u16string levelWritePath(const std::u16string& name);

void WriteLevelFile(Self self, const std::u16string& name);
void ReadLevelFile(Self self, const std::u16string& name);
// The play pieces of the record just read (its object at x, y).
void level_item_expand(Self self, const LevelRecord& record);

} // namespace editor
