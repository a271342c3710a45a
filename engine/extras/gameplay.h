#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/named_semantic.h"
#include "engine/core/pstring.h"
#include "engine/core/script.h"
#include "engine/core/sharray.h"
#include "engine/core/vectormath.h"
#include "engine/extras/entity.h"

// Triggers and the gameplay components that take part in them. They are data for now: nothing
// tests quarries against triggers or calls the receivers' handlers.
namespace Vudad::PGameplay {

// The kind of a trigger. Clusters naming a kind the program lacks create it on demand.
class PTriggerType : public PNamedSemanticDynamic<PTriggerType>
{
public:
    static constexpr const char* kSemanticTypeName = "PTriggerType";

    constexpr PTriggerType(const char* name, bool dynamic) : PNamedSemanticDynamic(name, dynamic) {}
};

// The kind of a fresh trigger.
extern PTriggerType g_triggerTypeUnset;

// Start-up table step: lists "UnsetTrigger" unless a kind of that name is listed.
void registerTriggerTypes();

class PTriggerReceiverComponent;

class PTrigger : public PBase
{
public:
    PTriggerType* m_type = &g_triggerTypeUnset;
    PSharray<PTriggerReceiverComponent*> m_triggerReceivers; // not owned
    PWorldMatrix* m_localToWorldMatrix = nullptr;           // not owned
    PWorldMatrix m_previousLocalToWorldMatrix;
    bool m_enabled = true;

    // The kind's name is exactly this (case-sensitive); false for null or a trigger without
    // a named kind.
    bool isTriggerType(const char* name) const;
    bool getEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    PWorldMatrix* getLocalToWorldMatrix() const { return m_localToWorldMatrix; }
};

// What a trigger would catch: a box (minimum corner and size) and where it stood before.
class PQuarryComponent : public PComponent
{
public:
    PQuarryComponent();

    PWorldMatrix m_previousLocalToWorldMatrix;
    Vectormath::Scalar::Aos::Vector3 m_min;
    Vectormath::Scalar::Aos::Vector3 m_size;
};

// A script and its entry points for entering and leaving a trigger.
class PTriggerReceiverComponent : public PComponent
{
public:
    PTriggerReceiverComponent();

    PScripting::PScript* m_script = nullptr; // not owned
    void* m_reserved = nullptr;
    PScripting::PScriptCallbackHandler m_entryHandler;
    PScripting::PScriptCallbackHandler m_exitHandler;
};

// A receiver paired with a trigger and a quarry, with the entries counted.
class PTriggerReceiverTypeCallbackData : public PBase
{
public:
    PTypedObject m_triggerReceiverComponent;
    PTrigger* m_trigger = nullptr;
    PQuarryComponent* m_quarryComponent = nullptr;
    uint32_t m_entryCount = 0;

    // The default record: the default receiver (with its class), trigger and quarry. False
    // when one of them has no default object.
    static bool constructDefault(void* memory);
};

// A component whose behaviour is a function of a script.
class PScriptableComponent : public PComponent
{
public:
    virtual ~PScriptableComponent() = default;

    PString m_entryPoint;
    PScripting::PScript* m_script = nullptr;
};

} // namespace Vudad::PGameplay

VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PGameplay::PTriggerType)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PTrigger)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PQuarryComponent)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PTriggerReceiverComponent)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PTriggerReceiverTypeCallbackData)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGameplay::PScriptableComponent)
