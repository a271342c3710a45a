#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/data_kit/byte_emitter.h"

namespace Vellmark::DataKit {

// The asset tables. Five share one layout: u32 map count m, m x i32 map (entry i is the list
// position of resource index i, -1 where there is none), u32 record count n, n fixed-size
// records. The writers build the map from the records' indices: m is the highest index + 1.
// Names are zero-terminated inside their field. Refused unless forging: an index at or above
// the table's capacity (Result::OutOfRange), an index used twice (Result::AlreadyExists, the
// map then names the first), a name that leaves no room for its terminator
// (Result::InvalidArgument). A negative index is always refused.

// 60 bytes: index, reserved, 40-byte name (the file "<name>.wav"), volume, 8 reserved bytes.
struct Sound
{
    int32_t m_index = 0;
    std::string m_name{};
    int32_t m_volume = 0;
};
inline constexpr uint32_t kSoundCapacity = 128;

// 44 bytes: index, 40-byte name (the descriptor "Fonts/<name>.fnt").
struct Font
{
    int32_t m_index = 0;
    std::string m_name{};
};
inline constexpr uint32_t kFontCapacity = 16;

// 84 bytes: reserved word, 72-byte name, width, height. The index is only in the map.
struct Background
{
    int32_t m_index = 0;
    std::string m_name{};
    int32_t m_width = 0;
    int32_t m_height = 0;
};
inline constexpr uint32_t kBackgroundCapacity = 304;

// 116 bytes: ten words in this order, 16 reserved bytes, the 56-byte name at 56, flags at 112.
struct Sprite
{
    int32_t m_index = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_xOrigin = 0;
    int32_t m_yOrigin = 0;
    int32_t m_boxLeft = 0;
    int32_t m_boxRight = 0;
    int32_t m_boxTop = 0;
    int32_t m_boxBottom = 0;
    int32_t m_frames = 1;
    std::string m_name{};
    int32_t m_flags = 0; // stored as a u32
};
inline constexpr uint32_t kSpriteCapacity = 844;

// 40 bytes: these ten words in this order.
struct Object
{
    int32_t m_index = 0;
    int32_t m_sprite = -1;
    int32_t m_depth = 0;
    int32_t m_parent = -1;
    int32_t m_mask = -1;
    int32_t m_solid = 0;
    int32_t m_visible = 1;
    int32_t m_persistent = 0;
    int32_t m_collision = 0;
    int32_t m_pooling = 0;
};
inline constexpr uint32_t kObjectCapacity = 700;

PResult writeSounds(const std::vector<Sound>& sounds, Bytes& table, const WriteOptions& options = {});
PResult writeFonts(const std::vector<Font>& fonts, Bytes& table, const WriteOptions& options = {});
PResult writeBackgrounds(const std::vector<Background>& backgrounds, Bytes& table, const WriteOptions& options = {});
PResult writeSprites(const std::vector<Sprite>& sprites, Bytes& table, const WriteOptions& options = {});
PResult writeObjects(const std::vector<Object>& objects, Bytes& table, const WriteOptions& options = {});

// The rooms table: u32 m, m x i32 room map, u32 k, k x i32 room order (entry 0 is the first
// room), u32 n, then n rooms of variable length: 7 header words, 8 views of 14 words, u32 tile
// count (480 bytes so far), tiles of 8 words, u32 instance count, instances of 5 words (the
// fifth reserved, written 0), u32 background count, backgrounds of 10 words.
struct View
{
    int32_t m_visible = 0;
    int32_t m_xView = 0;
    int32_t m_yView = 0;
    int32_t m_wView = 0;
    int32_t m_hView = 0;
    int32_t m_xPort = 0;
    int32_t m_yPort = 0;
    int32_t m_wPort = 0;
    int32_t m_hPort = 0;
    int32_t m_hBorder = 0;
    int32_t m_vBorder = 0;
    int32_t m_hSpeed = 0;
    int32_t m_vSpeed = 0;
    int32_t m_object = -1; // followed
};

struct Tile
{
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_background = 0;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_depth = 0;
};

struct PlacedInstance
{
    int32_t m_id = 0;
    int32_t m_object = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
};

struct RoomBackground
{
    int32_t m_visible = 0;
    int32_t m_foreground = 0;
    int32_t m_background = -1;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_hTiled = 0;
    int32_t m_vTiled = 0;
    int32_t m_hSpeed = 0;
    int32_t m_vSpeed = 0;
    int32_t m_stretch = 0;
};

struct Room
{
    int32_t m_index = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_persistent = 0;
    int32_t m_viewsEnabled = 0;
    int32_t m_speed = 30;
    int32_t m_colour = 0; // a GML colour value
    std::array<View, 8> m_views{};
    std::vector<Tile> m_tiles{};
    std::vector<PlacedInstance> m_instances{};
    std::vector<RoomBackground> m_backgrounds{}; // at most 8
};
inline constexpr uint32_t kRoomCapacity = 164; // also of the room order
inline constexpr uint32_t kRoomBackgroundCapacity = 8;

struct RoomTable
{
    std::vector<Room> m_rooms{}; // stored in this order
    std::vector<int32_t> m_order{};
};

// Refused unless forging, besides the index rules above: a room order longer than 164 or
// with an entry that names no room (Result::NotFound), more than 8 backgrounds in a room
// (Result::OutOfRange).
PResult writeRooms(const RoomTable& rooms, Bytes& table, const WriteOptions& options = {});

} // namespace Vellmark::DataKit
