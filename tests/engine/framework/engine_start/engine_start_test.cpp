#include "engine/core/caller.h"
#include "engine/core/class_member.h"
#include "engine/core/namespace.h"
#include "engine/core/script_timer.h"
#include "engine/core/static_object.h"
#include "engine/core/thread_pool.h"
#include "engine/core/thread_pool_immediate.h"
#include "engine/core/thread_pool_work_stealing.h"
#include "engine/core/timer.h"
#include "engine/core/type_registry.h"
#include "engine/core/utility.h"
#include "engine/core/utility_scripting.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/rendering/gl/cg_compile_options.h"
#include "engine/rendering/render_data_type.h"
#include "engine/serialization/utility_serialization.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>
#include <string>
#include <vector>

using namespace Vudad;

namespace {

class EngineStart : public testing::Test
{
protected:
    void SetUp() override { constructStaticEngineObjects(); }
    void TearDown() override { terminateEngine(); }
};

// Records that it ran and answers with its code.
class ProbeModule final : public PUtility
{
public:
    ProbeModule(const char* name, PResult answer) : PUtility(name, 255), m_answer(answer) {}
    PResult initialize() override
    {
        ++m_initialized;
        return m_answer;
    }
    PResult terminate() override
    {
        ++m_terminated;
        return Result::Ok;
    }

    PResult m_answer;
    int m_initialized = 0;
    int m_terminated = 0;
};

std::vector<std::string> listedRenderDataTypes()
{
    std::vector<std::string> names;
    for (PGeometry::PRenderDataType* type = PGeometry::PRenderDataType::getFirst(); type;
         type = type->getNext())
        names.push_back(type->m_name);
    return names;
}

bool isRegisteredClass(const char* name)
{
    PType* type = findTypeByName(name);
    PClassDescriptor* descriptor = type ? type->getClassDescriptorView() : nullptr;
    return descriptor && descriptor->isRegistered();
}

int callThunk(lua_State* state)
{
    auto* caller = static_cast<PCaller*>(lua_touserdata(state, lua_upvalueindex(1)));
    return caller->callFromScript(state);
}

} // namespace

TEST_F(EngineStart, StartRegistersTheEngineAndStopTakesItDownAgain)
{
    ASSERT_EQ(initializeEngine(), Result::Ok);
    EXPECT_TRUE(isEngineRunning());
    for (const char* name : {"PBase", "PCluster", "PCameraOrthographic", "PRandomGenerator", "PTexture2D",
                             "PRenderTargetGL", "PShadowSplit", "PMeshSegment", "PDynamicSegmentDesc",
                             "PClusterHeader", "PInstanceListHeader", "PNode", "PBitmapFont", "PLODGroup",
                             "PModifierNetworkInfoPacket", "PScript", "PSpriteAnimationInfoInstance"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isRegisteredClass(name));
    }
    for (const char* name :
         {"PTimer", "Vector3", "Vector4", "Quat", "Point3", "Matrix3", "Matrix4", "PMatrix4", "PMatrix4x3",
          "PRenderDataType", "PContextSwitch", "PTextureFormatBase", "float"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(findTypeByName(name), nullptr);
    }
    EXPECT_EQ(PNamespace::GetGlobalNamespace().getState(), PNamespace::Initialised);
    EXPECT_EQ(getClassDescriptor<PBase>()->getClassIndex(), 0);
    EXPECT_TRUE(PSerialization::isSerializationReady());

    std::vector<std::string> types = listedRenderDataTypes();
    ASSERT_EQ(types.size(), 32u);
    EXPECT_EQ(types.front(), "ZT_InstanceColor3");
    EXPECT_EQ(types.back(), "ScreenVertex");
    EXPECT_EQ(types[types.size() - 13], "ST"); // "LightMapST" entered before it
    EXPECT_EQ(PGeometry::PRenderDataType::find("VertexIndexWithRestart"), nullptr);
    ASSERT_NE(PGeometry::PRenderDataType::find("InstanceTransform1"), nullptr);
    EXPECT_EQ(PGeometry::PRenderDataType::find("InstanceTransform1")->m_perInstance, 1u);

    const PArray<PScripting::PScriptLibrary>& libraries =
        PStaticObject<PScripting::PUtilityScripting>::get().getLibraries();
    const char* const libraryNames[] = {"math", "bit32", "string", "coroutine"};
    ASSERT_EQ(libraries.getCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(libraries.m_els[i].name, libraryNames[i]);

    PRendering::PCgCompileOption* option = PRendering::getCgCompileOptions(6150);
    ASSERT_NE(option, nullptr);
    EXPECT_STREQ(option->m_text, "MaxLocalParams=256");
    EXPECT_EQ(option->m_isProfileOption, 1);
    EXPECT_EQ(option->m_next, nullptr);

    terminateEngine();
    EXPECT_FALSE(isEngineRunning());
    EXPECT_FALSE(PSerialization::isSerializationReady());
    EXPECT_TRUE(listedRenderDataTypes().empty());
    EXPECT_EQ(PStaticObject<PScripting::PUtilityScripting>::get().getLibraries().getCount(), 0u);
    EXPECT_FALSE(getClassDescriptor<PBase>()->isRegistered());
    EXPECT_EQ(PNamespace::GetGlobalNamespace().getState(), PNamespace::NotInitialised);
    terminateEngine(); // a second stop does nothing
    EXPECT_FALSE(isEngineRunning());

    // Started again, everything comes back, the options list unchanged.
    ASSERT_EQ(initializeEngine(), Result::Ok);
    EXPECT_TRUE(isRegisteredClass("PTexture2D"));
    EXPECT_EQ(listedRenderDataTypes().size(), 32u);
    EXPECT_EQ(PRendering::getCgCompileOptions(6150)->m_next, nullptr);
}

TEST_F(EngineStart, ASecondStartReturnsAtOnceAndChangesNothing)
{
    ProbeModule probe("Probe", Result::Ok);
    ASSERT_EQ(initializeEngine(), Result::Ok);
    const double startTime = getEngineStartTime();
    const uint32_t classes = PClassDescriptor::getClassCounter();

    EXPECT_EQ(initializeEngine(), Result::Ok);
    EXPECT_EQ(probe.m_initialized, 1);
    EXPECT_EQ(getEngineStartTime(), startTime);
    EXPECT_EQ(PClassDescriptor::getClassCounter(), classes);

    terminateEngine();
    terminateEngine();
    EXPECT_EQ(probe.m_terminated, 1);
}

TEST_F(EngineStart, AFailingModuleStopsTheStartWithItsCode)
{
    ProbeModule later("Later", Result::Ok); // listed behind the failing one
    {
        ProbeModule failing("Failing", Result::UnknownError);
        EXPECT_EQ(initializeEngine(), Result::UnknownError);
        EXPECT_EQ(failing.m_initialized, 1);
        EXPECT_EQ(later.m_initialized, 0);
        EXPECT_FALSE(isEngineRunning());
        EXPECT_FALSE(PSerialization::isSerializationReady());
        EXPECT_TRUE(listedRenderDataTypes().empty());

        terminateEngine(); // the start did not complete: nothing to stop
        EXPECT_EQ(failing.m_terminated, 0);
    }
    EXPECT_EQ(initializeEngine(), Result::Ok);
    EXPECT_EQ(later.m_initialized, 1);
}

TEST_F(EngineStart, ScriptTimeStartsNearZero)
{
    ASSERT_EQ(initializeEngine(), Result::Ok);
    PClassMethod* getTime = getClassDescriptor<PTimer>()->findFunction("GetTime");
    ASSERT_NE(getTime, nullptr);

    lua_State* state = luaL_newstate();
    lua_pushlightuserdata(state, getTime->m_caller);
    lua_pushcclosure(state, callThunk, 1);
    ASSERT_EQ(lua_pcall(state, 0, 1, 0), LUA_OK);
    ASSERT_TRUE(lua_isnumber(state, -1));
    const double seconds = lua_tonumber(state, -1);
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 1.0);
    lua_close(state);
}

// The pool is chosen once per process, so each choice is made in a process of its own.
TEST_F(EngineStart, TheWorkerCountChoosesThePool)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto startWith = [](uint32_t workers, bool workStealing) {
        if (workers != 1)
            setWorkerThreadCount(workers);
        constructStaticEngineObjects();
        const bool started = initializeEngine() == Result::Ok;
        PThreadPool* pool = PThreadPool::getThreadPool();
        const bool kind = workStealing ? dynamic_cast<PThreadPoolWorkStealing*>(pool) != nullptr
                                       : dynamic_cast<PThreadPoolImmediate*>(pool) != nullptr;
        std::exit(started && kind && PThreadPool::getWorkerCount() == workers ? 0 : 1);
    };
    EXPECT_EXIT(startWith(1, false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(startWith(4, true), testing::ExitedWithCode(0), "");
}
