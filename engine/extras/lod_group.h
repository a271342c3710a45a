#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/named_semantic.h"
#include "engine/core/sharray.h"
#include "engine/core/vectormath.h"

namespace Vudad {
class PWorldMatrix;
}

namespace Vudad::PRendering {
class PMeshInstance;
}

// Level-of-detail groups and their levels. They hold their thresholds, bounds and settings;
// nothing measures or picks a level yet.
namespace Vudad::PLOD {

// How a group would measure which level to show.
class PLODMetricType final : public PNamedSemantic<PLODMetricType>
{
public:
    constexpr explicit PLODMetricType(const char* name) : PNamedSemantic(name) {}
    virtual ~PLODMetricType() = default;
};

// How a group would pass from one level to the next.
class PLODBlendType final : public PNamedSemantic<PLODBlendType>
{
public:
    constexpr explicit PLODBlendType(const char* name) : PNamedSemantic(name) {}
    virtual ~PLODBlendType() = default;
};

extern PLODMetricType g_lodMetricScreenSize;
extern PLODMetricType g_lodMetricDistanceToBoundBox;
extern PLODMetricType g_lodMetricDistanceToNode;
extern PLODBlendType g_lodBlendTime;
extern PLODBlendType g_lodBlendDistance;

// Lists the metric and blend values, so that they read "ScreenSize", "DistanceToBoundBox",
// "DistanceToNode" and "Time", "Distance".
void registerLODTypes();

class PLODGroup;

// A level's blend state for one level-of-detail slot.
struct PLODLevelState
{
    float m_blendWeight = 1.0f;
    float m_blendProgress = 0.0f;
    uint32_t m_state = 4;
};

class PLODLevel : public PBase
{
public:
    PLODGroup* m_lodGroup = nullptr;
    PSharray<PRendering::PMeshInstance*> m_meshInstances; // not owned
    float m_minimumThreshold = 0.0f;
    float m_maximumThreshold = 10000.0f;
    PSharray<PLODLevelState> m_levelStates; // one inline state per level-of-detail slot

    PLODLevel() { m_levelStates.resize(1); }
};

class PLODGroup : public PBase
{
public:
    using Vector3 = Vectormath::Scalar::Aos::Vector3;

    Vector3 m_minBounds{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Vector3 m_maxBounds{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    PSharray<uint32_t> m_currentLevels; // one inline word per level-of-detail slot
    float m_blendRange = 1.0f;
    float m_shaderLODLevelDistance = 1000.0f;
    uint32_t m_shaderLODLevel = 0; // kept by the level-of-detail system
    PLODMetricType* m_lodMetricType = &g_lodMetricDistanceToBoundBox;
    PLODBlendType* m_lodBlendType = &g_lodBlendTime;
    PArray<PLODLevel> m_levels;
    bool m_isEnabled = true;

    PLODGroup() { m_currentLevels.resize(1); }

    // Disabling detaches the bounds records of every level's mesh instances from their
    // instances; enabling resets the levels' blend states. The same flag again does nothing.
    void setIsEnabled(bool enabled);
    // The world matrix of the first mesh instance of the first level that has one (which may be
    // null); null when no level has an instance.
    PWorldMatrix* getLocalToWorldMatrix() const;
};

} // namespace Vudad::PLOD

VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PLOD::PLODMetricType)
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PLOD::PLODBlendType)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PLOD::PLODLevel)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PLOD::PLODGroup)
