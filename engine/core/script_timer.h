#pragma once

#include "engine/core/class_descriptor.h"

namespace Vudad {

// The engine clock as scripts see it: a class without instances that holds one function.
class PTimer
{
public:
    // Seconds since the engine started.
    static double GetTime();
};

} // namespace Vudad

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PTimer)
