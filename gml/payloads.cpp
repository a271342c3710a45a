/*
 * Turns colours between packed integers and unit components, finds a point along a path, and
 * passes on the surface slots lent by the shell.
 */
#include "gml/payloads.h"
#include "gml/services.h"

namespace gml {

GMLColor GMLColor::fromBytes(int32_t red, int32_t green, int32_t blue)
{
    return {red / 255.0, green / 255.0, blue / 255.0};
}

GMLColor GMLColor::fromInteger(int32_t colour)
{
    return fromBytes(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
}

namespace {

// Truncation of a component outside 0..1 (or NaN) is kept defined: the masked low byte of
// the truncated integer, 0 for what no integer holds.
int32_t componentByte(double component)
{
    double scaled = component * 255.0;
    // NaN fails both comparisons, so the negated test catches it. The bounds lie one beyond the
    // int32 range because truncation still brings -2147483648.5 inside it.
    if (!(scaled > -2147483649.0 && scaled < 2147483648.0))
        return 0;
    return int32_t(scaled) & 255;
}

} // namespace

int32_t GMLColor::toInteger() const
{
    return componentByte(red) | componentByte(green) << 8 | componentByte(blue) << 16;
}

GMLPath::Position GMLPath::positionAtDistance(double d) const
{
    Position last;
    for (size_t i = 0; i < points.size(); ++i) {
        const GMLPathPoint& point = points[i];
        last = {point.x, point.y};
        // A distance equal to the length moves on to the next point with 0 left, so for d of 0 or
        // more no zero length is divided by. With lengths 10 and 20, d = 15 leaves 5 and t = 0.25.
        if (d < point.length) {
            if (i + 1 == points.size())
                return last;
            const GMLPathPoint& next = points[i + 1];
            double t = d / point.length;
            return {point.x + (next.x - point.x) * t, point.y + (next.y - point.y) * t};
        }
        d -= point.length;
    }
    return last;
}

ISurfaceSlots* installedSurfaceSlots()
{
    return shellServices().surfaces;
}

} // namespace gml
