#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// The platform-independent parts of constant and structured buffers.
namespace Vudad::PRendering {

class alignas(4) PConstantBufferBase : public PBase
{
public:
    uint32_t m_size = 0; // bytes of the constant block
    // Which back-end copy holds the latest contents; whoever changes the number of copies sets
    // it back to 0.
    uint32_t m_currentBufferIndex = 0;
};

class alignas(4) PStructuredBufferBase : public PBase
{
public:
    uint32_t m_elementCount = 0;
    uint32_t m_elementSize = 0; // bytes per element
    uint32_t m_flags = 0;       // carried, not interpreted
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PConstantBufferBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PStructuredBufferBase)
