#pragma once

#include <cstdint>

namespace Vudad::PSerialization::PBinary {

struct PLoadedMember;

// A run of objects converted together: count objects, each side at its own stride.
// With m_fromFile the source has the stored layout and the destination the runtime one.
struct PObjectRun
{
    uint32_t m_count;
    uint32_t m_sourceStride;
    uint32_t m_destinationStride;
    uint8_t m_fromFile;
};

// Moves one member in each object of a run: reads at source + source offset, writes at
// destination + destination offset, then steps both bases by their strides.
using PMemberConverter = void (*)(const unsigned char* source, unsigned char* destination, const PObjectRun& run,
                                  const PLoadedMember& member);

struct PMemberOffsets
{
    int32_t m_source;
    int32_t m_destination;
};

// The stored and runtime offsets of a member, ordered by the run's direction.
PMemberOffsets getMemberOffsets(const PObjectRun& run, const PLoadedMember& member);

} // namespace Vudad::PSerialization::PBinary
