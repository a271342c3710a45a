#pragma once

struct lua_State;

namespace Vudad::PScripting {

// Prepares a Lua state for the engine's script values; whoever creates the state calls it
// (the engine creates none). Creates (or refills) the registry metatables:
//   "VudadObject"  obj.name gives the script method of that name of the object's class or
//                  of an ancestor, else the value of the data member (nil for neither);
//                  obj.name = value sets a data member (a script error for no such member);
//   "Vector"       v.x, v.y, v.z, v.w, and the setters setX ... setW of Vector4 (w kept);
//   "Matrix"       m[1] ... m[16] in Matrix4 order.
// Then every static script function of the classes registered in the global namespace
// becomes a global of its name ("GetApplicationForScript", "GetCurrentScheduler", ...).
void openScriptBindings(lua_State* state);

} // namespace Vudad::PScripting
