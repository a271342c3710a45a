#pragma once

#include <concepts>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/pstring.h"
#include "engine/core/simple_double_list.h"
#include "engine/core/typed_object.h"
#include "engine/extras/camera.h"

// Entities: a placement plus a chain of components.
namespace Vudad {

class PEntity;

// A part of an entity. It knows its run-time class, so that scripts and the entity's queries
// see it as what it is. A component is detached (no entity, no next) or on exactly one
// entity's chain.
class PComponent : public PBase
{
public:
    // A component as such: its type is PBase's descriptor, which no entity admits.
    PComponent();
    // A copy takes the type and stays detached: the chain links belong to the original.
    PComponent(const PComponent& other) : m_componentType(other.m_componentType) {}
    PComponent& operator=(const PComponent& other);
    // Leaves its entity.
    ~PComponent();

    PEntity* getEntity() const { return m_entity; }
    const PClassDescriptor& getComponentType() const { return *m_componentType; }

    // Gives every object of a loaded list the list's class as its type.
    static PResult fixupLoadedComponents(PInstanceList* list);

    PComponent* m_next = nullptr;
    PEntity* m_entity = nullptr;
    PClassDescriptor* m_componentType;

protected:
    explicit PComponent(PClassDescriptor* componentType) : m_componentType(componentType) {}
};

// A placement and the components on it, newest first. Owns neither.
class PEntity : public PBase
{
public:
    PEntity() = default;
    // A copy shares the placement but holds no components: they belong to the original.
    PEntity(const PEntity& other) : m_worldMatrix(other.m_worldMatrix) {}
    PEntity& operator=(const PEntity& other);
    // Detaches every component; none is destroyed.
    ~PEntity();

    // The first component of the type or a subclass, with its run-time class; none: {null, type}.
    PTypedObject getComponent(const PClassDescriptor& type) const;
    PWorldMatrix* getWorldMatrix() const { return m_worldMatrix; }
    void setWorldMatrix(PWorldMatrix* worldMatrix) { m_worldMatrix = worldMatrix; }
    // Puts the component first on the chain, taking it from another entity. 0 when it is
    // already here; 18 (nothing changes) for a type that is no component class or is related
    // by derivation to the type of a component already here.
    PResult addComponent(PComponent& component);
    // 5 for a component of another entity (nothing changes); else takes it off the chain.
    PResult removeComponent(PComponent& component);

    // The typed script query: pushes the components of the named class or its subclasses, in
    // chain order; -1 for a name that is no component class.
    int pushComponentsOfType(lua_State* state, const char* className) const;

    PComponent* m_firstComponent = nullptr;
    PWorldMatrix* m_worldMatrix = nullptr;
};

// Typed references to other engine objects, which it does not own.
class PInstancesComponent : public PComponent
{
public:
    PInstancesComponent();

    const PArray<PTypedObject>& getInstances() const { return m_instances; }
    // Past the count: {null, PBase's descriptor}.
    const PTypedObject& getInstance(uint32_t index) const;
    uint32_t getInstanceCount() const { return m_instances.getCount(); }
    // The first reference of the type or a subclass; none or a null type: {null, PBase's descriptor}.
    PTypedObject getInstanceOfType(const PClassDescriptor* type) const;

    PArray<PTypedObject> m_instances;
};

// A name by which an entity is found again. Every name component is on one global list, the
// newest first, from its construction (or, once loaded, from the load's fix-up) to its
// destruction.
class PNameComponent : public PComponent, public PSimpleDoubleListElement<PNameComponent>
{
public:
    PNameComponent();
    PNameComponent(const PNameComponent& other);
    PNameComponent& operator=(const PNameComponent& other);
    ~PNameComponent();

    // The newest component of exactly that name (case-sensitive); for null, the newest with
    // an empty name; an empty text finds none.
    static PNameComponent* FindFirstWithName(const char* name);
    // The components' fix-up, then every object of the list joins the global list in list order.
    static PResult fixupLoadedNames(PInstanceList* list);

    PString m_name;
};

template <typename T>
struct PClassHooks;

// The descriptor operations of every component class: loaded components take their list's
// class, and the loader runs that on every loaded list of the class.
template <typename T>
struct PComponentHooks
{
    static constexpr bool kFixupAfterLoad = true;
    static PResult postLoadFixup(PInstanceList* list) { return PComponent::fixupLoadedComponents(list); }
};

template <typename T>
    requires std::derived_from<T, PComponent>
struct PClassHooks<T> : PComponentHooks<T>
{
};

} // namespace Vudad

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PComponent)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PEntity)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PInstancesComponent)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PNameComponent)
