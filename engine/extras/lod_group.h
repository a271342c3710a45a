#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/sharray.h"
#include "engine/core/vectormath.h"

namespace Vudad::PRendering {
class PMeshInstance;
}

// Level-of-detail groups and their levels.
namespace Vudad::PLOD {

class PLODGroup;

// A level's blend state for one level-of-detail slot.
struct PLODLevelState
{
    float m_blendWeight = 1.0f;
    float m_blendProgress = 0.0f;
    uint32_t m_state = 4;
};

class alignas(4) PLODLevel : public PBase
{
public:
    PLODGroup* m_lodGroup = nullptr;
    PSharray<PRendering::PMeshInstance*> m_meshInstances;
    float m_minimumThreshold = 0.0f;
    float m_maximumThreshold = 10000.0f;
    PSharray<PLODLevelState> m_levelStates; // one inline state per level-of-detail slot

    PLODLevel() { m_levelStates.resize(1); }
};

class alignas(4) PLODGroup : public PBase
{
public:
    using Vector3 = Vectormath::Scalar::Aos::Vector3;

    Vector3 m_minBounds{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Vector3 m_maxBounds{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    PSharray<uint32_t> m_currentLevels; // one inline word per level-of-detail slot
    float m_blendRange = 1.0f;
    float m_shaderLODLevelDistance = 1000.0f;
    uint32_t m_shaderLODLevel = 0; // kept by the level-of-detail system

    PLODGroup() { m_currentLevels.resize(1); }
};

} // namespace Vudad::PLOD

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PLOD::PLODLevel)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PLOD::PLODGroup)
