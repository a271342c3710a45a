/*
 * Destroys runs of class-typed children in place, without freeing their memory.
 */
#include "engine/core/child_visitor.h"

#include "engine/core/class_descriptor.h"

namespace Vudad::PInternal {

void PDeleteChildrenVisitor::visitChild(void* address, uint32_t count, PType* type, uint32_t flags)
{
    PClassDescriptor* descriptor = type ? type->getClassDescriptorView() : nullptr;
    if ((flags & MemberFlags::Pointer) || !descriptor)
        return;
    auto* object = static_cast<char*>(address);
    // Children lie m_size bytes apart; destructInPlace takes a handle, so each address is
    // converted first.
    for (uint32_t i = 0; i < count; ++i, object += descriptor->m_size)
        descriptor->destructInPlace(descriptor->handleOf(object));
}

} // namespace Vudad::PInternal
