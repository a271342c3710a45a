#include "engine/serialization/data_type_sizes.h"

namespace Vudad {

namespace {

// Codes 0 to 47 come in groups of four (one to four components); the group fixes the
// component size.
constexpr uint8_t kComponentSizes[12] = {4, 2, 4, 2, 1, 2, 1, 4, 2, 1, 2, 1};

} // namespace

uint32_t getRenderDataTypeSize(uint32_t code)
{
    if (code < 48)
        return kComponentSizes[code / 4] * (code % 4 + 1);
    switch (code) {
    case 48:
        return 48;
    case 49:
        return 64;
    case 50:
        return 4;
    default:
        return 0;
    }
}

} // namespace Vudad
