#pragma once

#include "engine/framework/input_action.h"
#include "engine/framework/input_mapper.h"
#include "engine/framework/input_source.h"

namespace Vudad::PFramework {

// Calls visit(action, keySource) for every key source of every action of the mapper, in order.
template <typename Visit> void forEachKeySource(const PInputMapper& mapper, Visit visit)
{
    for (uint32_t a = 0; a < mapper.m_inputActions.getCount(); ++a) {
        const PInputAction* action = mapper.m_inputActions.m_els[a];
        for (uint32_t s = 0; action && s < action->m_inputSources.getCount(); ++s) {
            const PInputSource* source = action->m_inputSources.m_els[s];
            if (source && getInputTypeOf(source->m_typeSemantic) == PInputType::Key)
                visit(*action, *static_cast<const PInputSourceKey*>(source));
        }
    }
}

} // namespace Vudad::PFramework
