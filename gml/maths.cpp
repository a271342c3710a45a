/*
 * Implements the numeric built-ins and the geometry of directions. Conversions to integers go
 * through truncateToInt. The lengthdir pair reads a sine table filled once at start-up, while
 * point_direction and point_distance compute exactly, so a direction turned into components and
 * back can differ slightly.
 */
#include "gml/maths.h"

#include <cmath>
#include <numbers>

#include "gml/arithmetic.h"
#include "gml/crt.h"
#include "gml/value.h"

namespace gml {

namespace {

struct Sines
{
    double entries[SineLookupTable::kSize];
    Sines()
    {
        for (int32_t i = 0; i < SineLookupTable::kSize; ++i)
            entries[i] = std::sin(2.0 * std::numbers::pi * i / SineLookupTable::kSize);
    }
};

const Sines g_sines;

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kTurnsPerRadian = 0.15915494309189535;

} // namespace

double abs(double x)
{
    return std::fabs(x);
}

double max(const GMLVarHandle& a, const GMLVarHandle& b)
{
    const double x = a.to_real();
    const double y = b.to_real();
    return x > y ? x : y;
}

double min(const GMLVarHandle& a, const GMLVarHandle& b)
{
    const double x = a.to_real();
    const double y = b.to_real();
    return x < y ? x : y;
}

int32_t floor(double x)
{
    return truncateToInt(std::floor(x));
}

int32_t round(double x)
{
    return truncateToInt(std::floor(x + 0.5));
}

double sqrt(double x)
{
    return std::sqrt(x);
}

double random(double x)
{
    return crtRand() / 32768.0 * x;
}

double SineLookupTable::sine(int32_t index)
{
    // The mask works because kSize is a power of two: index -1 reads entry 4095, and 4096 reads
    // entry 0.
    return g_sines.entries[index & (kSize - 1)];
}

int32_t SineLookupTable::radiansIndex(double radians)
{
    return truncateToInt(radians * kSize * kTurnsPerRadian);
}

int32_t SineLookupTable::degreesIndex(double degrees)
{
    return radiansIndex(degrees * kDegreesToRadians);
}

double point_direction(double x1, double y1, double x2, double y2)
{
    // y1 - y2 is reversed because y grows downwards: from (0, 0) to (0, 10) atan2 gives -90, which
    // becomes 270.
    double d = std::atan2(y1 - y2, x2 - x1) * 57.29577951308232;
    return d < 0 ? d + 360.0 : d;
}

double point_distance(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// The quarter turn is added before truncation, so the cosine index of a direction can differ by
// one from the sine index plus 1024.
double lengthdir_x(double length, double direction)
{
    // For direction -0.05 this is about 1023.43 and truncates to 1023, while the sine index
    // truncates to 0.
    double index = direction * kDegreesToRadians * SineLookupTable::kSize * kTurnsPerRadian + 1024;
    return length * SineLookupTable::sine(truncateToInt(index));
}

double lengthdir_y(double length, double direction)
{
    return -(length * SineLookupTable::sine(SineLookupTable::degreesIndex(direction)));
}

} // namespace gml
