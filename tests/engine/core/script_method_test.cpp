/*
 * Checks methods that sit in a class descriptor like compiled ones but whose bodies are Lua
 * functions. Constructing a PClassCallableMethodScript, or fixing one up after loading, enters it
 * in its class under a method name; a call then finds the entry function in the record's script
 * and runs it. Lua code calls such methods on an object directly, while C++ goes through callTyped
 * with type tags and packed argument bytes and needs a default context pool. The last test checks
 * copyScriptValues alone, which carries values from one Lua state to another.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/instance_list.h"
#include "engine/core/script_call.h"
#include "engine/core/script_object.h"
#include "engine/core/script_scheduler.h"
#include "engine/core/script_vector.h"
#include "engine/core/vectormath.h"
#include "tests/engine/core/script_test_support.h"

using namespace Vudad;
using namespace Vudad::PScripting;
using ScriptTest::Crate;
using ScriptTest::setScript;
using ScriptTest::LuaState;
using vtest::LogCapture;

namespace {

// combine gives each argument its own weight in the sum, so the result alone tells which ones
// arrived. notAFunction is nil, so a record naming it has nothing to call.
constexpr const char* kMethods = "function describe(crate, unit) return crate:getWeight() .. unit end\n"
                                 "function combine(crate, a, b, c, other, text)\n"
                                 "  return a * 10 + b + (c and 1 or 0) + (other and 100 or 0) + (text and 1000 or 0)\n"
                                 "end\n"
                                 "function same(crate) return crate end\n"
                                 "function number() return 12 end\n"
                                 "notAFunction = nil\n";

class ScriptMethods : public testing::Test
{
protected:
    void SetUp() override
    {
        ScriptTest::constructCrateClass();
        setScript(script, kMethods);
        pushScriptObject(caller.L, &crate, getClassDescriptor<Crate>());
        lua_setglobal(caller.L, "crate");
    }
    // The default pool is shared beyond this fixture; left set, it would point at a destroyed
    // member once the test ends.
    void TearDown() override { PScriptContextPool::setDefault(nullptr); }

    PCaller* method(const char* name) { return getClassDescriptor<Crate>()->findMethod(name)->m_caller; }

    // A pool of one context over the state, the engine's default one.
    void installDefaultPool(LuaState& state)
    {
        ASSERT_EQ(pool.m_contexts.resize(1), Result::Ok);
        pool.m_contexts.m_els[0].m_state = state.L;
        PScriptContextPool::setDefault(&pool);
    }

    LuaState caller;
    PScriptContextPool pool;
    PScript script;
    Crate crate;
};

} // namespace

TEST_F(ScriptMethods, AScriptMethodIsCalledLikeACompiledOneFromScripts)
{
    // Constructing a record enters it in the class, and destroying it takes it out again, so these
    // three last only as long as the test.
    PClassCallableMethodScript describe(getClassDescriptor<Crate>(), "describe", &script, "describe");
    PClassCallableMethodScript missing(getClassDescriptor<Crate>(), "missing", &script, "notAFunction");
    PClassCallableMethodScript silent(getClassDescriptor<Crate>(), "silent", &script, "");
    EXPECT_EQ(getClassDescriptor<Crate>()->findMethod("describe"), &describe);

    // The table length counts what came back: a call with nothing to run yields no usable value
    // and does not stop the chunk. The crate's weight is 7, hence "7l".
    ASSERT_EQ(caller.run("text = crate:describe('l')\n"
                         "none = #{crate:missing()}\n"
                         "quiet = #{crate:silent()}\n"),
              "");
    lua_getglobal(caller.L, "text");
    EXPECT_STREQ(lua_tostring(caller.L, -1), "7l");
    EXPECT_EQ(caller.number("none"), 0);
    EXPECT_EQ(caller.number("quiet"), 0);
}

TEST_F(ScriptMethods, DuringAPassTheMethodRunsInTheNextContextAndCopiesValuesBothWays)
{
    PClassCallableMethodScript describe(getClassDescriptor<Crate>(), "describe", &script, "describe");
    LuaState outer;
    LuaState inner;
    PScheduler scheduler;
    // The pass takes the first context for tick, and the method call inside it takes the second,
    // so two are needed at once.
    ASSERT_EQ(scheduler.m_contextPool.m_contexts.resize(2), Result::Ok);
    scheduler.m_contextPool.m_contexts.m_els[0].m_state = outer.L;
    scheduler.m_contextPool.m_contexts.m_els[1].m_state = inner.L;
    PScript tick;
    // before stays in a local variable across both calls, so kept shows that the caller's own
    // stack survives the nested run.
    setScript(tick,
              "function tick(crate)\n"
              "  local before = 'kept'\n"
              "  count = #{crate:describe(' litres')}\n"
              "  text = crate:describe(' litres')\n"
              "  kept = before\n"
              "end\n",
              {"tick"});
    ASSERT_EQ(scheduler.addScript(tick, PTypedObject{&crate, getClassDescriptor<Crate>()}, "tick", 1), Result::Ok);
    ASSERT_EQ(scheduler.runFrame(0), Result::Ok);

    EXPECT_EQ(outer.number("count"), 1);
    lua_getglobal(outer.L, "text");
    EXPECT_STREQ(lua_tostring(outer.L, -1), "7 litres");
    lua_getglobal(outer.L, "kept");
    EXPECT_STREQ(lua_tostring(outer.L, -1), "kept");
    lua_getglobal(inner.L, "describe"); // the method's script ran in the other state
    EXPECT_TRUE(lua_isfunction(inner.L, -1));
    lua_getglobal(outer.L, "describe");
    EXPECT_TRUE(lua_isnil(outer.L, -1));
    EXPECT_EQ(lua_gettop(inner.L), 1); // nothing of the call was left behind
}

TEST_F(ScriptMethods, ARecordDoesNotReplaceAMethodOfTheSameName)
{
    PClassCallableMethodScript shadow(getClassDescriptor<Crate>(), "getWeight", &script, "number");
    // The compiled getWeight was there first and keeps the name, yet the record still gets a
    // caller of its own.
    EXPECT_NE(getClassDescriptor<Crate>()->findMethod("getWeight"), &shadow);
    EXPECT_EQ(shadow.m_caller, &shadow.m_callerScript);
}

TEST_F(ScriptMethods, EngineCodeCallsTheMethodInAContextWithTypedArguments)
{
    LogCapture log;
    PClassCallableMethodScript combine(getClassDescriptor<Crate>(), "combine", &script, "combine");
    PClassCallableMethodScript same(getClassDescriptor<Crate>(), "same", &script, "same");
    PClassCallableMethodScript number(getClassDescriptor<Crate>(), "number", &script, "number");
    LuaState context;

    // The type list's pointer goes in the holder's first 8 bytes: the status word widened to
    // a native pointer. Without a context there is nowhere to run.
    const PTypeTag noArguments[] = {0};
    // On return the same bytes hold the status in the first 4 and the result behind it at its
    // natural alignment: a 32-bit integer at offset 4, a double or a pointer at offset 8.
    alignas(8) unsigned char holder[16];
    const PTypeTag* list = noArguments;
    std::memcpy(holder, &list, sizeof(list));
    const unsigned char* cursor = nullptr;
    const PTypeTag doubleTag = makeTypeTag(getType<double>(), false);
    EXPECT_EQ(combine.m_caller->callTyped(&crate, doubleTag, holder, &cursor), 0);
    installDefaultPool(context);

    // An int, a double, a bool, an object and a text (which cannot be passed).
    const PTypeTag types[] = {makeTypeTag(getType<PInt32>(), false), doubleTag, makeTypeTag(getType<bool>(), false),
                              makeTypeTag(getClassDescriptor<PBase>(), true), makeTypeTag(getType<PChar>(), true), 0};
    // Every argument takes one 8-byte slot, whatever its size: the values start at offsets 0, 8,
    // 16 and 24. The text's slot at 32 stays zero.
    alignas(8) unsigned char arguments[40] = {};
    const int64_t a = 3;
    const double b = 0.5;
    // Its first byte is zero, so reading the bool as a single byte would give false.
    const uint32_t c = 0x100; // a non-zero 32-bit word
    const void* other = &crate;
    std::memcpy(arguments, &a, 8);
    std::memcpy(arguments + 8, &b, 8);
    std::memcpy(arguments + 16, &c, 4);
    std::memcpy(arguments + 24, &other, 8);
    list = types;
    std::memcpy(holder, &list, sizeof(list));
    cursor = arguments;
    // The refused text does not stop the call: combine sees nil for it, and 3 * 10 + 0.5 + 1 + 100
    // = 131.5 comes back, without the 1000.
    ASSERT_EQ(combine.m_caller->callTyped(&crate, doubleTag, holder, &cursor), 1);
    uint32_t status;
    double result;
    std::memcpy(&status, holder, 4);
    std::memcpy(&result, holder + 8, 8);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(result, 30 + 0.5 + 1 + 100);
    EXPECT_TRUE(log.contains(1, "Unable to copy argument 5 from varargs list to context\n"));
    EXPECT_EQ(pool.m_inUse, 0u);

    const PTypeTag objectTag = makeTypeTag(getClassDescriptor<PBase>(), true);
    list = noArguments;
    // The previous call wrote its status and result over the list pointer, so it has to be stored
    // again before each call.
    std::memcpy(holder, &list, sizeof(list));
    ASSERT_EQ(same.m_caller->callTyped(&crate, objectTag, holder, &cursor), 1);
    PBase* object;
    std::memcpy(&object, holder + 8, 8);
    EXPECT_EQ(object, &crate);

    std::memcpy(holder, &list, sizeof(list));
    ASSERT_EQ(number.m_caller->callTyped(&crate, makeTypeTag(getType<PInt32>(), false), holder, &cursor), 1);
    int32_t integer;
    std::memcpy(&integer, holder + 4, 4);
    EXPECT_EQ(integer, 12);

    // A number where an object is wanted is an error of the script, not of the process.
    std::memcpy(holder, &list, sizeof(list));
    // number returns 12, and the conversion to an object fails inside the protected call. Lua's
    // error code 2 means a runtime error and type 3 is a number; the engine caller just gets 0.
    EXPECT_EQ(number.m_caller->callTyped(&crate, objectTag, holder, &cursor), 0);
    EXPECT_TRUE(log.contains(3, "execute: lua_pcall failed - error code: 2\nUnable to obtain object pointer from "
                                "script - found another type of data instead (Lua type 3)\n\n"));
    std::memcpy(holder, &list, sizeof(list));
    EXPECT_EQ(number.m_caller->callTyped(&crate, makeTypeTag(getType<PChar>(), true), holder, &cursor), 0);
    EXPECT_TRUE(log.contains(1, "Unable to get return value context\n"));
    EXPECT_EQ(lua_gettop(context.L), 0);

    std::memset(holder, 0, sizeof(holder)); // no type list
    EXPECT_EQ(number.m_caller->callTyped(&crate, objectTag, holder, &cursor), 0);
    // A script function declares no types, so its caller reports none; the types come with each
    // call instead.
    EXPECT_EQ(number.m_caller->getResultType(), 0u);
    EXPECT_EQ(number.m_caller->getArgumentTypes()[0], 0u);
}

TEST_F(ScriptMethods, LoadedRecordsBecomeMethodsOfTheirClassAtFixUp)
{
    PClassDescriptor* recordClass = getClassDescriptor<PClassCallableMethodScript>();
    recordClass->registerMembers();
    EXPECT_EQ(recordClass->findDataMember("m_script")->m_flags, MemberFlags::Pointer);
    EXPECT_NE(recordClass->findDataMember("m_entryPoint"), nullptr);

    // A record as the loader leaves it: borrowed strings and an owned-name flag from the file.
    alignas(2) static const char kDescribe[] = "describe";
    // The record is built in raw storage because the instance list takes the slot over below and
    // its clear() runs the destructor; nothing else may destroy it.
    alignas(PClassCallableMethodScript) unsigned char slot[sizeof(PClassCallableMethodScript)];
    // With no class given, the record cannot enter one yet; that is left to the fix-up.
    auto* loaded = new (slot) PClassCallableMethodScript(nullptr, nullptr, &script, nullptr);
    loaded->m_classDescriptor = getClassDescriptor<Crate>();
    loaded->m_flags = MemberFlags::OwnedName;
    ASSERT_EQ(loaded->m_nameAsString.setExternalBuffer(kDescribe, sizeof(kDescribe)), Result::Ok);
    ASSERT_EQ(loaded->m_entryPoint.setExternalBuffer(kDescribe, sizeof(kDescribe)), Result::Ok);
    loaded->m_caller = nullptr;

    PInstanceList list(nullptr, recordClass);
    ASSERT_TRUE(list.setStorage(1, sizeof(slot), slot));
    EXPECT_EQ(recordClass->postLoadFixup(&list), Result::Ok);
    EXPECT_EQ(getClassDescriptor<Crate>()->findMethod("describe"), loaded);
    EXPECT_EQ(loaded->m_flags, 0u); // its class must not free the name
    EXPECT_EQ(loaded->m_caller, &loaded->m_callerScript);
    ASSERT_EQ(caller.run("text = crate:describe('cl')"), "");
    lua_getglobal(caller.L, "text");
    EXPECT_STREQ(lua_tostring(caller.L, -1), "7cl");

    list.clear(); // destroying the record takes it out of the class
    EXPECT_EQ(getClassDescriptor<Crate>()->findMethod("describe"), nullptr);
}

TEST(ScriptValueCopy, ValuesCrossBetweenStatesByTypeAndTheSourceStaysAsItWas)
{
    LogCapture log;
    LuaState source;
    LuaState destination;
    // marker only lends its address. The object pushed below is not a real PBase, so the copy must
    // carry pointer and class across without looking into it.
    int marker = 0;
    lua_pushnil(source.L);
    lua_pushboolean(source.L, 1);
    lua_pushlightuserdata(source.L, &marker);
    lua_pushnumber(source.L, 2.5);
    // The length is given explicitly because the zero byte inside would end a C string after "a".
    lua_pushlstring(source.L, "a\0b", 3);
    pushScriptVector(source.L, 1, 2, 3, 4);
    Vectormath::Scalar::Aos::Matrix4 matrix = Vectormath::Scalar::Aos::Matrix4::identity();
    pushScriptMatrix(source.L, matrix);
    pushScriptObject(source.L, reinterpret_cast<PBase*>(&marker), getClassDescriptor<PBase>());
    lua_newtable(source.L);
    lua_pushcfunction(source.L, [](lua_State*) { return 0; });
    lua_newuserdata(source.L, 4);

    // Indices 1 to 8 are copied in order; the table, function and plain userdata at 9 to 11 are
    // logged and skipped. Skipped values leave no gap and do not turn the result into an error.
    EXPECT_EQ(copyScriptValues(source.L, destination.L, 1, 12), Result::Ok); // index 12 holds nothing
    EXPECT_EQ(lua_gettop(source.L), 11);
    ASSERT_EQ(lua_gettop(destination.L), 8);
    EXPECT_TRUE(lua_isnil(destination.L, 1));
    EXPECT_TRUE(lua_toboolean(destination.L, 2));
    EXPECT_EQ(lua_touserdata(destination.L, 3), &marker);
    EXPECT_EQ(lua_tonumberx(destination.L, 4, nullptr), 2.5);
    size_t length = 0;
    const char* text = lua_tolstring(destination.L, 5, &length);
    EXPECT_EQ(std::string(text, length), std::string("a\0b", 3));
    const float* vector = testScriptVector(destination.L, 6);
    ASSERT_NE(vector, nullptr);
    EXPECT_NE(vector, testScriptVector(source.L, 6));
    EXPECT_EQ(vector[3], 4.0f);
    ASSERT_NE(testScriptMatrix(destination.L, 7), nullptr);
    EXPECT_EQ(testScriptMatrix(destination.L, 7)[15], 1.0f);
    ASSERT_NE(checkScriptObject(destination.L, 8), nullptr);
    EXPECT_EQ(checkScriptObject(destination.L, 8)->m_handle, reinterpret_cast<PBase*>(&marker));
    EXPECT_TRUE(log.contains(1, "Unsupported type being copied between script contexts: 'table'\n"));
    EXPECT_TRUE(log.contains(1, "Unsupported type being copied between script contexts: 'function'\n"));
    EXPECT_TRUE(log.contains(1, "Unsupported user data being copied between script contexts\n"));

    // A missing state, the same state on both ends and index 0, since Lua counts stack slots from
    // 1, are refused.
    EXPECT_EQ(copyScriptValues(nullptr, destination.L, 1, 1), Result::NullPointer);
    EXPECT_EQ(copyScriptValues(source.L, source.L, 1, 1), Result::InvalidArgument);
    EXPECT_EQ(copyScriptValues(source.L, destination.L, 0, 1), Result::InvalidArgument);
}
