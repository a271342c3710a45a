/*
 * Defines the trigger kinds, the components that take part in triggers and the record that ties a
 * receiver, a trigger and a quarry together, and describes them all to the reflection system. A
 * trigger points at its kind, and kinds are compared by name. The callback record is built from
 * the default objects of the three other classes, so those must exist before it can be
 * constructed.
 */
#include "engine/extras/gameplay.h"

#include <cstring>

#include "engine/core/reflection.h"
#include "engine/core/type_registry.h"

namespace Vudad::PGameplay {

// A constant record, so default images built before the list exists can point at it.
constinit PTriggerType g_triggerTypeUnset{"UnsetTrigger", false};

void registerTriggerTypes()
{
    PTriggerType::registerEntry(&g_triggerTypeUnset);
}

// Compares text and not addresses, so a kind created for a loaded cluster matches by its name
// alone. The checks run left to right and keep null pointers away from strcmp.
bool PTrigger::isTriggerType(const char* name) const
{
    return name && m_type && m_type->m_name && std::strcmp(m_type->m_name, name) == 0;
}

// Passing its own descriptor matters: with the plain PComponent constructor the type would be
// PBase's, and addComponent would refuse the component.
PQuarryComponent::PQuarryComponent() : PComponent(getClassDescriptor<PQuarryComponent>())
{
}

PTriggerReceiverComponent::PTriggerReceiverComponent() : PComponent(getClassDescriptor<PTriggerReceiverComponent>())
{
}

bool PTriggerReceiverTypeCallbackData::constructDefault(void* memory)
{
    // All three are fetched before the memory is touched, so a false result leaves it unwritten.
    PBase* receiver = getClassDescriptor<PTriggerReceiverComponent>()->getDefaultObject();
    PBase* trigger = getClassDescriptor<PTrigger>()->getDefaultObject();
    PBase* quarry = getClassDescriptor<PQuarryComponent>()->getDefaultObject();
    if (!receiver || !trigger || !quarry)
        return false;
    // Null memory is a pure query: the result tells whether a default record could be built.
    if (memory) {
        auto* data = new (memory) PTriggerReceiverTypeCallbackData();
        // The class comes from the receiver's own m_componentType, so the typed reference agrees
        // with what the component reports about itself.
        data->m_triggerReceiverComponent = {
            receiver, PReflection::fromHandle<PTriggerReceiverComponent>(receiver)->m_componentType};
        // The record points at the shared default objects themselves and makes no copies of them;
        // m_entryCount stays 0.
        data->m_trigger = PReflection::fromHandle<PTrigger>(trigger);
        data->m_quarryComponent = PReflection::fromHandle<PQuarryComponent>(quarry);
    }
    return true;
}

} // namespace Vudad::PGameplay

template <>
struct Vudad::PClassHooks<Vudad::PGameplay::PTriggerReceiverTypeCallbackData>
{
    static bool construct(void* memory) { return PGameplay::PTriggerReceiverTypeCallbackData::constructDefault(memory); }
};

VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Vudad::PGameplay::PTriggerType, PNamedSemanticDescriptorForDynamicType,
                                 "PTriggerType")

VUDAD_CLASS_BEGIN(Vudad::PGameplay::PTrigger, Vudad::PBase, Concrete)
    // No module owns the trigger kinds: the kind's descriptor joins the type registry with the
    // class, so loaded clusters find it by name.
    Vudad::registerClassDescriptor(Vudad::getType<Vudad::PGameplay::PTriggerType>());
    VUDAD_MEMBER(m_type, 0)
    VUDAD_MEMBER(m_localToWorldMatrix, 0)
    VUDAD_MEMBER(m_previousLocalToWorldMatrix, 0)
    VUDAD_MEMBER(m_triggerReceivers, 0)
    VUDAD_MEMBER(m_enabled, 0)
    VUDAD_METHOD("isTriggerType", &Class::isTriggerType)
    VUDAD_METHOD("getEnabled", &Class::getEnabled)
    VUDAD_METHOD("setEnabled", &Class::setEnabled)
    VUDAD_METHOD("getLocalToWorldMatrix", &Class::getLocalToWorldMatrix)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGameplay::PQuarryComponent, Vudad::PComponent, Concrete)
    VUDAD_MEMBER(m_previousLocalToWorldMatrix, 0)
    VUDAD_MEMBER(m_min, 0)
    VUDAD_MEMBER(m_size, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGameplay::PTriggerReceiverComponent, Vudad::PComponent, Concrete)
    VUDAD_MEMBER(m_script, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_entryHandler, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_exitHandler, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGameplay::PTriggerReceiverTypeCallbackData, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_triggerReceiverComponent, 0)
    VUDAD_MEMBER(m_trigger, 0)
    VUDAD_MEMBER(m_quarryComponent, 0)
    VUDAD_MEMBER(m_entryCount, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGameplay::PScriptableComponent, Vudad::PComponent, Abstract)
    VUDAD_MEMBER(m_entryPoint, 0)
    VUDAD_MEMBER(m_script, 0)
VUDAD_CLASS_END()
