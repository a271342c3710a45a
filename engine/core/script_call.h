#pragma once

#include "engine/platform/result.h"

struct lua_State;

// Running script code for the engine: errors never propagate into the engine, they are
// logged and the call reports failure.
namespace Vudad::PScripting {

// lua_pcall without message handler. On failure logs (level 3) "execute: lua_pcall failed -
// error code: %d" with the message, and the source name in parentheses when one is given;
// pops the message and returns false.
bool callProtected(lua_State* state, int arguments, int results, const char* sourceName);
// Logs (level 2) the value on top of the stack when it converts to text.
void logTextOnTop(lua_State* state);

// Pushes onto destination a copy of each of count values of source from index first: nil, booleans,
// light userdata, numbers, strings, and the "Vector", "Matrix" and engine-object userdata (as new
// userdata of the same contents). Other values are logged (level 1) and not pushed; an index
// without a value is skipped. The source stack is left as it was. Result::NullPointer for a null
// state, Result::InvalidArgument for the same state or first 0, Result::UnknownError when the
// destination has no room.
PResult copyScriptValues(lua_State* source, lua_State* destination, int first, int count);

} // namespace Vudad::PScripting
