#include "engine/extras/rendering_extras.h"

#include "engine/core/script_callers.h"
#include "engine/extras/camera.h"
#include "engine/extras/entity.h"
#include "engine/extras/lod_group.h"
#include "engine/rendering/light.h"

namespace Vudad {

namespace {

template <auto method>
PCaller* lightCaller()
{
    static PInternal::PCallerImplementation::PMethodCallerConcrete<decltype(method)> caller;
    caller.setFunction(method);
    return &caller;
}

} // namespace

PRendering::PExtrasInterface getRenderingExtras()
{
    return {
        getClassDescriptor<PWorldMatrix>(),
        lightCaller<&PRendering::PLight::getLocalToWorldMatrix>(),
        lightCaller<&PRendering::PLight::setLocalToWorldMatrix>(),
        [](const PCamera& camera) { return camera.m_projectionMatrix.get(3, 3); },
        [](const PLOD::PLODLevel& level) { return level.m_lodGroup ? level.m_lodGroup->m_shaderLODLevel : 0u; },
        [](const PLOD::PLODLevel& level, uint32_t entry) -> const float* {
            if (entry >= level.m_levelStates.getCount())
                return nullptr;
            return &level.m_levelStates.getStorage()[entry].m_blendWeight;
        },
    };
}

} // namespace Vudad
