#pragma once

#include <cstdint>

namespace gml {
class GMLVarHandle;
}

// One named resource constant of the game code: the resource index it stands for and its
// static holder.
struct GameConstant
{
    int32_t index;
    gml::GMLVarHandle* holder;
};
