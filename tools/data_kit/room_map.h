#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/png_image.h"

// A room's map: the whole room at a fixed scale, each placed instance as the first frame of its
// object's sprite (objects the game does not show, faint), and over it what a designer checks a
// level by: each device's letter in its circuit's colour, the guards with their kind and facing,
// the circuit boxes, the pre-wired links and the stairwells' joins as lines, the Player's start,
// the exit, the terminals, the tutorial hints and the help signs; a legend under it.
namespace Vellmark::DataKit {

// What the maps are drawn from: an archive's rooms, objects, sprites and sprite pictures.
struct MapSource
{
    RoomTable m_rooms{};
    std::map<int32_t, Object> m_objects{};
    std::map<int32_t, Sprite> m_sprites{};
    std::map<int32_t, RgbaImage> m_firstFrames{}; // by sprite index
};

// The tables and the atlases of an archive (startEngineClasses first). Result::NotFound for an
// archive without the rooms, objects, sprites or atlas table; Result::CorruptData for one whose
// tables or atlases cannot be read.
PResult readMapSource(const Bytes& archive, MapSource& source);

// A room pixel is kMapDivisor pixels of the room each way on a map, kSheetDivisor on the sheet.
constexpr int32_t kMapDivisor = 2;
constexpr int32_t kSheetDivisor = 4;

// Room cells tinted over a map, under its markers: cell (c, r) is the square of m_cell room pixels
// whose top-left corner is room point (m_left + c * m_cell, m_top + r * m_cell); m_cells holds the
// rows one after another, non-zero for a tinted cell.
struct MapOverlay
{
    int32_t m_left = 0, m_top = 0, m_cell = 1;
    uint32_t m_columns = 0, m_rows = 0;
    std::vector<uint8_t> m_cells{};
};

// The room's map with its title and legend, and the overlay's cells when one is given.
// Result::NotFound for a room the source lacks.
PResult renderRoomMap(const MapSource& source, int32_t room, RgbaImage& image, const MapOverlay* overlay = nullptr);

// Where a room pixel stands on the room's map that renderRoomMap draws.
std::pair<int64_t, int64_t> roomMapPoint(int64_t x, int64_t y);

// The room's stairwells, each joined to the one its floor kind finds above it, as the maps draw
// them: what the game's stairwells join.
std::vector<std::pair<const PlacedInstance*, const PlacedInstance*>> stairwellJoins(const MapSource& source,
                                                                                    const Room& room);

// Every mission and gadget trial room, in the campaign's order: the sheet's rooms but the
// introduction's.
std::vector<int32_t> missionAndTrialRooms();

// Where a room's map stands on the sheet: its top-left corner (room point (0, 0)).
struct SheetPlace
{
    int32_t m_room;
    uint32_t m_x, m_y;
};

// Every mission, trial and introduction room the source holds, in the campaign's order, each
// under its title, and one legend. Result::NotFound when the source holds none of them.
PResult renderMapSheet(const MapSource& source, RgbaImage& image, std::vector<SheetPlace>& places);

// The image as an uncompressed 24-bit BMP (what the checks read pixels from), alpha dropped.
Bytes encodeBmp(const RgbaImage& image);

} // namespace Vellmark::DataKit
