#pragma once

#include <cstdint>

#include "names/objects.h"

// The editor palette's first group, "Walls and floors": each entry's object (what a level file
// stores for it) and its description. The editor's palette offers them; the data kit's check of
// the level's blockers reads from this one table which kinds a level is built of.
namespace obj {

struct PaletteEntry
{
    int32_t object;
    const char16_t* description;
};

inline constexpr PaletteEntry kWallsAndFloors[] = {
    {Ground, u"Ground"},
    {Wall, u"Wall"},
    {NormalFloor, u"Normal floor"},
    {WideFloor, u"Wide floor"},
    {NarrowFloorPiece, u"Narrow floor piece"},
};

} // namespace obj
