#pragma once

#include <cstdint>

namespace Vudad {

// Bytes of one element of a render data type code (shader parameters, vertex streams,
// index data); 0 for a code above 50.
uint32_t getRenderDataTypeSize(uint32_t code);

} // namespace Vudad
