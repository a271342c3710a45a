#pragma once

#include "engine/core/type.h"

struct lua_State;

namespace Vudad {

// The thunk behind one script method or static script function.
class PCaller
{
public:
    virtual ~PCaller() = default;
    // Called with the object (methods) and the arguments on the script stack; pops them
    // and returns the number of results pushed (0 or 1).
    virtual int callFromScript(lua_State* state) = 0;
    // Calls with arguments taken from a packed block (see script_callers.h), advancing
    // the cursor. Stores the result and returns 1 only when a holder is given and
    // resultType is the caller's own result type; the call is made in any case, except
    // that a method is not called for a null handle.
    virtual int callTyped(PBase* handle, PTypeTag resultType, void* resultHolder, const unsigned char** cursor) = 0;
    virtual PTypeTag getResultType() = 0; // 0 for none
    // Zero-terminated; a method's list starts with its class (as a pointer tag).
    virtual const PTypeTag* getArgumentTypes() = 0;
};

} // namespace Vudad
