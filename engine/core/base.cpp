/*
 * Supplies the class descriptor of PBase, the root where parent walks end; the descriptor and type
 * getters both return the same static object.
 */
#include "engine/core/reflection.h"

namespace Vudad {

template <>
struct PClassInfo<PBase>
{
    using Parent = void;
    using Kind = PClassDescriptorBase;
};

PClassDescriptorBase::PClassDescriptorBase() : PClassDescriptorForType<PBase>("PBase", 1, 1)
{
    // The base constructor was given size 1, but PBase has no data of its own.
    m_size = 0;
}

void PClassDescriptorBase::registerMembers()
{
    // One byte each, the smallest array C++ allows, for a class of size 0.
    static unsigned char defaultImage[1];
    static unsigned char validationImage[1];
    static unsigned char writeMaskImage[1];
    setDefaultBuffer(defaultImage);
    setValidationBuffer(validationImage);
    setWriteMaskBuffer(writeMaskImage);
    addToNamespace();
}

template <>
PClassDescriptor* getClassDescriptor<PBase>()
{
    return PReflection::PStaticClassDescriptor<PBase>::get();
}

template <>
void constructClassDescriptor<PBase>()
{
    PReflection::PStaticClassDescriptor<PBase>::construct();
}

template <>
PType* getType<PBase>()
{
    return getClassDescriptor<PBase>();
}

} // namespace Vudad
