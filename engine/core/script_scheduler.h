#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/free_list.h"
#include "engine/core/script.h"
#include "engine/core/script_async.h"
#include "engine/core/script_context.h"
#include "engine/core/script_method.h"
#include "engine/core/typed_object.h"

struct lua_State;

// The scheduler that calls script functions on engine objects every so many frames. Nothing
// here creates a Lua state: entries run in their own state or in a context of the pool. One
// thread at a time.
namespace Vudad::PScripting {

// One scheduled call: a function of a script on an object, every m_interval frames.
struct PScheduledScript
{
    // Calls the function in the entry's own state. Result::InsufficientInformation without a
    // script, Result::NullPointer without a state; script errors are logged and give 0.
    PResult execute(int32_t functionIndex);
    // Loads and runs the script's chunk in the state, then calls the function. 7 without a script,
    // Result::NullPointer without a state, Result::UnknownError when the chunk does not load;
    // script errors give Result::Ok.
    PResult executeInContext(lua_State* state, int32_t functionIndex);

    PScheduledScript* m_next;
    PScript* m_script;
    PBase* m_object;
    PClassDescriptor* m_class;
    int32_t m_functionIndex; // -1 once invalidated
    uint16_t m_interval;     // 0 stops the entry
    uint16_t m_phase;
    uint32_t m_removed;      // removed while a scheduler ran; purged after its pass
    lua_State* m_ownState;   // null for entries added by addScript
};

// Calls script functions on engine objects, spreading the entries of one interval over the
// phases of a 256-frame cycle. One scheduler runs at a time in the whole process.
class PScheduler : public PBase
{
public:
    static constexpr uint32_t kCycleFrames = 256;

    PScheduler();
    // Runs each entry of the list once, then returns it to the pool. 23 while a scheduler runs.
    virtual PResult runList(PScheduledScript** list);
    // Runs the entries due on this frame. 23 while a scheduler runs (no nesting).
    virtual PResult runFrame(uint32_t frame);
    virtual ~PScheduler(); // clears
    // Releases every entry, the pool, the contexts and the async ring.
    virtual void clear();

    // Script method "addScript": schedules the script's function entryPoint on the object.
    // Result::NullPointer for a null entry point, Result::NotFound when the script has no function
    // of that name, Result::OutOfMemory when no record can be had.
    PResult addScript(PScript& script, PTypedObject object, const char* entryPoint, uint32_t interval);
    // Script method "removeScript": every entry of that script and object, and of that function
    // when entryPoint is not empty. Result::Ok when one matched, else Result::NotFound. While a
    // scheduler runs, the entries are only marked and go after its pass.
    PResult removeScript(PScript& script, PBase& object, const char* entryPoint);
    // Script functions: the running scheduler, the script of its running entry (or null).
    static PScheduler* GetCurrentScheduler();
    static PScript* GetCurrentScript();

    // The least loaded phase for an interval (the lowest on ties); 0 for intervals 0, 1 and
    // above 256.
    uint16_t choosePhase(uint32_t interval) const;

    PFreeList m_entryPool;
    PScheduledScript* m_pendingList = nullptr; // released by clear; the engine never fills it
    PScheduledScript* m_scheduled = nullptr;   // newest first
    PScriptContextPool m_contextPool;
    PArray<PUInt8, 1> m_scratch;                // released by clear; the engine never fills it
    PAsyncProcessBuffer m_asyncBuffer;
    uint16_t m_frameLoad[kCycleFrames] = {};   // entries run on each frame of the cycle

private:
    PResult runEntry(PScheduledScript& entry);
    void countLoad(uint16_t phase, uint32_t interval, int delta);
    void releaseEntry(PScheduledScript* entry);
    void purgeRemoved();
};

} // namespace Vudad::PScripting

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScripting::PScriptCallbackHandler)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScripting::PScript)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScripting::PAsyncProcessHeader)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScripting::PScheduler)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScripting::PClassCallableMethodScript)
