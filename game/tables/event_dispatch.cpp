/*
 * Builds, in one pass at construction, the answer to "which function handles this event of this
 * object", so that a look-up needs no walk up the parents. The constructor sorts the modules' rows
 * into flat tables or per-object maps, follows the parent chain, and writes the results to the
 * member tables. find() then reads those tables, choosing the flat ones by the same conditions as
 * inFlatTable().
 */
#include "game/tables/event_dispatch.h"

#include "engine/platform/assertion.h"

#include <algorithm>
#include <map>

namespace {

// Must stay in step with the early returns of find(): an event stored by one rule and sought by
// the other would not be found.
bool inFlatTable(unsigned type, int sub)
{
    return type == EventType::Create || type == EventType::Draw ||
           (type == EventType::Step && sub == EventSub::NormalStep);
}

} // namespace

ObjectEventTables::ObjectEventTables(std::span<const ObjectEventList> modules,
                                     std::span<const int16_t, kObjectCount> parents)
{
    std::array<EventFunction, kObjectCount> ownCreate{}, ownStep{}, ownDraw{};
    std::array<std::map<uint64_t, EventFunction>, kObjectCount> own;
    for (ObjectEventList module : modules) {
        for (const ObjectEvent& event : module) {
            VUDAD_ASSERT(event.object >= 0 && event.object < kObjectCount && event.type < EventType::Count);
            VUDAD_ASSERT(event.function);
            if (inFlatTable(event.type, event.sub)) {
                VUDAD_ASSERT_MSG(event.sub == 0, "create, normal step and draw have sub 0");
                EventFunction& slot = event.type == EventType::Create ? ownCreate[event.object]
                                      : event.type == EventType::Draw ? ownDraw[event.object]
                                                                      : ownStep[event.object];
                VUDAD_ASSERT_MSG(!slot, "an event listed twice");
                slot = event.function;
            } else {
                // The emplace stands outside the assertion, so the row is stored even where
                // assertions are not evaluated.
                bool fresh = own[event.object].emplace(keyOf(event.type, event.sub), event.function).second;
                VUDAD_ASSERT_MSG(fresh, "an event listed twice");
            }
        }
    }

    // The chain from the object up, nearest first; a parent outside the table ends it (as an
    // object record's parent without record does), and the chain is bounded so that a cycle in
    // the parents cannot loop.
    auto ancestry = [&](int object) {
        std::vector<int> chain;
        // With parents[5] = 2 and parents[2] = -1 the chain of 5 is {5, 2}. A cycle repeats
        // entries up to the limit, which does no harm because the first match wins.
        for (int at = object; at >= 0 && at < kObjectCount && chain.size() < size_t(kObjectCount);
             at = parents[at])
            chain.push_back(at);
        return chain;
    };

    for (int object = 0; object < kObjectCount; ++object) {
        std::vector<int> chain = ancestry(object);
        auto nearest = [&](const std::array<EventFunction, kObjectCount>& table) {
            for (int at : chain)
                if (table[at])
                    return table[at];
            // Written as EventFunction{} because both returns must deduce the same type, which a
            // bare nullptr would not give.
            return EventFunction{};
        };
        m_create[object] = nearest(ownCreate);
        m_step[object] = nearest(ownStep);
        m_draw[object] = nearest(ownDraw);

        std::map<uint64_t, EventFunction> resolved;
        for (int at : chain)
            resolved.insert(own[at].begin(), own[at].end()); // keeps the nearer one's
        // Taken before the rows are appended: if objects 0, 1 and 2 resolve to 3, 0 and 2 rows,
        // m_first starts 0, 3, 3, 5. The map yields its keys in ascending order, as the binary
        // search in find() requires.
        m_first[object] = uint32_t(m_dispatched.size());
        for (const auto& [key, function] : resolved)
            m_dispatched.push_back({key, function});
    }
    // The closing bound lets find() read m_first[object + 1] for the last object too.
    m_first[kObjectCount] = uint32_t(m_dispatched.size());
}

EventFunction ObjectEventTables::find(int object, unsigned type, int sub) const
{
    if (object < 0 || object >= kObjectCount || type >= EventType::Count)
        return nullptr;
    if (type == EventType::Create)
        return m_create[object];
    if (type == EventType::Draw)
        return m_draw[object];
    if (type == EventType::Step && sub == EventSub::NormalStep)
        return m_step[object];
    auto first = m_dispatched.begin() + m_first[object];
    auto last = m_dispatched.begin() + m_first[object + 1];
    uint64_t key = keyOf(type, sub);
    // lower_bound may stop at a larger key or at the end, hence both tests below; an empty range
    // gives null.
    auto found =
        std::lower_bound(first, last, key, [](const Dispatched& d, uint64_t k) { return d.key < k; });
    return found != last && found->key == key ? found->function : nullptr;
}
