/*
 * Defines the metric and blend values a level-of-detail group can point at, and the work a group
 * does across its levels. registerLODTypes puts the values on their lists. Switching a group on or
 * off walks every level, touching blend states in one case and mesh instances' bounds records in
 * the other.
 */
#include "engine/extras/lod_group.h"

#include "engine/core/reflection.h"
#include "engine/extras/camera.h"
#include "engine/rendering/mesh_instance.h"

namespace Vudad::PLOD {

// Constant records, so default images built before the lists exist can point at them.
constinit PLODMetricType g_lodMetricScreenSize{"ScreenSize"};
constinit PLODMetricType g_lodMetricDistanceToBoundBox{"DistanceToBoundBox"};
constinit PLODMetricType g_lodMetricDistanceToNode{"DistanceToNode"};
constinit PLODBlendType g_lodBlendTime{"Time"};
constinit PLODBlendType g_lodBlendDistance{"Distance"};

void registerLODTypes()
{
    // Each goes to the head of its list.
    for (PLODMetricType* type : {&g_lodMetricDistanceToNode, &g_lodMetricDistanceToBoundBox, &g_lodMetricScreenSize})
        PLODMetricType::registerEntry(type);
    // Listed backwards because of the head insertion: Distance goes in first, then Time ahead of
    // it, which reads "Time", "Distance".
    for (PLODBlendType* type : {&g_lodBlendDistance, &g_lodBlendTime})
        PLODBlendType::registerEntry(type);
}

void PLODGroup::setIsEnabled(bool enabled)
{
    // Without this, enabling an enabled group would reset blend states that are in use.
    if (enabled == m_isEnabled)
        return;
    for (uint32_t i = 0; i < m_levels.getCount(); ++i) {
        PLODLevel& level = m_levels.m_els[i];
        if (enabled) {
            PLODLevelState* states = level.m_levelStates.getStorage();
            // 4 is also the value a new PLODLevelState starts with. The blend weight and progress
            // keep their values.
            for (uint32_t k = 0; k < level.m_levelStates.getCount(); ++k)
                states[k].m_state = 4;
        } else {
            PRendering::PMeshInstance* const* instances = level.m_meshInstances.getStorage();
            for (uint32_t k = 0; k < level.m_meshInstances.getCount(); ++k) {
                // Both the instance slot and its bounds record may be null. The instance keeps its
                // m_bounds pointer; only the record's pointer back is cleared.
                if (instances[k] && instances[k]->m_bounds)
                    instances[k]->m_bounds->m_meshInstance = nullptr;
            }
        }
    }
    m_isEnabled = enabled;
}

PWorldMatrix* PLODGroup::getLocalToWorldMatrix() const
{
    for (uint32_t i = 0; i < m_levels.getCount(); ++i) {
        const PLODLevel& level = m_levels.m_els[i];
        PRendering::PMeshInstance* const* instances = level.m_meshInstances.getStorage();
        for (uint32_t k = 0; k < level.m_meshInstances.getCount(); ++k) {
            // The search ends at the first instance even if its matrix is null. If level 0 holds
            // only null slots, it goes on to level 1.
            if (instances[k])
                return instances[k]->m_localToWorldMatrix;
        }
    }
    return nullptr;
}

} // namespace Vudad::PLOD

VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Vudad::PLOD::PLODMetricType, PNamedSemanticDescriptorForType, "PLODMetricType")
VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Vudad::PLOD::PLODBlendType, PNamedSemanticDescriptorForType, "PLODBlendType")

VUDAD_CLASS_BEGIN(Vudad::PLOD::PLODLevel, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_lodGroup, 0)
    VUDAD_MEMBER(m_meshInstances, 0)
    VUDAD_MEMBER(m_minimumThreshold, 0)
    VUDAD_MEMBER(m_maximumThreshold, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PLOD::PLODGroup, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_levels, 0)
    VUDAD_MEMBER(m_minBounds, 0)
    VUDAD_MEMBER(m_maxBounds, 0)
    VUDAD_MEMBER(m_blendRange, 0)
    VUDAD_MEMBER(m_shaderLODLevelDistance, 0)
    VUDAD_MEMBER(m_lodMetricType, 0)
    VUDAD_MEMBER(m_lodBlendType, 0)
    VUDAD_MEMBER(m_isEnabled, 0)
    VUDAD_METHOD("setIsEnabled", &Class::setIsEnabled)
    VUDAD_METHOD("getLocalToWorldMatrix", &Class::getLocalToWorldMatrix)
VUDAD_CLASS_END()
