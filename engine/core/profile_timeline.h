#pragma once

namespace Vudad::PProfiling {

// Profiling is compiled out of this engine: the threads that would record a timeline still own
// one, so their layout stays, but a timeline holds nothing and records nothing.
class PProcessorProfileTimelineBase
{
public:
    virtual ~PProcessorProfileTimelineBase() = default;
};

class PProcessorProfileTimelineCpu : public PProcessorProfileTimelineBase
{
};

} // namespace Vudad::PProfiling
