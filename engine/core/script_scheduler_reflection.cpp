/*
 * Describes the scripting classes to the reflection system, giving their fields and the methods
 * and functions that can be reached by name. It also supplies the load hook of
 * PClassCallableMethodScript, which attaches each loaded record so that its script function can be
 * called as a method of a class.
 */
#include "engine/core/instance_list.h"
#include "engine/core/reflection.h"
#include "engine/core/script_scheduler.h"

namespace Vudad {

// Loaded records become methods of their classes.
template <>
struct PClassHooks<PScripting::PClassCallableMethodScript>
{
    // Visits every slot up to m_slotCount and takes no result from attach, so the fixup reports Ok
    // whatever the list holds.
    static PResult postLoadFixup(PInstanceList* list)
    {
        for (uint32_t i = 0; i < list->m_slotCount; ++i)
            PReflection::fromHandle<PScripting::PClassCallableMethodScript>(list->getSlotObject(i))->attach();
        return Result::Ok;
    }
};

} // namespace Vudad

// In these blocks the quoted names are what scripts use, apart from the C++ names beside them:
// changing a string breaks the scripts that call it, while a C++ method can be renamed if its
// pointer here follows.
VUDAD_CLASS_BEGIN(Vudad::PScripting::PScriptCallbackHandler, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_entryPoint, 0)
    VUDAD_MEMBER(m_handler, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PScript, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_scriptChunk, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_functionNames, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_onLoadEntryPoint, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_onUnloadEntryPoint, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_defaultEntryPoint, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_sourceName, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_isPersistent, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_executionInterval, Vudad::MemberFlags::Attribute08)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PAsyncProcessHeader, Vudad::PBase, Concrete)
    VUDAD_METHOD("getAsyncResult", &Class::getAsyncResult)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PScheduler, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_RESULT_METHOD("addScript", &Class::addScript)
    VUDAD_RESULT_METHOD("removeScript", &Class::removeScript)
    VUDAD_FUNCTION("GetCurrentScheduler", &Class::GetCurrentScheduler)
    VUDAD_FUNCTION("GetCurrentScript", &Class::GetCurrentScript)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PClassCallableMethodScript, Vudad::PClassMember, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_script, 0)
    VUDAD_MEMBER(m_nameAsString, 0)
    VUDAD_MEMBER(m_entryPoint, 0)
VUDAD_CLASS_END()
