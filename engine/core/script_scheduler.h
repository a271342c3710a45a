#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/class_member.h"

// The reflected classes of the Lua binding and its scheduler.
namespace Vudad::PScripting {

class alignas(4) PScriptCallbackHandler : public PBase
{
};

class alignas(4) PScript : public PBase
{
};

class alignas(4) PAsyncProcessHeader : public PBase
{
};

class alignas(4) PScheduler : public PBase
{
public:
    virtual ~PScheduler() = default;
};

// A script function that scripts see as a method of a class.
class PClassCallableMethodScript : public PClassMember
{
public:
    using PClassMember::PClassMember;
};

} // namespace Vudad::PScripting

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScripting::PScriptCallbackHandler)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScripting::PScript)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScripting::PAsyncProcessHeader)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScripting::PScheduler)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScripting::PClassCallableMethodScript)
