#pragma once

#include <cstdint>

#include "engine/platform/result.h"

namespace Vudad::PRendering {

class PShaderParameterDefinition;

// Lays the definitions' values out from startOffset and writes each one's m_bufferLoc (the top
// three size bits, a light's slot, are kept); *totalSize receives the end offset. Values are
// placed largest first, ties by the later definition first, each at its alignment, and smaller
// values that fit fill the gap an alignment would leave. Capture values take their capture
// record's native size and alignment; a plain value the element size of its data type (times a
// non-zero array count), aligned to the size's lowest set bit, at most 16.
// Result::Ok; Result::NullPointer for null definitions with a non-zero count; Result::OutOfMemory
// when the working items cannot be allocated (nothing written then).
PResult packParameterLayout(uint32_t startOffset, PShaderParameterDefinition* definitions, uint32_t count,
                            uint32_t* totalSize);

} // namespace Vudad::PRendering
