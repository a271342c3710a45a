#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/reflection_handles.h"
#include "engine/core/script_object.h"
#include "engine/extras/rendering_extras.h"
#include "engine/rendering/extras_interface.h"
#include "tests/engine/core/script_test_support.h"

namespace ExtrasTest {

// Builds and registers the given classes, in order, with their handle offsets, as engine start-up
// would, the extras handed to rendering first.
template <typename... T>
void registerClasses()
{
    Vudad::PRendering::setExtrasInterface(Vudad::getRenderingExtras());
    ScriptTest::constructScriptClassDescriptors();
    (Vudad::constructClassDescriptor<T>(), ...);
    for (Vudad::PClassDescriptor* descriptor : {Vudad::getClassDescriptor<T>()...})
        if (!descriptor->isRegistered()) {
            descriptor->registerMembers();
            descriptor->computeBaseOffsets();
        }
}

// Lua over the engine's scripting module, with objects handed to it as globals.
class Scripts : public testing::Test
{
protected:
    template <typename T>
    void setGlobal(const char* name, T* object)
    {
        Vudad::pushScriptObject(lua.L, Vudad::PReflection::toHandle(object), Vudad::getClassDescriptor<T>());
        lua_setglobal(lua.L, name);
    }

    ScriptTest::LuaState lua;
};

} // namespace ExtrasTest
