#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/extras/camera.h"

// Entities: a placement plus a chain of components.
namespace Vudad {

class PEntity;

class PComponent : public PBase
{
public:
    PComponent* m_next = nullptr;
    PEntity* m_entity = nullptr;
    // The component's run-time class: scripts receive the component as an object of it.
    PClassDescriptor* m_componentType = nullptr;
};

class alignas(4) PEntity : public PBase
{
};

class PInstancesComponent : public PComponent
{
};

class PNameComponent : public PComponent
{
};

} // namespace Vudad

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PComponent)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PEntity)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PInstancesComponent)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PNameComponent)
