/*
 * Links modules into a list through their own next pointers, in the constructor, and unlinks them
 * in the destructor, so no memory is allocated.
 */
#include "engine/core/utility.h"

#include "engine/core/class_descriptor.h"
#include "engine/platform/assertion.h"

namespace Vudad {

namespace {

PUtility* g_firstUtility = nullptr;

} // namespace

PUtility::PUtility(const char* name, uint32_t priority) : name(name), priority(priority)
{
    PUtility** link = &g_firstUtility;
    // With priorities 10, 20, 20 listed, a new 20 stops at the first 20 and goes before it; link
    // works alike for the head.
    while (*link && (*link)->priority < priority)
        link = &(*link)->next;
    next = *link;
    *link = this;
}

PUtility::~PUtility()
{
    for (PUtility** link = &g_firstUtility; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            next = nullptr;
            return;
        }
    }
}

PUtility* PUtility::getFirst()
{
    return g_firstUtility;
}

void runClassRegistrations(std::initializer_list<PClassDescriptor*> classes)
{
    for (PClassDescriptor* descriptor : classes) {
        VUDAD_ASSERT(descriptor);
        descriptor->registerMembers();
    }
}

} // namespace Vudad
