#pragma once

#include <cstdint>

// The numeric built-ins, and the geometry of directions and distances shared by the runtime and the shell: angles in
// degrees, counter-clockwise, with y growing downwards on the screen.

namespace gml {

class GMLVarHandle;

double abs(double x);
// The larger (smaller) of the two values as numbers; b's when they are equal, so max(0.0, -0.0)
// is -0.0.
double max(const GMLVarHandle& a, const GMLVarHandle& b);
double min(const GMLVarHandle& a, const GMLVarHandle& b);
// As 32-bit integers by the runtime's conversion: NaN and values outside the range give
// INT32_MIN. round takes halves up (-2.5 gives -2).
int32_t floor(double x);
int32_t round(double x);
double sqrt(double x);
// The next value of the C runtime's generator as a fraction of x: 0 <= result < x for x > 0.
double random(double x);

// 4096 sines of a whole turn: entry i is sin(2 pi i / 4096). Angles are quantised to 4096ths
// of a turn, truncated toward zero; the cosine is the entry a quarter turn on, and the index
// wraps, so negative and large angles need no reduction.
struct SineLookupTable
{
    static constexpr int32_t kSize = 4096;
    static double sine(int32_t index);
    static double cosine(int32_t index) { return sine(index + kSize / 4); }
    // The table index of an angle in radians or in degrees.
    static int32_t radiansIndex(double radians);
    static int32_t degreesIndex(double degrees);
};

// The direction from (x1, y1) to (x2, y2): 0 <= d < 360, 90 pointing up the screen.
double point_direction(double x1, double y1, double x2, double y2);
double point_distance(double x1, double y1, double x2, double y2);
// The components of a length along a direction, by the sine table.
double lengthdir_x(double length, double direction);
double lengthdir_y(double length, double direction);

} // namespace gml
