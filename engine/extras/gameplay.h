#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/pstring.h"
#include "engine/extras/entity.h"

namespace Vudad::PScripting {
class PScript;
}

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

// A component whose behaviour is a function of a script.
class PScriptableComponent : public Vudad::PComponent
{
public:
    virtual ~PScriptableComponent() = default;

    PString m_entryPoint;
    PScripting::PScript* m_script = nullptr;
};

} // namespace Vudad::PGameplay

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PTrigger)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PQuarryComponent)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PTriggerReceiverComponent)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PTriggerReceiverTypeCallbackData)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PScriptableComponent)
