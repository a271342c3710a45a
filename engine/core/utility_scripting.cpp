#include "engine/core/utility_scripting.h"

#include "engine/core/script_scheduler.h"

#include <lualib.h>

namespace Vudad::PScripting {

PResult PUtilityScripting::initialize()
{
    runClassRegistrations({getClassDescriptor<PScript>(), getClassDescriptor<PScheduler>(),
                           getClassDescriptor<PAsyncProcessHeader>(),
                           getClassDescriptor<PClassCallableMethodScript>()});

    static constexpr PScriptLibrary kLibraries[] = {
        {"math", &luaopen_math},
        {"bit32", &luaopen_bit32},
        {"string", &luaopen_string},
        {"coroutine", &luaopen_coroutine},
    };
    for (const PScriptLibrary& library : kLibraries) {
        const uint32_t count = m_libraries.getCount();
        if (m_libraries.resize(count + 1) == Result::Ok)
            m_libraries.m_els[count] = library;
    }
    return Result::Ok;
}

PResult PUtilityScripting::terminate()
{
    m_libraries.reset();
    return Result::Ok;
}

} // namespace Vudad::PScripting
