#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/extras/entity.h"

// Triggers and the gameplay components that react to them.
namespace Vudad::PGameplay {

class alignas(4) PTrigger : public PBase
{
};

class PQuarryComponent : public Vudad::PComponent
{
};

class PTriggerReceiverComponent : public Vudad::PComponent
{
};

class alignas(4) PTriggerReceiverTypeCallbackData : public PBase
{
};

class PScriptableComponent : public Vudad::PComponent
{
public:
    virtual ~PScriptableComponent() = default;
};

} // namespace Vudad::PGameplay

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PTrigger)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PQuarryComponent)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PTriggerReceiverComponent)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PTriggerReceiverTypeCallbackData)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PScriptableComponent)
