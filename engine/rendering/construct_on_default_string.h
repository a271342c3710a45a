#pragma once

#include "engine/core/pstring.h"
#include "engine/core/reflection.h"

namespace Vudad::PRendering {

// Reflection builds the classes made from source text over the PString class's default object;
// without one it builds nothing and answers false.
template <typename T> bool constructOnDefaultString(void* memory)
{
    PBase* text = getClassDescriptor<PString>()->getDefaultObject();
    if (!text)
        return false;
    if (memory)
        new (memory) T(*PReflection::fromHandle<PString>(text));
    return true;
}

} // namespace Vudad::PRendering

#define VUDAD_CONSTRUCT_ON_DEFAULT_STRING(T)                                                                       \
    template <>                                                                                                    \
    struct Vudad::PClassHooks<T>                                                                                   \
    {                                                                                                              \
        static bool construct(void* memory) { return Vudad::PRendering::constructOnDefaultString<T>(memory); }     \
    };
