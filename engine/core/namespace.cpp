/*
 * Registers class descriptors in an ordered list and finds them by name. addClass places a
 * descriptor by its parent and, for its first class, hangs a non-global namespace under the global
 * one; removeClass undoes that when the last class goes. Base offsets come from
 * beginInitialisation for classes already listed and from addClass for later ones, with m_state
 * deciding which.
 */
#include "engine/core/namespace.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/reflection.h"

namespace Vudad {

PNamespace::~PNamespace()
{
    // Has to run while m_classes is still linked, because it finds the dynamic classes by walking
    // that list.
    deleteDynamicClasses();
    m_classes.unlinkAll();
    m_children.unlinkAll();
    unlink();
}

PNamespace& PNamespace::GetGlobalNamespace()
{
    static PNamespace global;
    return global;
}

PClassDescriptor* PNamespace::getClassDescriptor(const char* name) const
{
    if (!name)
        return nullptr;
    for (PClassDescriptor* descriptor : m_classes)
        if (descriptor->m_name && std::strcmp(descriptor->m_name, name) == 0)
            return descriptor;
    for (PNamespace* child : m_children)
        if (PClassDescriptor* found = child->getClassDescriptor(name))
            return found;
    return nullptr;
}

void PNamespace::addClass(PClassDescriptor* descriptor)
{
    // The search also descends into children, so the global namespace refuses a name held by a
    // child, while a child does not look at its parent's names. Adding the same descriptor twice
    // is silently ignored.
    if (PClassDescriptor* existing = getClassDescriptor(descriptor->m_name)) {
        if (existing != descriptor)
            printMessage(MessageInfo, "A class descriptor with the name \"%s\" already exists in this namespace\n",
                         descriptor->m_name);
        return;
    }
    // Read before the insertion, which would make the test at the end false.
    bool wasEmpty = m_classes.isEmpty();
    if (m_state == Initialised)
        printMessage(MessageWarning, "Adding class '%s' to namespace after initialization\n", descriptor->m_name);
    if (m_state != NotInitialised)
        descriptor->computeBaseOffsets();

    // Right behind the parent keeps every class after its ancestors.
    PClassDescriptor* parent = descriptor->m_parent;
    // insertAfter needs a parent linked in this very list. Otherwise the class goes to the front:
    // a root class P arriving after its child C gives P, C.
    if (parent && parent->m_namespace == this && parent->isInNamespaceList())
        m_classes.insertAfter(descriptor, parent);
    else
        m_classes.pushFront(descriptor);

    if (wasEmpty && !isGlobal())
        GetGlobalNamespace().m_children.pushFront(this);
}

void PNamespace::removeClass(PClassDescriptor* descriptor)
{
    m_classes.remove(descriptor);
    if (m_classes.isEmpty() && !isGlobal())
        unlink();
}

void PNamespace::beginInitialisation()
{
    // Set before the walks so that a class registered by getDefaultBuffer gets its offsets inside
    // addClass, without the late-addition warning.
    m_state = Initialising;
    for (PClassDescriptor* descriptor : m_classes)
        descriptor->computeBaseOffsets();
    // Building an image registers ancestors on demand; they join the list elsewhere,
    // which the walk tolerates.
    for (PClassDescriptor* descriptor : m_classes)
        descriptor->getDefaultBuffer();
    m_state = Initialised;
}

void PNamespace::removeAllClasses()
{
    // The head is read afresh on each pass, so the loop relies on removeFromNamespace taking that
    // class off the list.
    while (PClassDescriptor* first = m_classes.getFirst())
        first->removeFromNamespace();
    m_state = NotInitialised;
}

void PNamespace::deleteDynamicClasses()
{
    PClassDescriptor* descriptor = m_classes.getFirst();
    while (descriptor) {
        // Fetched first, since the links live in the descriptor about to be deleted.
        PClassDescriptor* next = m_classes.getNext(descriptor);
        if (descriptor->isDynamic())
            delete descriptor;
        descriptor = next;
    }
}

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PNamespace, Vudad::PBase, Abstract)
    VUDAD_FUNCTION("GetGlobalNamespace", &Class::GetGlobalNamespace)
    VUDAD_METHOD("getClassDescriptor", &Class::getClassDescriptor)
VUDAD_CLASS_END()
