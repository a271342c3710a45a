#include "engine/core/script_method.h"

#include <cstring>
#include <new>

#include <lua.h>

#include "engine/core/basic_types.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/log.h"
#include "engine/core/reflection_handles.h"
#include "engine/core/script_call.h"
#include "engine/core/script_object.h"
#include "engine/core/script_scheduler.h"
#include "engine/core/script_values.h"

namespace Vudad::PScripting {

namespace {

using PReflection::storeResult;
using PReflection::takeSlot;

// How a basic type travels from a packed argument block into a script, and from a script
// result into a result holder.
struct PBasicTransfer
{
    PType* (*type)();
    void (*push)(lua_State* state, const unsigned char** cursor);
    void (*store)(lua_State* state, void* holder); // pops the value
};

template <typename T>
void pushArgument(lua_State* state, const unsigned char** cursor)
{
    if constexpr (std::is_floating_point_v<T>)
        lua_pushnumber(state, takeSlot<double>(cursor));
    else if constexpr (sizeof(T) == 8)
        pushBasicToScript<T>(state, takeSlot<T>(cursor));
    else
        pushBasicToScript<T>(state, T(takeSlot<uint32_t>(cursor))); // the low bits of a 32-bit word
}

template <typename T>
void storeValue(lua_State* state, void* holder)
{
    storeResult(holder, readBasicFromScript<T>(state));
}

template <typename T>
constexpr PBasicTransfer transferOf()
{
    return {&getType<T>, &pushArgument<T>, &storeValue<T>};
}

constexpr PBasicTransfer kBasicTransfers[] = {
    transferOf<bool>(),    transferOf<PChar>(),  transferOf<PUInt8>(), transferOf<PInt16>(),
    transferOf<PUInt16>(), transferOf<PInt32>(), transferOf<PUInt32>(), transferOf<PUInt64>(),
    transferOf<PInt64>(),  transferOf<float>(),  transferOf<double>(),
};

const PBasicTransfer* findBasicTransfer(PTypeTag tag)
{
    if (isPointerTag(tag))
        return nullptr;
    for (const PBasicTransfer& transfer : kBasicTransfers)
        if (transfer.type() == getTypeOfTag(tag))
            return &transfer;
    return nullptr;
}

PTypeTag objectPointerTag()
{
    return makeTypeTag(getClassDescriptor<PBase>(), true);
}

void pushObjectOrNil(lua_State* state, PBase* object)
{
    if (object)
        pushScriptObject(state, object, getClassDescriptor<PBase>());
    else
        lua_pushnil(state);
}

// Pushes the arguments the list names; returns how many were pushed.
int pushArguments(lua_State* state, const PTypeTag* types, const unsigned char** cursor)
{
    int pushed = 0;
    for (int i = 0; types[i]; ++i) {
        lua_checkstack(state, 1);
        if (const PBasicTransfer* transfer = findBasicTransfer(types[i])) {
            transfer->push(state, cursor);
        } else if (types[i] == objectPointerTag()) {
            pushObjectOrNil(state, takeSlot<PBase*>(cursor));
        } else {
            printMessage(MessageWarning, "Unable to copy argument %d from varargs list to context\n", i + 1);
            continue;
        }
        ++pushed;
    }
    return pushed;
}

// Reads the engine object on top of the stack into the slot the light userdata at 1 points
// to. Run protected: the accessor raises script errors, which outside a call would end the
// process.
int readObjectResult(lua_State* state)
{
    auto* slot = static_cast<PBase**>(lua_touserdata(state, 1));
    *slot = getObjectPointerFromScript(state, getClassDescriptor<PBase>());
    return 0;
}

// Converts the result on top of the stack into the holder and pops it; false for a type
// the call cannot give.
bool storeScriptResult(lua_State* state, PTypeTag resultType, void* holder)
{
    if (const PBasicTransfer* transfer = findBasicTransfer(resultType)) {
        transfer->store(state, holder);
        return true;
    }
    if (resultType == objectPointerTag()) {
        PBase* object = nullptr;
        lua_pushcfunction(state, &readObjectResult);
        lua_pushlightuserdata(state, &object);
        lua_pushvalue(state, -3);
        const bool read = callProtected(state, 2, 0, nullptr);
        lua_settop(state, -2);
        if (read)
            storeResult(holder, object);
        return read;
    }
    printMessage(MessageWarning, "Unable to get return value context\n");
    lua_settop(state, -2);
    return false;
}

// Loads the method's script into the state and runs its chunk; false (logged) when that fails.
bool prepareScript(const PClassCallableMethodScript& method, lua_State* state)
{
    return method.m_script && method.m_script->loadChunk(state) && callProtected(state, 0, 0, nullptr);
}

} // namespace

int PClassCallableMethodScript::PCallerScript::callFromScript(lua_State* state)
{
    const char* entryPoint = m_method->m_entryPoint.c_str();
    if (!entryPoint || !*entryPoint)
        return 0;
    PScheduler* running = PScheduler::GetCurrentScheduler();
    PAcquiredContext context(running ? &running->m_contextPool : nullptr);
    lua_State* target = context.getState() ? context.getState() : state;
    if (!prepareScript(*m_method, target))
        return 0;
    const int arguments = lua_gettop(state);
    const int base = lua_gettop(target);
    lua_getglobal(target, entryPoint);
    if (lua_isnil(target, -1)) {
        lua_settop(target, base);
        return 0;
    }
    if (target == state) {
        lua_checkstack(state, arguments);
        for (int i = 1; i <= arguments; ++i)
            lua_pushvalue(state, i);
    } else {
        copyScriptValues(state, target, 1, arguments);
    }
    // What was copied: values that cannot cross between states are left out.
    if (!callProtected(target, lua_gettop(target) - base - 1, 1, nullptr))
        return 0;
    if (target != state) {
        copyScriptValues(target, state, base + 1, 1);
        lua_settop(target, base);
    }
    return lua_gettop(state) - arguments;
}

int PClassCallableMethodScript::PCallerScript::callTyped(PBase* handle, PTypeTag resultType, void* resultHolder,
                                                         const unsigned char** cursor)
{
    const PTypeTag* types = nullptr;
    if (resultHolder)
        std::memcpy(&types, resultHolder, sizeof(types));
    const char* entryPoint = m_method->m_entryPoint.c_str();
    if (!types || !entryPoint || !*entryPoint)
        return 0;
    PAcquiredContext fromDefault(PScriptContextPool::getDefault());
    PScheduler* running = PScheduler::GetCurrentScheduler();
    PAcquiredContext fromScheduler(fromDefault.getState() || !running ? nullptr : &running->m_contextPool);
    lua_State* state = fromDefault.getState() ? fromDefault.getState() : fromScheduler.getState();
    if (!state || !prepareScript(*m_method, state))
        return 0;
    const int base = lua_gettop(state);
    lua_getglobal(state, entryPoint);
    if (lua_isnil(state, -1)) {
        lua_settop(state, base);
        return 0;
    }
    lua_checkstack(state, 1);
    pushObjectOrNil(state, handle);
    const int arguments = 1 + pushArguments(state, types, cursor);
    if (!callProtected(state, arguments, 1, nullptr))
        return 0;
    return storeScriptResult(state, resultType, resultHolder) ? 1 : 0;
}

const PTypeTag* PClassCallableMethodScript::PCallerScript::getArgumentTypes()
{
    static const PTypeTag kNone[] = {0};
    return kNone;
}

PClassCallableMethodScript::PClassCallableMethodScript(PClassDescriptor* owner, const char* name, PScript* script,
                                                       const char* entryPoint)
    : PClassMethod(owner, nullptr, 0), m_script(script)
{
    m_nameAsString.assign(name);
    m_entryPoint.assign(entryPoint);
    attach();
}

void PClassCallableMethodScript::attach()
{
    // A loaded record carries the links of the object it was copied from; they are pointed
    // back at itself without touching those stale neighbours.
    new (static_cast<PSimpleDoubleListElement<PClassMember>*>(this)) PSimpleDoubleListElement<PClassMember>();
    // The name is m_nameAsString's: neither the record nor its class may free it.
    m_flags &= ~MemberFlags::OwnedName;
    m_name = m_nameAsString.c_str();
    if (m_classDescriptor)
        m_classDescriptor->addMethod(this);
    new (&m_callerScript) PCallerScript(this);
    m_caller = &m_callerScript;
}

} // namespace Vudad::PScripting
