#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/simple_double_list.h"

namespace Vudad {

// A set of classes, kept so that every class follows its parent. The global namespace
// holds every engine class; a cluster's namespace holds the dynamic classes it brings and
// is a child of the global one while it has classes. Not locked.
class PNamespace : public PSimpleDoubleListElement<PNamespace>, public PBase
{
public:
    enum State : uint32_t
    {
        NotInitialised = 0,
        Initialising = 1,
        Initialised = 2,
    };

    PNamespace() = default;
    PNamespace(const PNamespace&) = delete;
    PNamespace& operator=(const PNamespace&) = delete;
    // Deletes its dynamic classes and lets go of the rest.
    ~PNamespace();

    // Built on first call; script function "GetGlobalNamespace".
    static PNamespace& GetGlobalNamespace();

    // This namespace's classes first, then each child's, depth first; exact names.
    // Script method "getClassDescriptor".
    PClassDescriptor* getClassDescriptor(const char* name) const;
    // Refuses (level-2 message) a name another class already has here; computes base
    // offsets once initialisation has begun (with a warning after it ended).
    void addClass(PClassDescriptor* descriptor);
    void removeClass(PClassDescriptor* descriptor);

    // Engine start: base offsets of every class, then their images; state 1, then 2.
    void beginInitialisation();
    // Engine stop: every class leaves, state 0.
    void removeAllClasses();
    void deleteDynamicClasses();

    bool isGlobal() const { return this == &GetGlobalNamespace(); }
    State getState() const { return m_state; }
    const PSimpleDoubleList<PClassDescriptor>& getClasses() const { return m_classes; }

    PSimpleDoubleList<PClassDescriptor> m_classes;
    State m_state = NotInitialised;
    PSimpleDoubleList<PNamespace> m_children;
};

} // namespace Vudad
