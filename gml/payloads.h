#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "gml/value.h"

// The records that values point to, and the one service of the shell that surface values need.

namespace gml {

// A colour with components 0..1. GML colour integers hold red in bits 0-7, green in 8-15 and
// blue in 16-23.
struct GMLColor
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;

    static GMLColor fromBytes(int32_t red, int32_t green, int32_t blue);
    static GMLColor fromInteger(int32_t colour);
    // Each component times 255, truncated and masked to 8 bits; an integer made colour
    // converts back to the same integer.
    int32_t toInteger() const;
    bool operator==(const GMLColor& other) const = default;
};

struct GMLPathPoint
{
    double x = 0.0;
    double y = 0.0;
    double length = 0.0; // of the segment to the next point
};

struct GMLPath
{
    struct Position
    {
        double x = 0.0;
        double y = 0.0;
    };

    uint8_t header[8] = {};
    std::vector<GMLPathPoint> points;

    // The point at distance d along the segments, or the last point visited when the path is
    // shorter ((0, 0) for an empty path). The last point has no next point: a distance inside
    // its segment answers the point itself.
    Position positionAtDistance(double d) const;
};

// Six header words, of which the third and fourth size the data block in bytes; the others
// are carried through copy, save and load unchanged.
struct GMLGrid
{
    int32_t header[6] = {};
    std::vector<uint8_t> data;

    static int64_t dataSize(const int32_t header[6]) { return int64_t(header[2]) * header[3]; }
};

struct GMLPair
{
    int32_t first = -1;
    int32_t second = -1;
};

// One index of a room, sound, file slot, surface slot or font, by the kind of the value.
struct IndexRecord
{
    int32_t index = 0;
    // A file that did not open: the file layer's code of its open, which its close reports.
    int32_t failure = 0;
};

struct GMLBox
{
    int32_t value = 0;
};

struct GMLArray
{
    std::vector<GMLVarHandle> elements;
};

struct GMLList
{
    std::list<GMLVarHandle> entries;
};

// The shape of the global-variable table: 1449 handles, each made holding none.
struct GMLVarTable
{
    GMLVarHandle entries[kGlobalCount];
};

// The save form of a table: (u32 number, value) for every entry that holds a value other than
// none, in ascending number, then 0xDEADBEEF.
void serializeVarTable(const GMLVarTable& table, ByteStreamWriter& out);

// The surface slots of the shell, installed at start. Without it a surface value has no
// surface: it reports size 0 x 0 and loads as no surface.
class ISurfaceSlots
{
public:
    virtual ~ISurfaceSlots() = default;
    virtual void ReleaseSurface(int32_t slot) = 0;
    virtual void GetSurfaceSize(int32_t slot, int32_t& width, int32_t& height) = 0;
    // A slot holding a surface of that size, or -1.
    virtual int32_t AcquireSurface(int32_t width, int32_t height) = 0;
    // The largest side a surface may have: the device's largest texture.
    virtual int32_t MaxSurfaceSide() { return kGuaranteedSide; }

    // What every device of the supported OpenGL version can hold.
    static constexpr int32_t kGuaranteedSide = 16384;
};

// The slots the shell lends (ShellServices), or null.
ISurfaceSlots* installedSurfaceSlots();

} // namespace gml
