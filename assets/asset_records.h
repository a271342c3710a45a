#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The records of the six asset tables, byte for byte as stored (little-endian, as this machine).
// Names are 8-bit texts terminated inside their fields; the loader terminates every name field
// in its last byte, so a name that fills its field loses its last character rather than running
// into the next field.

struct SoundRecord
{
    int32_t index; // the sound manager's slot
    int32_t reserved;
    char name[40]; // without extension
    int32_t volume;
    uint8_t reserved2[8];
};
static_assert(sizeof(SoundRecord) == 60);

struct FontRecord
{
    int32_t index;
    char name[40];
};
static_assert(sizeof(FontRecord) == 44);

struct BackgroundRecord
{
    int32_t reserved;
    char name[72]; // the atlas entry's name
    int32_t width;
    int32_t height;
};
static_assert(sizeof(BackgroundRecord) == 84);

struct SpriteRecord
{
    int32_t index;
    int32_t width;
    int32_t height;
    int32_t xOrigin;
    int32_t yOrigin;
    int32_t boxLeft;
    int32_t boxRight;
    int32_t boxTop;
    int32_t boxBottom;
    int32_t frameCount;
    uint8_t reserved[16];
    char name[56];
    uint32_t flags; // bits 0 and 1: meant for the mask pass variants
};
static_assert(sizeof(SpriteRecord) == 116);

struct ObjectRecord
{
    int32_t index;
    int32_t sprite; // -1 none
    int32_t depth;
    int32_t parent; // negative: none
    int32_t mask;   // -1 none
    int32_t solid;  // above 0: solid
    int32_t visible;
    int32_t persistent;
    int32_t collision; // an instance with a sprite or mask gets a collision body
    int32_t pooling;   // destroyed instances are reused
};
static_assert(sizeof(ObjectRecord) == 40);

struct RoomView
{
    int32_t visible, xview, yview, wview, hview, xport, yport, wport, hport, hborder, vborder, hspeed, vspeed,
        object;
};
static_assert(sizeof(RoomView) == 56);

struct RoomTile
{
    int32_t x, y, background, left, top, width, height, depth;
};
static_assert(sizeof(RoomTile) == 32);

struct RoomPlacedInstance
{
    int32_t id, object, x, y, reserved;
};
static_assert(sizeof(RoomPlacedInstance) == 20);

struct RoomBackground
{
    int32_t visible, foreground, background, x, y, htiled, vtiled, hspeed, vspeed, stretch;
};
static_assert(sizeof(RoomBackground) == 40);

// The stored head of a room: header, views and the tile count.
struct RoomHead
{
    int32_t index;
    int32_t width;
    int32_t height;
    int32_t persistent;
    int32_t viewsEnabled;
    int32_t speed;
    int32_t backgroundColour; // a GML colour value
    RoomView views[8];
    uint32_t tileCount;
};
static_assert(sizeof(RoomHead) == 480);

struct RoomRecord
{
    static constexpr uint32_t kMaxBackgrounds = 8;

    RoomHead head = {};
    std::vector<RoomTile> tiles;
    std::vector<RoomPlacedInstance> instances;
    uint32_t backgroundCount = 0;
    RoomBackground backgrounds[kMaxBackgrounds] = {};
    // Clusters the room needs; nothing fills it yet.
    std::vector<std::string> clusterNames;
};
