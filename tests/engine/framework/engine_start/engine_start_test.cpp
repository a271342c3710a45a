/*
 * Starts and stops the whole engine and checks what is registered, listed or reachable in between.
 * The EngineStart fixture constructs the static engine objects before each test and stops the
 * engine after it, so a test may leave it running. ProbeModule shows which modules a start or stop
 * reached, the listing helpers turn the engine's type lists into names, and loadThroughCluster
 * sends an object through a cluster file in memory and back. Engine state belongs to the process,
 * so the pool test makes its starts in child processes.
 */
#include "engine/core/caller.h"
#include "engine/core/class_member.h"
#include "engine/core/cluster.h"
#include "engine/core/log.h"
#include "engine/core/namespace.h"
#include "engine/core/reflection.h"
#include "engine/core/script_object.h"
#include "engine/core/script_timer.h"
#include "engine/core/static_object.h"
#include "engine/core/thread_pool.h"
#include "engine/core/thread_pool_immediate.h"
#include "engine/core/thread_pool_work_stealing.h"
#include "engine/core/timer.h"
#include "engine/core/type_registry.h"
#include "engine/core/utility.h"
#include "engine/core/utility_scripting.h"
#include "engine/extras/utility_text.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/rendering/gl/cg_compile_options.h"
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/gl_buffer_pool_lock.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/rendering/texture_format.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "engine/serialization/utility_serialization.h"
#include "tests/engine/core/fake_clocks.h"
#include "tests/engine/core/script_test_support.h"
#include "tests/support/log_capture.h"
#include "tools/cluster_writer/cluster_writer.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>
#include <string>
#include <vector>

using namespace Vudad;
using Vudad::PRendering::PSceneRenderPassType;

namespace {

// A cluster object that names a scene render pass type.
struct PassHolder : PBase
{
    // A reference the cluster file stores by name; the loader turns that name back into a listed
    // pass type, which loadPassName returns.
    PSceneRenderPassType* m_passType = nullptr;
};

} // namespace

// The engine's start does not register this class, so the test that uses it constructs the
// descriptor and registers its members by hand before loading.
VUDAD_DECLARE_CLASS_DESCRIPTOR(PassHolder)
VUDAD_CLASS_BEGIN(PassHolder, Vudad::PBase, Concrete)
VUDAD_MEMBER(m_passType, 0)
VUDAD_CLASS_END()

namespace {

// terminateEngine does nothing when no start has completed, so TearDown also suits tests that
// stopped the engine themselves or whose start failed.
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
    // Construction alone puts a probe among the modules that a start runs, and its destruction
    // takes it out again; the failing-module test relies on both.
    ProbeModule(const char* name, PResult answer) : PUtility(name, 255), m_answer(answer) {}
    PResult initialize() override
    {
        // Counted before answering, so a probe told to fail still shows that it was reached.
        ++m_initialized;
        return m_answer;
    }
    PResult terminate() override
    {
        ++m_terminated;
        return Result::Ok;
    }

    // Returned by initialize only; terminate answers Ok whatever is set here.
    PResult m_answer;
    int m_initialized = 0;
    int m_terminated = 0;
};

std::vector<std::string> listedRenderDataTypes()
{
    // Follows the links from getFirst to the null at the end, so the names keep list order and an
    // empty list gives an empty vector.
    std::vector<std::string> names;
    for (PGeometry::PRenderDataType* type = PGeometry::PRenderDataType::getFirst(); type;
         type = type->getNext())
        names.push_back(type->m_name);
    return names;
}

std::vector<std::string> listedPassTypes()
{
    PArray<PSceneRenderPassType*, 4> types;
    // EXPECT and not ASSERT, because ASSERT returns without a value, which a function with a
    // result cannot do.
    EXPECT_EQ(PSceneRenderPassType::listAll(types), Result::Ok);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < types.getCount(); ++i)
        names.push_back(types.m_els[i]->m_name);
    return names;
}

// The exact list order once the static objects exist, with no dynamic types. The seven text types
// stand in reverse of their enum: pass type 0 is "RenderText_AlphaBlend" at index 8, pass type 6
// is at index 2.
const std::vector<std::string> kStaticPassTypes = {"NULL",
                                                   "Opaque",
                                                   "RenderText_SoftEdgesAndGlow",
                                                   "RenderText_SoftEdgesAndShadow",
                                                   "RenderText_SoftEdgesAndOutline",
                                                   "RenderText_SoftEdges",
                                                   "RenderText_HardEdges",
                                                   "RenderText_AlphaTest",
                                                   "RenderText_AlphaBlend"};

// Writes the object into a cluster file and loads that into the cluster; the loaded copy.
template <typename T> T* loadThroughCluster(const T& object, PCluster& cluster)
{
    Tools::PClusterWriter writer;
    writer.addList(*getClassDescriptor<T>(), &object, 1);
    std::vector<unsigned char> file;
    EXPECT_EQ(writer.write(file), Result::Ok);
    PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
    EXPECT_EQ(PSerialization::loadClusterFromStream(stream, cluster), Result::Ok);
    // The first list whose class is T holds the one object written, so its first object is the
    // copy wanted.
    for (PInstanceList* list : cluster.getInstanceLists()) {
        if (list->m_class == getClassDescriptor<T>())
            return static_cast<T*>(list->m_class->objectOf(list->m_firstObject));
    }
    // This marks the test as failed but lets it run on, so callers have to check for null before
    // using the result.
    ADD_FAILURE() << "nothing loaded";
    return nullptr;
}

// The pass type a loaded object names when the file names it so (the type written need not
// be listed).
PSceneRenderPassType* loadPassName(const char* name, PCluster& cluster)
{
    // The local only lends its name to the file. The pointer that comes back is the listed type
    // the loader found or created for that name, never this object, so it may outlive the
    // function.
    PSceneRenderPassType named(name, false);
    PassHolder holder;
    holder.m_passType = &named;
    PassHolder* loaded = loadThroughCluster(holder, cluster);
    return loaded ? loaded->m_passType : nullptr;
}

bool isRegisteredClass(const char* name)
{
    // Two steps, because a name can be known without belonging to a registered class: "float" has
    // a type, and a descriptor can exist while the engine is stopped.
    PType* type = findTypeByName(name);
    PClassDescriptor* descriptor = type ? type->getClassDescriptorView() : nullptr;
    return descriptor && descriptor->isRegistered();
}

int callThunk(lua_State* state)
{
    // Upvalue 1 is the light userdata that scriptTime bound to the closure. What callFromScript
    // returns goes straight to Lua, which takes it as the number of results on the stack.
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
    // Only the name lookup is checked for these, since the list mixes classes with plain types
    // such as "float".
    for (const char* name :
         {"PTimer", "Vector3", "Vector4", "Quat", "Point3", "Matrix3", "Matrix4", "PMatrix4", "PMatrix4x3",
          "PRenderDataType", "PContextSwitch", "PTextureFormatBase", "float"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(findTypeByName(name), nullptr);
    }
    EXPECT_EQ(PNamespace::GetGlobalNamespace().getState(), PNamespace::Initialised);
    EXPECT_EQ(getClassDescriptor<PBase>()->getClassIndex(), 0);
    EXPECT_TRUE(PSerialization::isSerializationReady());

    // Position is checked as well as presence: with 32 types, size() - 13 is index 19.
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
    // A null link means the list holds one option. The same check after the second start would
    // find another entry if starting had added the option again.
    EXPECT_EQ(option->m_next, nullptr);
    EXPECT_TRUE(PRendering::getGLBufferPoolLock().isInitialized());

    // From here each thing the start set up is checked in its stopped state, before a second start
    // shows that it can all be built again.
    terminateEngine();
    EXPECT_FALSE(isEngineRunning());
    EXPECT_FALSE(PRendering::getGLBufferPoolLock().isInitialized());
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
    // Has to exist before the start, which runs the modules listed at that moment.
    ProbeModule probe("Probe", Result::Ok);
    ASSERT_EQ(initializeEngine(), Result::Ok);
    const double startTime = getEngineStartTime();
    const uint32_t classes = PClassDescriptor::getClassCounter();

    EXPECT_EQ(initializeEngine(), Result::Ok);
    EXPECT_EQ(probe.m_initialized, 1);
    // Exact comparison is right here: the second call must leave the stored time alone, not
    // compute a close one.
    EXPECT_EQ(getEngineStartTime(), startTime);
    EXPECT_EQ(PClassDescriptor::getClassCounter(), classes);

    // Two stops after two start calls still terminate the module only once.
    terminateEngine();
    terminateEngine();
    EXPECT_EQ(probe.m_terminated, 1);
}

TEST_F(EngineStart, AFailingModuleStopsTheStartWithItsCode)
{
    // Constructed first yet reached second: of two probes the newer one runs earlier, so a start
    // that carried on after the failure would show up in this counter.
    ProbeModule later("Later", Result::Ok); // listed behind the failing one
    {
        // The inner scope ends this probe's life before the next start, which can then get as far
        // as `later`.
        ProbeModule failing("Failing", Result::UnknownError);
        EXPECT_EQ(initializeEngine(), Result::UnknownError);
        EXPECT_EQ(failing.m_initialized, 1);
        EXPECT_EQ(later.m_initialized, 0);
        // A failed start has to look like no start at all: not running, serialization not ready
        // and no render data types listed.
        EXPECT_FALSE(isEngineRunning());
        EXPECT_FALSE(PSerialization::isSerializationReady());
        EXPECT_TRUE(listedRenderDataTypes().empty());

        terminateEngine(); // the start did not complete: nothing to stop
        EXPECT_EQ(failing.m_terminated, 0);
    }
    EXPECT_EQ(initializeEngine(), Result::Ok);
    EXPECT_EQ(later.m_initialized, 1);
}

// Calls the method as a script would, in a Lua state of its own, and returns the seconds. A failed
// call or a result that is no number gives -1.0, which neither expected time can match.
double scriptTime(PClassMethod* getTime)
{
    lua_State* state = luaL_newstate();
    lua_pushlightuserdata(state, getTime->m_caller);
    lua_pushcclosure(state, callThunk, 1);
    // The protected call turns a script error into a status, where a plain call would end the
    // process through Lua's panic handler.
    const bool called = lua_pcall(state, 0, 1, 0) == LUA_OK && lua_isnumber(state, -1);
    // Read before lua_close, which frees the stack that holds the number.
    const double seconds = called ? lua_tonumber(state, -1) : -1.0;
    lua_close(state);
    return seconds;
}

// On a machine up for three days, its clocks standing still until the test moves them, the script
// clock counts from the engine's start, not from the boot.
TEST_F(EngineStart, ScriptTimeCountsFromTheEngineStart)
{
    // 259,200,000 ms, which fits in 32 bits. The tick count made from it is widened to 64 bits
    // before multiplying, since the product may not fit.
    constexpr uint32_t kUpMilliseconds = 3u * 24u * 3600u * 1000u;
    vtest::FakeClocks::reset(kUpMilliseconds,
                             int64_t(kUpMilliseconds) * (vtest::FakeClocks::kTicksPerSecond / 1000));
    // Has to come before the start, which takes its start time from whichever clocks are
    // installed.
    setClockSources(&vtest::FakeClocks::kSources);
    // Puts the system clocks back however the body ends, including the early return of a failed
    // ASSERT. It runs before TearDown, so the engine is stopped with the system clocks in place.
    struct SystemClocksAfter
    {
        ~SystemClocksAfter() { setClockSources(nullptr); }
    } restore;
    ASSERT_EQ(initializeEngine(), Result::Ok);
    PClassMethod* getTime = getClassDescriptor<PTimer>()->findFunction("GetTime");
    ASSERT_NE(getTime, nullptr);
    // A clock counting from the boot would give 259200 here, not 0.
    EXPECT_DOUBLE_EQ(scriptTime(getTime), 0.0);
    vtest::FakeClocks::advance(1500);
    EXPECT_DOUBLE_EQ(scriptTime(getTime), 1.5);
}

// The pool is chosen once per process, so each choice is made in a process of its own.
TEST_F(EngineStart, TheWorkerCountChoosesThePool)
{
    // This style runs the test program anew for each child rather than going on from a fork of
    // this process, so no pool chosen here reaches the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto startWith = [](uint32_t workers, bool workStealing) {
        // A count of 1 is left unset on purpose, so the first case also shows that one worker is
        // the default.
        if (workers != 1)
            setWorkerThreadCount(workers);
        constructStaticEngineObjects();
        const bool started = initializeEngine() == Result::Ok;
        PThreadPool* pool = PThreadPool::getThreadPool();
        // A null pool fails either cast, so a missing pool counts as the wrong kind.
        const bool kind = workStealing ? dynamic_cast<PThreadPoolWorkStealing*>(pool) != nullptr
                                       : dynamic_cast<PThreadPoolImmediate*>(pool) != nullptr;
        // The exit code is the only thing the parent sees: 0 if the start, the pool's kind and the
        // worker count all match, otherwise 1. Exiting here also means that TearDown never runs in
        // the child.
        std::exit(started && kind && PThreadPool::getWorkerCount() == workers ? 0 : 1);
    };
    EXPECT_EXIT(startWith(1, false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(startWith(4, true), testing::ExitedWithCode(0), "");
}

TEST_F(EngineStart, TheRenderingAndTextModulesKeepTheScenePassTypes)
{
    constexpr uint32_t count = PText::kTextPassTypeCount;
    const PText::PUtilityText& text = PStaticObject<PText::PUtilityText>::get();
    // Compared before any start, since the text module's pass types exist as soon as the static
    // objects do. For i = 0 the index is 7 + 1 - 0 = 8, for i = 6 it is 2.
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(text.getPassType(PText::PTextPassType(i))->m_name, kStaticPassTypes[count + 1 - i]);

    ASSERT_EQ(initializeEngine(), Result::Ok);
    EXPECT_NE(findTypeByName("PSceneRenderPassType"), nullptr);
    EXPECT_EQ(findTypeByName("PSceneRenderPassType"), getType<PSceneRenderPassType>());
    EXPECT_EQ(listedPassTypes(), kStaticPassTypes);
    // The stop below has to drop this dynamic type and keep the nine static ones, which stay
    // listed with no engine running.
    ASSERT_NE(PSceneRenderPassType::FindOrCreateDynamic("ZT_Ripple"), nullptr);
    terminateEngine();
    EXPECT_EQ(listedPassTypes(), kStaticPassTypes);
}

TEST_F(EngineStart, ClustersFindPassTypesInAnyCaseAndCreateAMissingOneOnce)
{
    ASSERT_EQ(initializeEngine(), Result::Ok);
    constructClassDescriptor<PassHolder>();
    // The guard keeps the members from being registered a second time when the descriptor already
    // is.
    if (!getClassDescriptor<PassHolder>()->isRegistered())
        getClassDescriptor<PassHolder>()->registerMembers();
    {
        // The inner scope destroys the three clusters before terminateEngine runs.
        vtest::LogCapture log;
        PCluster first, second, third;
        // A match that differs only in case yields the engine's own object; the list stays as it
        // was and nothing is logged.
        EXPECT_EQ(loadPassName("opaque", first), &PRendering::g_sceneRenderPassTypeOpaque);
        EXPECT_EQ(listedPassTypes(), kStaticPassTypes);
        EXPECT_TRUE(log.lines.empty());

        PSceneRenderPassType* created = loadPassName("ZT_Shimmer", second);
        ASSERT_NE(created, nullptr);
        EXPECT_STREQ(created->m_name, "ZT_Shimmer");
        EXPECT_EQ(created->m_dynamic, 1);
        // Passes are numbered when the engine starts, so a type created afterwards has no index
        // yet.
        EXPECT_EQ(created->m_index, -1);
        EXPECT_EQ(PSceneRenderPassType::getFirst(), created);
        // The first load fixed the spelling. This one finds the same object, which is why the log
        // still holds a single line for both.
        EXPECT_EQ(loadPassName("zt_SHIMMER", third), created);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.contains(MessageTrace, "PNamedSemanticDynamic::FindOrCreateDynamic : Performance "
                                               "warning - allocating freelist on demand for "
                                               "'ZT_Shimmer'.\n"));
    }
    terminateEngine();
    EXPECT_EQ(listedPassTypes(), kStaticPassTypes);
}

TEST_F(EngineStart, TexturesComeFromClustersWithTheirFormatByNameAndWithoutTargets)
{
    ASSERT_EQ(initializeEngine(), Result::Ok);
    PRendering::PTexture2D texture;
    ASSERT_EQ(texture.setDimensionsAndFormat(
                  1024, 600, PRendering::getTextureFormatRecord(PRendering::TextureFormatId::DEPTH32), 0),
              Result::Ok);
    texture.m_memoryType = 3;
    // Constructing the target attaches it to the texture and sets RenderTargetAttached, so the
    // object written has a target and the copy can be seen to lack one.
    PRendering::PRenderTarget target(texture);
    PCluster cluster;
    PRendering::PTexture2D* loaded = loadThroughCluster(texture, cluster);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->getFormatName(), "DEPTH32");
    EXPECT_EQ(loaded->m_width, 1024u);
    EXPECT_EQ(loaded->m_height, 600u);
    // The longer side decides: 1024 halves ten times before it reaches 1.
    EXPECT_EQ(loaded->m_maxMipLevel, 10u);
    EXPECT_EQ(loaded->m_memoryType, 3);
    EXPECT_EQ(loaded->getOwningRenderTarget(), nullptr);
    // The flags are data and travel as written; the target does not.
    EXPECT_EQ(loaded->m_textureFlags,
              PRendering::TextureFlags::FullMipChain | PRendering::TextureFlags::RenderTargetAttached);

    // Scripts read the format's name.
    ScriptTest::LuaState lua;
    pushScriptObject(lua.L, PReflection::toHandle(loaded), getClassDescriptor<PRendering::PTexture2D>());
    lua_setglobal(lua.L, "texture");
    // An empty string from run means that the script raised no error.
    ASSERT_EQ(lua.run("name = texture:getFormatName()"), "");
    lua_getglobal(lua.L, "name");
    EXPECT_STREQ(lua_tostring(lua.L, -1), "DEPTH32");

    // The reflected members are what travels in a cluster. The owning target is not among them,
    // which is why the loaded texture has none.
    std::vector<std::string> members;
    for (PClassDataMember* member : getClassDescriptor<PRendering::PTextureCommonBase>()->m_dataMembers)
        members.push_back(member->m_name);
    EXPECT_EQ(members, (std::vector<std::string>{"m_format", "m_memoryType", "m_mipmapCount", "m_maxMipLevel",
                                                 "m_textureFlags"}));
}
