#pragma once

#include "engine/core/caller.h"
#include "engine/core/class_member.h"
#include "engine/core/pstring.h"

namespace Vudad::PScripting {

class PScript;

// A Lua function that a class has as a script method: calling the method loads and runs the
// record's script, then calls its entry point with the object and the arguments. Script
// errors are logged (level 3) and give no result.
class PClassCallableMethodScript : public PClassMethod
{
public:
    class PCallerScript final : public PCaller
    {
    public:
        explicit PCallerScript(PClassCallableMethodScript* method) : m_method(method) {}

        // Runs in a context of the running scheduler when one is free, else in the calling
        // state; the arguments (object first) are copied there and the one result back.
        int callFromScript(lua_State* state) override;
        // A script method has no compiled argument list: the caller stores a pointer to a
        // zero-terminated list of argument type tags in the result holder before the call
        // (in its first 8 bytes: the status word widened to a native pointer), and the
        // arguments follow in the packed block. Runs in a context of the default pool, else
        // of the running scheduler; 0 without one. The result is converted by resultType.
        int callTyped(PBase* handle, PTypeTag resultType, void* resultHolder, const unsigned char** cursor) override;
        PTypeTag getResultType() override { return 0; }
        const PTypeTag* getArgumentTypes() override;

        PClassCallableMethodScript* m_method;
    };

    // Attaches a method named name to the class at once (see attach).
    PClassCallableMethodScript(PClassDescriptor* owner, const char* name, PScript* script, const char* entryPoint);
    PClassCallableMethodScript(const PClassCallableMethodScript&) = delete;
    PClassCallableMethodScript& operator=(const PClassCallableMethodScript&) = delete;

    // Makes a record (built in code or loaded) live: fresh list links, the name taken from
    // m_nameAsString, a place at the end of its class's method list unless the name is empty
    // or the class has a method of that name already, and its caller constructed.
    // The cluster loader would run it for every loaded record (this class's post-load
    // fix-up); the name's owned flag is cleared, as the name belongs to m_nameAsString.
    void attach();

    PCallerScript m_callerScript{this};
    PScript* m_script = nullptr;
    PString m_nameAsString;
    PString m_entryPoint;
};

} // namespace Vudad::PScripting
