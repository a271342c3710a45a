#pragma once

#include <cstdint>

struct lua_State;

namespace Vudad {

class PBase;
class PClassDescriptor;
struct PTypedObject;

// An engine object in a script: a full userdata holding its class and its handle, with
// the metatable the registry keeps under "VudadObject" (none while that entry is absent).
struct PScriptObjectRecord
{
    PClassDescriptor* m_classDescriptor;
    PBase* m_handle;
};

void pushScriptObject(lua_State* state, PBase* handle, PClassDescriptor* descriptor);
// The engine object, "Vector" and "Matrix" userdata: a new full userdata of size bytes with
// the registry's metatable of that name (none while the entry is absent); returns its data.
void* pushScriptUserdata(lua_State* state, unsigned size, const char* metatable);
// The data of the full userdata at the stack index when its metatable is the registry's
// entry of that name, else null. The stack is left as it was.
void* testScriptUserdata(lua_State* state, int index, const char* metatable);
// The record at the stack index when the value is an engine object, else null. The
// stack is left as it was.
PScriptObjectRecord* checkScriptObject(lua_State* state, int index);

// Reads the object pointer on top of the stack for a T* (required = T's class): pops a
// handle or nil; raises a script error for a handle of another class or any other value.
PBase* getObjectPointerFromScript(lua_State* state, PClassDescriptor* required);
// The same for a T&: always pops; raises for anything but a handle of T or a subclass.
PBase* getObjectReferenceFromScript(lua_State* state, PClassDescriptor* required);
// A handle on top is popped and gives {handle, its class or PBase's}; any other value
// gives {null, PBase's} and stays on the stack.
PTypedObject readTypedObjectFromScript(lua_State* state);
// An object argument of a typed call: objects cannot travel in a packed argument block, so
// this logs that and gives {null, PBase's}; no argument slot is consumed.
PTypedObject takeTypedObjectFromArguments();
// The referred object with its own class; nil when it is null.
void pushTypedObject(lua_State* state, const PTypedObject& object);

// The few stack operations the generated bindings need, so that their templates do not
// include the Lua headers.
namespace PScriptStack {
void ensureSpace(lua_State* state, int count);
// A call with fewer values than its callee reads gets nils for the missing last ones, so
// that reading them never pops below the call's own stack.
void padArguments(lua_State* state, int count);
void pushNil(lua_State* state);
void pushString(lua_State* state, const char* text);
const char* popString(lua_State* state); // points into the script's string
} // namespace PScriptStack

} // namespace Vudad
