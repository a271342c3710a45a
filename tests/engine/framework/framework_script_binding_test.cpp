/*
 * Runs small Lua scripts against the framework's registered classes and checks what they can
 * reach: the application, its clock and world, input values by action name, and the sources of an
 * action. The fixture registers the classes, creates the application and then a Lua state. Objects
 * travel to Lua as records of a handle and a class descriptor, and the tests read those records
 * back to see which object and which class a script was given. The last test checks the
 * registration tables themselves.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/class_member.h"
#include "engine/core/script_object.h"
#include "engine/framework/application_classes.h"
#include "engine/framework/input_classes.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/static_engine_objects.h"
#include "tests/engine/core/script_test_support.h"
#include "tests/engine/framework/fake_input_backend.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

// Has no descriptor registered for it here, so a test can tell whether scripts get the registered
// base class or the object's own class.
class GameApplication : public PApplication
{
};

PInputKeySemantic* key(const char* name)
{
    return findInputSemantic<PInputKeySemantic>(name);
}

// Lua over the framework's classes, registered as the application does at start-up. The
// application itself comes when a test makes it.
class FrameworkScripts : public vtest::FakeInputTest
{
protected:
    void SetUp() override
    {
        constructStaticEngineObjects();
        // Registration can outlast a test in the same process, so PBase is registered only when it
        // has not been before.
        if (!getClassDescriptor<PBase>()->isRegistered())
            getClassDescriptor<PBase>()->registerMembers();
        application.emplace();
        application->registerClasses();
        lua = std::make_unique<ScriptTest::LuaState>();
    }
    void TearDown() override
    {
        // The Lua state goes first, because its globals can hold handles into the application.
        lua.reset();
        application.reset();
    }

    // The descriptor passed here, not the object's C++ class, decides the type a script sees.
    void setGlobal(const char* name, PBase* handle, PClassDescriptor* descriptor)
    {
        pushScriptObject(lua->L, handle, descriptor);
        lua_setglobal(lua->L, name);
    }
    const PScriptObjectRecord* global(const char* name)
    {
        // This pushes the value, so -1 below names it as the top of the stack.
        lua_getglobal(lua->L, name);
        return checkScriptObject(lua->L, -1);
    }

    // Optional, so that a test can destroy the application early and look at what scripts get
    // then.
    std::optional<GameApplication> application;
    std::unique_ptr<ScriptTest::LuaState> lua;
};

} // namespace

TEST_F(FrameworkScripts, ScriptsReadTheApplicationsInputByActionName)
{
    hardware.addKeyboard();
    startDevices();
    PInputMapper& mapper = *application->getInputMapper();
    mapper.bindDevices();
    auto* jump = new PInputAction("Jump");
    ASSERT_EQ(jump->addSource(new PInputSourceKey(0, key("Key_A"), nullptr)), 0u);
    ASSERT_EQ(mapper.addAction(jump), 0u);
    // Sets the state the mapper reads without going through a poll. The array starts at the first
    // key value, 27, so Key_A is index 0.
    mapper.m_keyboards[0]->m_queryState[0] = 1; // Key_A down

    // The run returns the error text, and an empty string means that the script succeeded.
    ASSERT_EQ(lua->run("unknown = GetApplicationForScript():getInput('x')\n"
                       "jump = GetApplicationForScript():getInput('Jump')\n"
                       "lower = GetApplicationForScript():getInput('jump')\n"),
              "");
    EXPECT_EQ(lua->number("unknown"), 0);
    EXPECT_EQ(lua->number("jump"), 1);
    EXPECT_EQ(lua->number("lower"), 0); // names compare exactly
}

TEST_F(FrameworkScripts, TheApplicationReachesScriptsAsAPApplicationWithItsClock)
{
    ASSERT_EQ(lua->run("app = GetApplicationForScript()\n"
                       "frames = app:getFrameCount()\n"
                       "total = app:getTotalElapsedTime()\n"
                       "frame = app:getElapsedTime()\n"
                       "world = app.m_world\n"),
              "");
    const PScriptObjectRecord* record = global("app");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_classDescriptor, getClassDescriptor<PApplication>()); // not GameApplication's
    // Handles are PBase pointers, and a base can lie at another address than the whole object, so
    // the cast comes before the comparison.
    EXPECT_EQ(record->m_handle, static_cast<PBase*>(&*application));
    EXPECT_EQ(lua->number("frames"), 0);
    EXPECT_EQ(lua->number("total"), 0);
    EXPECT_EQ(lua->number("frame"), 0);
    record = global("world");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_handle, static_cast<PBase*>(&application->m_world));

    // Once the application is destroyed, the same function must hand out nil and not a record with
    // a stale handle.
    application.reset();
    ASSERT_EQ(lua->run("none = GetApplicationForScript() == nil"), "");
    lua_getglobal(lua->L, "none");
    EXPECT_TRUE(lua_toboolean(lua->L, -1));
}

TEST_F(FrameworkScripts, AnObjectOfAnotherClassIsRefusedWithBothNames)
{
    PInputAction action("Jump");
    setGlobal("action", &action, getClassDescriptor<PInputAction>());
    // The dot call passes the action explicitly as the object, where a colon call on the
    // application would pass the application. The chunk name "=call" makes Lua start the message
    // with "call:1:".
    EXPECT_EQ(lua->run("GetApplicationForScript().getInput(action, 'x')", "=call"),
              "call:1: Object pointer obtained from script was of type \"PInputAction\" when an object of type "
              "\"PApplication\" was required.\n");
}

TEST_F(FrameworkScripts, ActionsHandTheirSourcesAndTheirClassesToScriptsWithinRange)
{
    PInputAction action("Move");
    auto* left = new PInputSourceKey(0, key("Key_A"), nullptr);
    ASSERT_EQ(action.addSource(left), 0u);
    // A null source is accepted and takes up index 1, which separates an empty entry from an index
    // past the end.
    ASSERT_EQ(action.addSource(nullptr), 0u);
    setGlobal("action", &action, getClassDescriptor<PInputAction>());
    // A table built from two nils has length 0, so one number checks both calls. Index 1 is the
    // null entry, 2 is past the two sources and -1 lies before them.
    ASSERT_EQ(lua->run("source = action:getInputAt(0)\n"
                       "class = action:getInputType(0)\n"
                       "empty = #{action:getInputAt(1), action:getInputType(1)}\n"
                       "beyond = #{action:getInputAt(2), action:getInputType(2)}\n"
                       "negative = #{action:getInputAt(-1), action:getInputType(-1)}\n"),
              "");
    const PScriptObjectRecord* source = global("source");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->m_handle, static_cast<PBase*>(left));
    EXPECT_EQ(source->m_classDescriptor, getClassDescriptor<PBase>()); // not the source's own class
    const PScriptObjectRecord* type = global("class");
    ASSERT_NE(type, nullptr);
    // The type of a source is handed over as an object too: its handle is the descriptor of
    // PInputSourceKey, and its class is that of descriptors.
    EXPECT_EQ(type->m_handle, static_cast<PBase*>(getClassDescriptor<PInputSourceKey>()));
    EXPECT_EQ(type->m_classDescriptor, getClassDescriptor<PClassDescriptor>());
    // Both are nil for a null entry and for an index past the sources.
    EXPECT_EQ(lua->number("empty"), 0);
    EXPECT_EQ(lua->number("beyond"), 0);
    EXPECT_EQ(lua->number("negative"), 0);
}

TEST_F(FrameworkScripts, TheApplicationsTableIsRegisteredOnceInItsOrder)
{
    // SetUp has already registered the classes, so a repeated call must leave the lists as they
    // are. If it appended again, getInput would be followed by a second getTotalElapsedTime.
    application->registerClasses(); // a second time
    PClassDescriptor* descriptor = getClassDescriptor<PApplication>();
    std::vector<std::string> methods;
    for (PClassMethod* method : descriptor->m_methods)
        methods.push_back(method->m_name);
    const std::vector<std::string> expected = {"getTotalElapsedTime", "getElapsedTime", "getFrameCount", "getInput"};
    EXPECT_EQ(methods, expected);
    ASSERT_NE(descriptor->m_functions.getFirst(), nullptr);
    EXPECT_STREQ(descriptor->m_functions.getFirst()->m_name, "GetApplicationForScript");
    // No successor after the first entry means that the list holds exactly one function.
    EXPECT_EQ(descriptor->m_functions.getNext(descriptor->m_functions.getFirst()), nullptr);
    ASSERT_NE(descriptor->m_dataMembers.getFirst(), nullptr);
    EXPECT_STREQ(descriptor->m_dataMembers.getFirst()->m_name, "m_world");
    EXPECT_EQ(descriptor->m_dataMembers.getFirst()->m_type, getClassDescriptor<PWorld>());

    const PTypeTag* getInput = descriptor->findMethod("getInput")->m_caller->getArgumentTypes();
    // The object itself is the first argument and the name the second. A tag of 0 closes the list.
    EXPECT_EQ(getInput[0], makeTypeTag(descriptor, true));
    EXPECT_EQ(getInput[1], makeTypeTag(getType<PChar>(), true));
    EXPECT_EQ(getInput[2], 0u);
    EXPECT_EQ(descriptor->findMethod("getFrameCount")->m_caller->getResultType(),
              makeTypeTag(getType<PInt32>(), false));
    EXPECT_EQ(descriptor->findFunction("GetApplicationForScript")->m_caller->getResultType(),
              makeTypeTag(getClassDescriptor<PTypedObject>(), false));
    // A viewport cannot be built for the default of an abstract application.
    EXPECT_FALSE(getClassDescriptor<PApplicationViewport>()->constructInPlace(nullptr));
}
