#pragma once

#include <cstdint>

#include "names/objects.h"

// The zone size each SizedMarker kind carries, in pixels: a noise area or lighting zone placed over
// a marker takes it. The game's markers and the data kit's checks of the built rooms read this one
// table.
namespace obj {

struct MarkerSize
{
    int32_t object;
    int32_t width;
    int32_t height;
};

inline constexpr MarkerSize kMarkerSizes[] = {
    {SizedMarker, 512, 128},    {SizedMarker394, 384, 128}, {SizedMarker418, 256, 128},
    {SizedMarker657, 640, 128}, {SizedMarker265, 768, 128}, {SizedMarker526, 512, 192},
    {SizedMarker458, 768, 192}, {SizedMarker476, 768, 290},
};

} // namespace obj
