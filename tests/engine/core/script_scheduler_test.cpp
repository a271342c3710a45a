/*
 * Exercises a scheduler that calls named Lua functions on native objects, every frame or at longer
 * intervals. addScript turns a request into an entry on m_scheduled, with a phase chosen from the
 * per-frame counters in m_frameLoad; runFrame then runs the due entries in a context taken from
 * the scheduler's pool, while an entry with a state of its own is run there by execute.
 * removeScript unlinks matching entries, or only marks them while a pass runs, and gives their
 * load back. The tests look at entries and counters directly and see what the scripts did through
 * Lua globals.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/caller.h"
#include "engine/core/script_object.h"
#include "engine/core/script_scheduler.h"
#include "tests/engine/core/script_test_support.h"

using namespace Vudad;
using namespace Vudad::PScripting;
using ScriptTest::Crate;
using ScriptTest::setScript;
using ScriptTest::LuaState;
using vtest::LogCapture;

namespace {

PTypedObject typed(Crate& crate)
{
    return PTypedObject{&crate, getClassDescriptor<Crate>()};
}

std::vector<uint16_t> phases(const PScheduler& scheduler) // newest first
{
    std::vector<uint16_t> result;
    for (const PScheduledScript* entry = scheduler.m_scheduled; entry; entry = entry->m_next)
        result.push_back(entry->m_phase);
    return result;
}

class Scheduling : public testing::Test
{
protected:
    void SetUp() override
    {
        ScriptTest::constructCrateClass();
        // Class functions become globals only in states created afterwards, so this has to come
        // before the tests make theirs; some scripts rely on GetCurrentScheduler and
        // GetCurrentScript.
        getClassDescriptor<PScheduler>()->registerMembers();
        first.m_weight = 1;
        second.m_weight = 2;
    }

    // A context of the scheduler's pool over a state of its own.
    LuaState& addContext()
    {
        // Held by pointer so that the returned reference stays valid when the vector grows.
        states.push_back(std::make_unique<LuaState>());
        const uint32_t count = scheduler.m_contextPool.m_contexts.getCount();
        EXPECT_EQ(scheduler.m_contextPool.m_contexts.resize(count + 1), Result::Ok);
        scheduler.m_contextPool.m_contexts.m_els[count].m_state = states.back()->L;
        return *states.back();
    }

    // Declared before the scheduler and therefore destroyed after it, because the pool's contexts
    // point at these states.
    std::vector<std::unique_ptr<LuaState>> states;
    PScheduler scheduler;
    PScript script;
    Crate first;
    Crate second;
};

} // namespace

TEST_F(Scheduling, AddScriptNamesTheFunctionByItsIndexInTheScript)
{
    setScript(script, "", {"setup", "tick"});
    EXPECT_EQ(scheduler.addScript(script, typed(first), nullptr, 1), Result::NullPointer);
    EXPECT_EQ(scheduler.addScript(script, typed(first), "missing", 1), Result::NotFound);
    EXPECT_EQ(scheduler.m_scheduled, nullptr);
    EXPECT_EQ(scheduler.m_frameLoad[0], 0);

    std::string name = "tick"; // the same characters, another pointer
    ASSERT_EQ(scheduler.addScript(script, typed(first), name.c_str(), 3), Result::Ok);
    const PScheduledScript& entry = *scheduler.m_scheduled;
    EXPECT_EQ(entry.m_functionIndex, 1);
    EXPECT_EQ(entry.m_script, &script);
    EXPECT_EQ(entry.m_object, &first);
    EXPECT_EQ(entry.m_class, getClassDescriptor<Crate>());
    EXPECT_EQ(entry.m_interval, 3);
    EXPECT_EQ(entry.m_removed, 0u);
    EXPECT_EQ(entry.m_ownState, nullptr);
}

TEST_F(Scheduling, EntriesOfOneIntervalSpreadOverTheLeastLoadedPhases)
{
    setScript(script, "", {"tick"});
    // Each new entry takes the phase with the smallest summed load, the lowest one on a tie. The
    // first gets 0 and loads the even frames, the second finds the odd ones empty and gets 1, and
    // the third meets a tie and gets 0 again; the list shows the newest first.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 2), Result::Ok);
    EXPECT_EQ(phases(scheduler), (std::vector<uint16_t>{0, 1, 0}));
    EXPECT_EQ(scheduler.m_frameLoad[0], 2);
    EXPECT_EQ(scheduler.m_frameLoad[1], 1);
    EXPECT_EQ(scheduler.m_frameLoad[254], 2);
    EXPECT_EQ(scheduler.m_frameLoad[255], 1);

    // The even frames carry twice the load: phase 1 of interval 3 meets one even frame less.
    EXPECT_EQ(scheduler.choosePhase(3), 1);
    // 256 mod 3 = 1: frame 255 is left out of the sums, so its load does not count for phase 0.
    PScheduler fresh;
    fresh.m_frameLoad[255] = 5;
    EXPECT_EQ(fresh.choosePhase(3), 0);
    // Frame 252 is 3 * 84 and does count, so phase 0 now sums to 1 and phase 1, still at 0, wins.
    fresh.m_frameLoad[252] = 1;
    EXPECT_EQ(fresh.choosePhase(3), 1);
    // An interval longer than the 256 frames leaves no full round to sum, and intervals 0 and 1
    // have only phase 0 to offer.
    EXPECT_EQ(scheduler.choosePhase(257), 0);
    EXPECT_EQ(scheduler.choosePhase(1), 0);
    EXPECT_EQ(scheduler.choosePhase(0), 0);
}

TEST_F(Scheduling, IntervalsBelowTwoRunEveryFrameAndLongOnesOnlyOnPhaseZero)
{
    setScript(script, "", {"tick"});
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 0), Result::Ok);
    // Interval 0 is stored as 1, since a stored 0 marks a stopped entry.
    EXPECT_EQ(scheduler.m_scheduled->m_interval, 1);
    for (uint32_t frame : {0u, 1u, 128u, 255u})
        EXPECT_EQ(scheduler.m_frameLoad[frame], 1) << frame;

    // Of the 256 counted frames only frame 0 is a multiple of 300, so only its counter rises.
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 300), Result::Ok);
    EXPECT_EQ(scheduler.m_scheduled->m_phase, 0);
    EXPECT_EQ(scheduler.m_frameLoad[0], 2);
    EXPECT_EQ(scheduler.m_frameLoad[1], 1);

    // The record keeps 16 bits: 70000 would wrap to an interval of 4464 frames.
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 70000), Result::Ok);
    // Anything above the 16-bit range is capped at 65535 frames.
    EXPECT_EQ(scheduler.m_scheduled->m_interval, 0xFFFF);
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 0x10000), Result::Ok);
    EXPECT_EQ(scheduler.m_scheduled->m_interval, 0xFFFF); // not 0, which would stop it
}

TEST_F(Scheduling, DueEntriesRunInAContextOnTheirObjectsInTurn)
{
    LuaState& context = addContext();
    // These contexts have no snapshot to restore, so globals survive from one run to the next and
    // seen grows by one weight per run.
    setScript(script,
              "function tick(crate)\n"
              "  seen = (seen or '') .. crate:getWeight()\n"
              "  running = GetCurrentScheduler() ~= nil and GetCurrentScript() ~= nil\n"
              "end\n",
              {"tick"});
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 2), Result::Ok);  // phase 0
    ASSERT_EQ(scheduler.addScript(script, typed(second), "tick", 2), Result::Ok); // phase 1
    // An entry is due when the frame number modulo its interval equals its phase: the first crate
    // in frames 0 and 2, the second in 1 and 3, which makes "1212".
    for (uint32_t frame = 0; frame < 4; ++frame)
        ASSERT_EQ(scheduler.runFrame(frame), Result::Ok);

    ASSERT_EQ(context.run("result = seen .. (running and 'true' or 'false')"), "");
    lua_getglobal(context.L, "result");
    EXPECT_STREQ(lua_tostring(context.L, -1), "1212true");
    lua_getglobal(context.L, "vudad_pscript");
    EXPECT_EQ(lua_touserdata(context.L, -1), &script);
    EXPECT_EQ(scheduler.m_contextPool.m_inUse, 0u);
    EXPECT_EQ(PScheduler::GetCurrentScheduler(), nullptr);
    EXPECT_EQ(PScheduler::GetCurrentScript(), nullptr);
}

TEST_F(Scheduling, WithoutAFreeContextNothingRuns)
{
    setScript(script, "function tick() end", {"tick"});
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 1), Result::Ok);
    // The pool is empty. That is no error: the pass reports Ok and the entry keeps its interval,
    // so it stays scheduled.
    EXPECT_EQ(scheduler.runFrame(0), Result::Ok);
    EXPECT_EQ(scheduler.m_scheduled->m_interval, 1);
}

TEST_F(Scheduling, ScriptErrorsAreLoggedAndOnlyAChunkThatDoesNotLoadStopsTheEntry)
{
    LogCapture log;
    addContext();
    // The unfinished parameter list makes the chunk fail to compile, whereas the other script
    // loads and fails only when tick calls the undefined boom.
    PScript broken;
    setScript(broken, "function tick(", {"tick"});
    setScript(script, "function tick() boom() end", {"tick"});
    ASSERT_EQ(scheduler.addScript(broken, typed(first), "tick", 1), Result::Ok);
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 1), Result::Ok);

    // A failed load sets the interval to 0, which stops the entry but leaves it in the list; a
    // failed call keeps the interval, so the entry comes up again next time.
    ASSERT_EQ(scheduler.runFrame(0), Result::Ok);
    EXPECT_EQ(scheduler.m_scheduled->m_interval, 1);          // the call failed: logged only
    EXPECT_EQ(scheduler.m_scheduled->m_next->m_interval, 0);  // executeInContext gave 9
    EXPECT_EQ(scheduler.m_frameLoad[0], 2);                   // its load stays
    EXPECT_TRUE(log.contains(3, "execute: lua_pcall failed - error code: 2\n[string \"crate.lua\"]:1: attempt to "
                                "call global 'boom' (a nil value)\n"));
}

TEST_F(Scheduling, RemovalDuringAPassIsDeferredToItsEnd)
{
    LuaState& context = addContext();
    // The script asks to remove its own script and crate, which matches both entries, including
    // the one that is running. They are only marked, so the pass can go on walking the list; they
    // are unlinked and their load is returned once it ends.
    setScript(script,
              "function tick(crate)\n"
              "  ran = (ran or 0) + 1\n"
              "  removed = GetCurrentScheduler():removeScript(GetCurrentScript(), crate, '')\n"
              "end\n",
              {"tick"});
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 1), Result::Ok);
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 1), Result::Ok);
    ASSERT_EQ(scheduler.runFrame(0), Result::Ok);

    EXPECT_EQ(context.number("ran"), 1);     // the second entry was marked before its turn
    EXPECT_EQ(context.number("removed"), 0); // found
    EXPECT_EQ(scheduler.m_scheduled, nullptr);
    EXPECT_EQ(scheduler.m_frameLoad[0], 0);
    EXPECT_EQ(scheduler.m_frameLoad[255], 0);
}

TEST_F(Scheduling, RemovalOutsideAPassMatchesScriptObjectAndFunction)
{
    setScript(script, "", {"tick", "tock"});
    EXPECT_EQ(scheduler.removeScript(script, first, "tick"), Result::NotFound); // nothing scheduled
    // With interval 4 each new entry finds the lowest phase still unused, so the three get 0, 1
    // and 2.
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 4), Result::Ok);
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tock", 4), Result::Ok);
    ASSERT_EQ(scheduler.addScript(script, typed(second), "tick", 4), Result::Ok);

    EXPECT_EQ(scheduler.removeScript(script, first, "tock"), Result::Ok);
    EXPECT_EQ(scheduler.removeScript(script, first, "tock"), Result::NotFound);
    EXPECT_EQ(scheduler.removeScript(script, first, nullptr), Result::Ok); // every function
    ASSERT_NE(scheduler.m_scheduled, nullptr);
    EXPECT_EQ(scheduler.m_scheduled->m_object, &second);
    EXPECT_EQ(scheduler.m_scheduled->m_next, nullptr);
    // Removal returns the load but does not move the remaining entries to other phases.
    EXPECT_EQ(scheduler.m_scheduled->m_phase, 2); // the removed entries had phases 0 and 1
    EXPECT_EQ(scheduler.m_frameLoad[0], 0);
    EXPECT_EQ(scheduler.m_frameLoad[1], 0);
    EXPECT_EQ(scheduler.m_frameLoad[2], 1);
}

TEST_F(Scheduling, APassCannotStartWhileOneRuns)
{
    LuaState& context = addContext();
    // A lambda passed to Lua as a C function cannot capture, so the scheduler and results are
    // reached through statics; the vector is cleared because it would keep its values if the test
    // ran again.
    static PScheduler* nested;
    static std::vector<PResult> results;
    nested = &scheduler;
    results.clear();
    lua_register(context.L, "nest", [](lua_State*) {
        PScheduledScript* none = nullptr;
        results.push_back(nested->runFrame(0));
        results.push_back(nested->runList(&none));
        // The bar holds across schedulers: even one that has never run refuses to start a pass
        // inside another's.
        PScheduler other;
        results.push_back(other.runFrame(0));
        return 0;
    });
    setScript(script, "function tick() nest() end", {"tick"});
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 1), Result::Ok);
    ASSERT_EQ(scheduler.runFrame(0), Result::Ok);
    EXPECT_EQ(results, (std::vector<PResult>{Result::NotSupported, Result::NotSupported, Result::NotSupported}));
}

TEST_F(Scheduling, RunListRunsEachEntryOnceAndReturnsItToThePool)
{
    LuaState& context = addContext();
    setScript(script, "function tick(crate) ran = (ran or 0) + crate:getWeight() end", {"tick"});
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 7), Result::Ok);
    ASSERT_EQ(scheduler.addScript(script, typed(second), "tick", 7), Result::Ok);
    PScheduledScript* list = scheduler.m_scheduled;
    scheduler.m_scheduled = nullptr;

    // runList ignores interval and phase, so both entries run now: 1 + 2 = 3.
    ASSERT_EQ(scheduler.runList(&list), Result::Ok);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(context.number("ran"), 3);
    ASSERT_EQ(scheduler.addScript(script, typed(first), "tick", 7), Result::Ok); // from the pool again
}

TEST_F(Scheduling, AnEntryWithItsOwnStateRunsThereAndCollectsAfterwards)
{
    LogCapture log;
    LuaState own;
    setScript(script, "", {"tick", "fail"});
    ASSERT_EQ(own.run("function tick(crate) weight = crate:getWeight() end\n"
                      "function fail() own() end",
                      "=own"),
              "");
    // This entry is never linked into the scheduler. It picks a function by index into the
    // script's names and finds it in its own state, where the chunk above defined it.
    PScheduledScript entry{nullptr, &script, &second, getClassDescriptor<Crate>(), 0, 1, 0, 0, own.L};
    EXPECT_EQ(entry.execute(0), Result::Ok);
    EXPECT_EQ(own.number("weight"), 2);
    // A failing script function is logged, and execute still returns Ok.
    EXPECT_EQ(entry.execute(1), Result::Ok);
    EXPECT_TRUE(log.contains(3, "execute: lua_pcall failed - error code: 2\nown:2: attempt to call global 'own' (a nil "
                                "value) (crate.lua)\n"));
    // An index beyond the names is refused instead of read past them.
    EXPECT_EQ(entry.execute(2), Result::Ok);
    EXPECT_EQ(entry.execute(-1), Result::Ok);
    EXPECT_TRUE(log.contains(3, "execute: no valid script entryPoint set (crate.lua)\n"));

    PScheduledScript orphan{nullptr, nullptr, nullptr, nullptr, 0, 1, 0, 0, own.L};
    EXPECT_EQ(orphan.execute(0), Result::InsufficientInformation);
    entry.m_ownState = nullptr;
    EXPECT_EQ(entry.execute(0), Result::NullPointer);
    EXPECT_EQ(entry.executeInContext(nullptr, 0), Result::NullPointer);
    PScript empty;
    entry.m_script = &empty;
    EXPECT_EQ(entry.executeInContext(own.L, 0), Result::UnknownError);
}

TEST_F(Scheduling, ContextsAreTakenAsAStackAndRestoredFromTheirSnapshots)
{
    PScriptContextPool& pool = scheduler.m_contextPool;
    ASSERT_EQ(pool.m_contexts.resize(2), Result::Ok);
    for (uint32_t i = 0; i < 2; ++i) {
        PScriptContext& context = pool.m_contexts.m_els[i];
        // Filled with 0xEE so that bytes the restore does not touch can be told apart.
        ASSERT_EQ(context.m_arena.resize(4), Result::Ok);
        std::memset(context.m_arena.m_els, 0xEE, 4);
        // The second snapshot is larger than its arena: only the arena's bytes are written.
        ASSERT_EQ(context.m_snapshot.resize(i == 0 ? 3 : 6), Result::Ok);
        std::memset(context.m_snapshot.m_els, 0x11 * (i + 1), context.m_snapshot.getCount());
    }
    // acquire hands out the contexts by rising index and copies each one's snapshot over the start
    // of its arena; with both in use it returns null.
    PScriptContext* outer = pool.acquire();
    PScriptContext* inner = pool.acquire();
    ASSERT_EQ(outer, &pool.m_contexts.m_els[0]);
    ASSERT_EQ(inner, &pool.m_contexts.m_els[1]);
    EXPECT_EQ(pool.acquire(), nullptr);
    // The copy stops at the shorter of the two: 3 snapshot bytes leave the fourth arena byte at
    // 0xEE, while of 6 only 4 are written.
    const unsigned char expectedOuter[] = {0x11, 0x11, 0x11, 0xEE};
    const unsigned char expectedInner[] = {0x22, 0x22, 0x22, 0x22};
    EXPECT_EQ(std::memcmp(outer->m_arena.m_els, expectedOuter, 4), 0);
    EXPECT_EQ(std::memcmp(inner->m_arena.m_els, expectedInner, 4), 0);
    EXPECT_EQ(inner->m_arena.getCount(), 4u);

    // Contexts must go back in reverse order of acquiring; a release out of turn is ignored and
    // has to be repeated later.
    pool.release(outer); // not the topmost
    EXPECT_EQ(pool.m_inUse, 2u);
    pool.release(inner);
    pool.release(outer);
    EXPECT_EQ(pool.m_inUse, 0u);
    scheduler.clear();
    EXPECT_EQ(pool.m_contexts.getCount(), 0u);
}

TEST_F(Scheduling, ScriptsCallTheSchedulersMethodsWithTheirArgumentRules)
{
    LuaState lua;
    setScript(script, "", {"tick"});
    pushScriptObject(lua.L, &scheduler, getClassDescriptor<PScheduler>());
    lua_setglobal(lua.L, "scheduler");
    pushScriptObject(lua.L, &script, getClassDescriptor<PScript>());
    lua_setglobal(lua.L, "script");
    pushScriptObject(lua.L, &first, getClassDescriptor<Crate>());
    lua_setglobal(lua.L, "crate");

    // The object argument carries its class along, so the entry gets Crate as m_class without it
    // being named.
    ASSERT_EQ(lua.run("added = scheduler:addScript(script, crate, 'tick', 5)"), "");
    EXPECT_EQ(lua.number("added"), 0);
    ASSERT_NE(scheduler.m_scheduled, nullptr);
    EXPECT_EQ(scheduler.m_scheduled->m_class, getClassDescriptor<Crate>());
    EXPECT_EQ(scheduler.m_scheduled->m_interval, 5);
    ASSERT_EQ(lua.run("missing = scheduler:addScript(script, crate, 'tock', 5)"), "");
    // Results reach Lua as plain numbers, here the one for NotFound.
    EXPECT_EQ(lua.number("missing"), 19);
    // A value that is no object is left for the script reader, which refuses it.
    EXPECT_EQ(lua.run("scheduler:addScript(script, 5, 'tick', 5)", "=call"),
              "call:1: Object obtained from script was not a Vudad Object when an object of type \"PScript\" was "
              "required.\n");
    ASSERT_EQ(lua.run("removed = scheduler:removeScript(script, crate, 'tick')"), "");
    EXPECT_EQ(lua.number("removed"), 0);
    ASSERT_EQ(lua.run("current = GetCurrentScheduler()"), "");
    lua_getglobal(lua.L, "current");
    EXPECT_TRUE(lua_isnil(lua.L, -1));
}

TEST_F(Scheduling, EngineCodeCannotPassTheObjectToAddScript)
{
    LogCapture log;
    setScript(script, "", {"tick"});
    PCaller* addScript = getClassDescriptor<PScheduler>()->findMethod("addScript")->m_caller;
    // Script reference, entry point, interval: one native slot each; the object has none.
    const void* slots[3] = {&script, "tick", reinterpret_cast<const void*>(uintptr_t(6))};
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(slots);
    // A compiled method knows its argument types, so unlike with script methods the holder brings
    // no type list in and only takes the result.
    alignas(8) unsigned char holder[8];
    EXPECT_EQ(addScript->callTyped(&scheduler, addScript->getResultType(), holder, &cursor), 1);
    EXPECT_TRUE(log.contains(1, "Returning default instance since objects cannot be passed via varargs.\n"));
    ASSERT_NE(scheduler.m_scheduled, nullptr);
    // The entry is made all the same, with a null object of class PBase, because the object
    // parameter falls back to its default.
    EXPECT_EQ(scheduler.m_scheduled->m_object, nullptr);
    EXPECT_EQ(scheduler.m_scheduled->m_class, getClassDescriptor<PBase>());
    EXPECT_EQ(scheduler.m_scheduled->m_interval, 6);
}

TEST_F(Scheduling, TheScriptClassesAreTabled)
{
    PClassDescriptor* scriptClass = getClassDescriptor<PScript>();
    scriptClass->registerMembers();
    std::vector<std::string> names;
    for (PClassDataMember* member : scriptClass->m_dataMembers) {
        names.push_back(member->m_name);
        EXPECT_EQ(member->m_flags, MemberFlags::Attribute08) << member->m_name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"m_scriptChunk", "m_functionNames", "m_onLoadEntryPoint",
                                               "m_onUnloadEntryPoint", "m_defaultEntryPoint", "m_sourceName",
                                               "m_isPersistent", "m_executionInterval"}));
    EXPECT_STREQ(scriptClass->findDataMember("m_scriptChunk")->m_type->getName(), "PArray<PUInt8>");
    PScript fresh;
    EXPECT_EQ(fresh.m_executionInterval, 1u);
    EXPECT_FALSE(fresh.m_isPersistent);

    PClassDescriptor* schedulerClass = getClassDescriptor<PScheduler>();
    EXPECT_EQ(schedulerClass->findMethod("addScript")->m_caller->getResultType(),
              makeTypeTag(getType<PResultTypeTag>(), false));
    EXPECT_NE(schedulerClass->findMethod("removeScript"), nullptr);
    EXPECT_NE(schedulerClass->findFunction("GetCurrentScheduler"), nullptr);
    EXPECT_NE(schedulerClass->findFunction("GetCurrentScript"), nullptr);
    EXPECT_FALSE(schedulerClass->constructInPlace(nullptr));
    // The records hold native 8-byte pointers; the pool aligns them so (4 with 4-byte ones).
    EXPECT_EQ(scheduler.m_entryPool.getAlignment(), 8u);
    EXPECT_EQ(scheduler.m_entryPool.getElementsPerChunk(), 100u);
    EXPECT_STREQ(scheduler.m_entryPool.getName(), "PScheduledScript");

    PClassDescriptor* handlerClass = getClassDescriptor<PScriptCallbackHandler>();
    handlerClass->registerMembers();
    EXPECT_NE(handlerClass->findDataMember("m_handler"), nullptr);
    PScriptCallbackHandler handler;
    // An unset handler is a null object that already has PBase as its class.
    EXPECT_EQ(handler.m_handler.m_object, nullptr);
    EXPECT_EQ(handler.m_handler.m_classDescriptor, getClassDescriptor<PBase>());
    EXPECT_EQ(handler.m_entryPoint.c_str(), nullptr);
}
