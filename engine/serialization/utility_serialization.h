#pragma once

#include "engine/core/utility.h"

namespace Vudad::PSerialization {

// The "Serialization" module: registers the cluster file headers and opens the cluster
// loader, which refuses to load while the module is stopped.
class PUtilitySerialization final : public PUtility
{
public:
    PUtilitySerialization() : PUtility("Serialization", 255) {}

    PResult initialize() override;
    PResult terminate() override;
};

// Set between the module's start and stop.
bool isSerializationReady();

} // namespace Vudad::PSerialization
