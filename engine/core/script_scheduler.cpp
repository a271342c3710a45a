/*
 * Runs script functions on engine objects at frame intervals and registers the scripting classes
 * for reflection. addScript picks a phase from the load table, takes a record from the pool and
 * links it at the head of m_scheduled; runFrame walks that list and hands due entries to runEntry,
 * which calls them in their own state or in a pooled context. Two process-wide pointers tell which
 * scheduler and entry are running. While one is set, further passes are refused and removeScript
 * marks entries instead of freeing them, so the walk stays valid until purgeRemoved unlinks them.
 */
#include "engine/core/script_scheduler.h"

#include <cstring>
#include <new>

#include "engine/core/instance_list.h"
#include "engine/core/reflection.h"

namespace Vudad::PScripting {

namespace {

constexpr uint32_t kEntriesPerChunk = 100;
// Intervals are kept in 16 bits; a longer one is kept as the longest that fits rather than
// wrapping round to a short one (or to 0, which stops the entry).
constexpr uint32_t kLongestInterval = 0xFFFF;

// Process-wide: one pass runs at a time, whichever scheduler runs it.
PScheduler* g_runningScheduler = nullptr;
PScheduledScript* g_runningEntry = nullptr;

// Makes a scheduler the running one for the length of a pass.
class PRunningPass
{
public:
    explicit PRunningPass(PScheduler* scheduler) { g_runningScheduler = scheduler; }
    // Clears rather than restores: runFrame and runList refuse to start while a scheduler runs, so
    // there is no outer pass to return to.
    ~PRunningPass()
    {
        g_runningScheduler = nullptr;
        g_runningEntry = nullptr;
    }
    // A copy's destructor would end the pass while the original still runs.
    PRunningPass(const PRunningPass&) = delete;
    PRunningPass& operator=(const PRunningPass&) = delete;
};

bool namesFunction(const PScheduledScript& entry, const char* entryPoint)
{
    const PArray<PString>& names = entry.m_script->m_functionNames;
    // An invalidated index of -1, or one past the names, matches nothing.
    if (entry.m_functionIndex < 0 || uint32_t(entry.m_functionIndex) >= names.getCount())
        return false;
    const char* name = names.m_els[entry.m_functionIndex].c_str();
    return name == entryPoint || (name && std::strcmp(name, entryPoint) == 0);
}

} // namespace

// The records hold native pointers, so the pool aligns them as pointers.
PScheduler::PScheduler()
    : m_entryPool(sizeof(PScheduledScript), kEntriesPerChunk, alignof(PScheduledScript), "PScheduledScript")
{
}

PScheduler::~PScheduler()
{
    // During destruction this virtual call reaches PScheduler's own clear, not an override in a
    // subclass.
    clear();
}

PScheduler* PScheduler::GetCurrentScheduler()
{
    return g_runningScheduler;
}

PScript* PScheduler::GetCurrentScript()
{
    return g_runningEntry ? g_runningEntry->m_script : nullptr;
}

uint16_t PScheduler::choosePhase(uint32_t interval) const
{
    if (interval <= 1 || interval > kCycleFrames)
        return 0;
    // Cut to whole intervals so that the phases sum equally many slots: for interval 100, end is
    // 256 - 56 = 200 and a phase sums two slots; with 256 as the end, phases 0 to 55 would sum
    // three and look busier.
    const uint32_t end = kCycleFrames - kCycleFrames % interval;
    uint16_t best = 0;
    uint32_t bestLoad = UINT32_MAX;
    for (uint32_t phase = 0; phase < interval; ++phase) {
        uint32_t load = 0;
        for (uint32_t frame = phase; frame < end; frame += interval)
            load += m_frameLoad[frame];
        if (load < bestLoad) {
            best = uint16_t(phase);
            bestLoad = load;
        }
    }
    return best;
}

// The interval must not be 0, or the loop would not end. Interval 100 with phase 10 changes slots
// 10, 110 and 210.
void PScheduler::countLoad(uint16_t phase, uint32_t interval, int delta)
{
    for (uint32_t frame = phase; frame < kCycleFrames; frame += interval)
        m_frameLoad[frame] = uint16_t(m_frameLoad[frame] + delta);
}

PResult PScheduler::addScript(PScript& script, PTypedObject object, const char* entryPoint, uint32_t interval)
{
    if (!entryPoint)
        return Result::NullPointer;
    const int32_t functionIndex = script.findFunction(entryPoint);
    if (functionIndex < 0)
        return Result::NotFound;
    if (interval < 2)
        interval = 1;
    if (interval > kLongestInterval)
        interval = kLongestInterval;
    // The record is taken before the load is counted, so that a failed allocation leaves the table
    // unchanged.
    void* memory = m_entryPool.allocate();
    if (!memory)
        return Result::OutOfMemory;
    const uint16_t phase = choosePhase(interval);
    countLoad(phase, interval, 1);
    // Linked at the head, behind a runFrame walk already under way, so an entry added by a running
    // script first runs in a later pass.
    m_scheduled = new (memory) PScheduledScript{m_scheduled,       &script, object.m_object, object.m_classDescriptor,
                                                functionIndex,     uint16_t(interval), phase, 0,
                                                nullptr};
    return Result::Ok;
}

PResult PScheduler::removeScript(PScript& script, PBase& object, const char* entryPoint)
{
    // An empty name means the same as none: entries match whatever their function.
    if (entryPoint && !*entryPoint)
        entryPoint = nullptr;
    if (!m_scheduled)
        return Result::NotFound;
    bool matched = false;
    for (PScheduledScript** link = &m_scheduled; *link;) {
        PScheduledScript* entry = *link;
        // An entry already marked is gone already: its load must not be taken twice.
        const bool matches = !entry->m_removed && entry->m_script == &script && entry->m_object == &object &&
                             (!entryPoint || namesFunction(*entry, entryPoint));
        if (!matches) {
            link = &entry->m_next;
            continue;
        }
        matched = true;
        // A stopped entry has interval 0, with which countLoad would loop for ever.
        if (entry->m_interval)
            countLoad(entry->m_phase, entry->m_interval, -1);
        // This tests for any running scheduler, not just this one: while another runs, entries
        // here are only marked too, and wait for this scheduler's own next purge.
        if (g_runningScheduler) {
            entry->m_removed = 1;
            link = &entry->m_next;
        } else {
            *link = entry->m_next;
            releaseEntry(entry);
        }
    }
    return matched ? Result::Ok : Result::NotFound;
}

PResult PScheduler::runEntry(PScheduledScript& entry)
{
    g_runningEntry = &entry;
    if (entry.m_ownState)
        return entry.execute(entry.m_functionIndex);
    PAcquiredContext context(&m_contextPool);
    // Without a state the call is skipped but reported as Ok, so runFrame keeps the entry and
    // tries again when it is next due.
    if (!context.getState())
        return Result::Ok;
    return entry.executeInContext(context.getState(), entry.m_functionIndex);
}

PResult PScheduler::runFrame(uint32_t frame)
{
    if (g_runningScheduler)
        return Result::NotSupported;
    {
        PRunningPass pass(this);
        for (PScheduledScript* entry = m_scheduled; entry; entry = entry->m_next) {
            // The test for 0 must come before the modulo. With interval 4 and phase 3, an entry
            // runs on frames 1, 5, 9 and so on.
            if (entry->m_removed || entry->m_interval == 0 || (frame + entry->m_phase) % entry->m_interval != 0)
                continue;
            // A failing entry is stopped but stays linked, so removeScript can still find it.
            if (runEntry(*entry) != Result::Ok)
                entry->m_interval = 0;
        }
        // Unlinking waits until the walk is over, because the walk reads m_next from the entry it
        // has just run.
        purgeRemoved();
    }
    return Result::Ok;
}

PResult PScheduler::runList(PScheduledScript** list)
{
    if (g_runningScheduler)
        return Result::NotSupported;
    {
        PRunningPass pass(this);
        while (PScheduledScript* entry = *list) {
            // The result is dropped, and interval and phase are not looked at; the list ends up
            // null.
            runEntry(*entry);
            *list = entry->m_next;
            // The record goes back to this scheduler's pool, so the list must be built from that
            // pool.
            releaseEntry(entry);
        }
        purgeRemoved();
    }
    return Result::Ok;
}

void PScheduler::releaseEntry(PScheduledScript* entry)
{
    m_entryPool.free(entry);
}

void PScheduler::purgeRemoved()
{
    for (PScheduledScript** link = &m_scheduled; *link;) {
        PScheduledScript* entry = *link;
        if (entry->m_removed) {
            *link = entry->m_next;
            releaseEntry(entry);
        } else {
            link = &entry->m_next;
        }
    }
}

void PScheduler::clear()
{
    while (PScheduledScript* entry = m_scheduled) {
        m_scheduled = entry->m_next;
        releaseEntry(entry);
    }
    while (PScheduledScript* entry = m_pendingList) {
        m_pendingList = entry->m_next;
        entry->m_functionIndex = -1;
        releaseEntry(entry);
    }
    // Both lists are emptied first, as their records live in this pool's memory.
    m_entryPool.releaseAll();
    m_asyncBuffer.drain();
    m_scratch.reset();
    m_contextPool.releaseAll();
}

} // namespace Vudad::PScripting

namespace Vudad {

// Loaded records become methods of their classes.
template <>
struct PClassHooks<PScripting::PClassCallableMethodScript>
{
    static PResult postLoadFixup(PInstanceList* list)
    {
        // Each slot is read as a method record and attached; an empty list still gives Ok.
        for (uint32_t i = 0; i < list->m_slotCount; ++i)
            PReflection::fromHandle<PScripting::PClassCallableMethodScript>(list->getSlotObject(i))->attach();
        return Result::Ok;
    }
};

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PScripting::PScriptCallbackHandler, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_entryPoint, 0)
    VUDAD_MEMBER(m_handler, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PScript, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_scriptChunk, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_functionNames, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_onLoadEntryPoint, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_onUnloadEntryPoint, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_defaultEntryPoint, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_sourceName, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_isPersistent, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_executionInterval, Vudad::MemberFlags::Attribute08)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PAsyncProcessHeader, Vudad::PBase, Concrete)
    VUDAD_METHOD("getAsyncResult", &Class::getAsyncResult)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PScheduler, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_RESULT_METHOD("addScript", &Class::addScript)
    VUDAD_RESULT_METHOD("removeScript", &Class::removeScript)
    VUDAD_FUNCTION("GetCurrentScheduler", &Class::GetCurrentScheduler)
    VUDAD_FUNCTION("GetCurrentScript", &Class::GetCurrentScript)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PClassCallableMethodScript, Vudad::PClassMember, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_script, 0)
    VUDAD_MEMBER(m_nameAsString, 0)
    VUDAD_MEMBER(m_entryPoint, 0)
VUDAD_CLASS_END()
