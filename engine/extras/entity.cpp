/*
 * Keeps each entity's components on a singly linked chain and each name component on one
 * program-wide list. addComponent and removeComponent keep the chain and the component's pointer
 * back to its entity in step, and both destructors rely on that pair to leave no dangling link.
 * Queries by type walk the chain and compare run-time classes, for C++ through getComponent and
 * for scripts through pushComponentsOfType. Loaded components skip the normal constructors' work,
 * so a fix-up gives them their type and, for names, their place on the global list.
 */
#include "engine/extras/entity.h"

#include <cstring>

#include "engine/core/instance_list.h"
#include "engine/core/namespace.h"
#include "engine/core/reflection.h"

namespace Vudad {

namespace {

// Built on first use, so a name component constructed during static initialisation already finds
// the list ready.
PSimpleDoubleList<PNameComponent>& nameComponents()
{
    static PSimpleDoubleList<PNameComponent> list;
    return list;
}

// Has static lifetime because getInstance returns a reference to it.
const PTypedObject& noObject()
{
    static const PTypedObject none{nullptr, getClassDescriptor<PBase>()};
    return none;
}

// One of the two classes is the other or derives from it.
bool related(const PClassDescriptor& a, const PClassDescriptor& b)
{
    return a.isTypeOf(b) || b.isTypeOf(a);
}

// Empty slots are skipped, and the slot's PBase pointer is converted to T before the visit.
template <typename T, typename Visit>
void forEachLoadedObject(PInstanceList* list, Visit visit)
{
    for (uint32_t i = 0; i < list->m_slotCount; ++i) {
        if (PBase* object = list->getObject(i))
            visit(*PReflection::fromHandle<T>(object));
    }
}

} // namespace

PComponent::PComponent() : m_componentType(getClassDescriptor<PBase>())
{
}

PComponent& PComponent::operator=(const PComponent& other)
{
    // Only the type is taken. The target keeps m_entity and m_next, since overwriting them would
    // break the chain it may be on.
    m_componentType = other.m_componentType;
    return *this;
}

PComponent::~PComponent()
{
    // The entity would otherwise keep a pointer to a destroyed component on its chain.
    if (m_entity)
        m_entity->removeComponent(*this);
}

PResult PComponent::fixupLoadedComponents(PInstanceList* list)
{
    forEachLoadedObject<PComponent>(list, [list](PComponent& component) { component.m_componentType = list->m_class; });
    return Result::Ok;
}

PEntity& PEntity::operator=(const PEntity& other)
{
    m_worldMatrix = other.m_worldMatrix;
    return *this;
}

PEntity::~PEntity()
{
    // The head moves on before m_next is cleared, or the rest of the chain would be lost. Clearing
    // m_entity keeps a component that outlives the entity from calling removeComponent on it in
    // its own destructor.
    while (PComponent* component = m_firstComponent) {
        m_firstComponent = component->m_next;
        component->m_next = nullptr;
        component->m_entity = nullptr;
    }
}

PTypedObject PEntity::getComponent(const PClassDescriptor& type) const
{
    for (PComponent* component = m_firstComponent; component; component = component->m_next) {
        // Several components can match a common base: asking for PComponent on an entity with a
        // name and an instances component gives whichever was added last.
        if (component->m_componentType->isTypeOf(type))
            return {PReflection::toHandle(component), component->m_componentType};
    }
    return {nullptr, const_cast<PClassDescriptor*>(&type)};
}

PResult PEntity::addComponent(PComponent& component)
{
    // Must come before the loop below, where the component would meet itself and be refused as
    // related.
    if (component.m_entity == this)
        return Result::Ok;
    const PClassDescriptor& type = *component.m_componentType;
    if (!type.isTypeOf(*getClassDescriptor<PComponent>()))
        return Result::AlreadyExists;
    for (PComponent* held = m_firstComponent; held; held = held->m_next) {
        // With a PNameComponent on the chain, a second one is refused, but a PInstancesComponent
        // is admitted because neither class derives from the other.
        if (related(type, *held->m_componentType))
            return Result::AlreadyExists;
    }
    // Every refusal lies above this point, so a refused component stays on its old entity. Removal
    // also clears its links before they are set anew.
    if (component.m_entity)
        component.m_entity->removeComponent(component);
    component.m_entity = this;
    component.m_next = m_firstComponent;
    m_firstComponent = &component;
    return Result::Ok;
}

PResult PEntity::removeComponent(PComponent& component)
{
    // A detached component is refused too, as its m_entity is null.
    if (component.m_entity != this)
        return Result::InvalidArgument;
    // link is the address of the pointer that leads to the current component, so the head needs no
    // special case. On the chain C, B, A, removing B stops with link at C's m_next, which then
    // receives A.
    for (PComponent** link = &m_firstComponent; *link; link = &(*link)->m_next) {
        if (*link == &component) {
            *link = component.m_next;
            component.m_next = nullptr;
            break;
        }
    }
    component.m_entity = nullptr;
    return Result::Ok;
}

int PEntity::pushComponentsOfType(lua_State* state, const char* className) const
{
    const PClassDescriptor* wanted = PNamespace::GetGlobalNamespace().getClassDescriptor(className);
    // Decided before anything is pushed, so -1 leaves the Lua stack as it was; a valid class with
    // no match gives 0.
    if (!wanted || !wanted->isTypeOf(*getClassDescriptor<PComponent>()))
        return -1;
    int count = 0;
    for (PComponent* component = m_firstComponent; component; component = component->m_next) {
        if (component->m_componentType->isTypeOf(*wanted)) {
            // Lua does not grow its stack on a push, so room is made for each component first.
            PScriptStack::ensureSpace(state, 1);
            pushScriptComponent(state, component);
            ++count;
        }
    }
    return count;
}

PInstancesComponent::PInstancesComponent() : PComponent(getClassDescriptor<PInstancesComponent>())
{
}

const PTypedObject& PInstancesComponent::getInstance(uint32_t index) const
{
    return index < m_instances.getCount() ? m_instances.m_els[index] : noObject();
}

PTypedObject PInstancesComponent::getInstanceOfType(const PClassDescriptor* type) const
{
    if (type) {
        for (uint32_t i = 0; i < m_instances.getCount(); ++i) {
            const PTypedObject& instance = m_instances.m_els[i];
            // Only the class is compared: a reference without a class is skipped, while one with a
            // fitting class and a null object is still returned.
            if (instance.m_classDescriptor && instance.m_classDescriptor->isTypeOf(*type))
                return instance;
        }
    }
    return noObject();
}

PNameComponent::PNameComponent() : PComponent(getClassDescriptor<PNameComponent>())
{
    nameComponents().pushFront(this);
}

PNameComponent::PNameComponent(const PNameComponent& other) : PComponent(other), m_name(other.m_name)
{
    // The copy joins as an element of its own, at the front, so a search finds it before the
    // original.
    nameComponents().pushFront(this);
}

PNameComponent& PNameComponent::operator=(const PNameComponent& other)
{
    // The list links are left out on purpose: both components keep their places on the global
    // list, and the target stays on its entity.
    PComponent::operator=(other);
    m_name = other.m_name;
    return *this;
}

PNameComponent::~PNameComponent()
{
    nameComponents().remove(this);
}

PNameComponent* PNameComponent::FindFirstWithName(const char* name)
{
    for (PNameComponent* component : nameComponents()) {
        const char* own = component->m_name.c_str();
        // A null name of its own never reaches strcmp, which requires two valid strings.
        if (name ? own && std::strcmp(own, name) == 0 : !own)
            return component;
    }
    return nullptr;
}

PResult PNameComponent::fixupLoadedNames(PInstanceList* list)
{
    // Each object is then pushed to the front, so the last slot ends up newest: if slots 0 and 2
    // share a name, FindFirstWithName returns slot 2.
    fixupLoadedComponents(list);
    // The links came from the file or the default image, never from a list: joining sets them
    // without following them.
    forEachLoadedObject<PNameComponent>(list, [](PNameComponent& component) { nameComponents().pushFront(&component); });
    return Result::Ok;
}

template <>
struct PClassHooks<PNameComponent> : PComponentHooks<PNameComponent>
{
    static bool construct(void* memory)
    {
        // With null memory nothing is built, and the result only says that the class can be
        // constructed.
        if (memory)
            new (memory) PNameComponent();
        return true;
    }
    // Hides the inherited fix-up, which would set the types but leave loaded names off the global
    // list.
    static PResult postLoadFixup(PInstanceList* list) { return PNameComponent::fixupLoadedNames(list); }
};

template <>
struct PClassHooks<PEntity>
{
    static int pushObjectsOfType(PEntity& entity, lua_State* state, const char* className)
    {
        return entity.pushComponentsOfType(state, className);
    }
};

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PComponent, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_entity, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_next, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_componentType, Vudad::MemberFlags::Attribute10)
    VUDAD_METHOD("getEntity", &Class::getEntity)
    VUDAD_METHOD("getComponentType", &Class::getComponentType)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PEntity, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_firstComponent, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_worldMatrix, Vudad::MemberFlags::Attribute08)
    VUDAD_METHOD("getComponent", &Class::getComponent)
    VUDAD_METHOD("getWorldMatrix", &Class::getWorldMatrix)
    VUDAD_METHOD("setWorldMatrix", &Class::setWorldMatrix)
    VUDAD_RESULT_METHOD("addComponent", &Class::addComponent)
    VUDAD_RESULT_METHOD("removeComponent", &Class::removeComponent)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PInstancesComponent, Vudad::PComponent, Concrete)
    VUDAD_MEMBER(m_instances, 0)
    VUDAD_METHOD("getInstances", &Class::getInstances)
    VUDAD_METHOD("getInstance", &Class::getInstance)
    VUDAD_METHOD("getInstanceCount", &Class::getInstanceCount)
    VUDAD_METHOD("getInstanceOfType", &Class::getInstanceOfType)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PNameComponent, Vudad::PComponent, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_name, 0)
    VUDAD_FUNCTION("FindFirstWithName", &Class::FindFirstWithName)
VUDAD_CLASS_END()
