/*
 * Counts an instance's alarms down one step per tickAll, runs an alarm's event through the
 * instance record as its counter goes from 1 to 0, and writes and reads the counters for saves.
 * Entries are made on first use, and each keeps a bare pointer back to its list. Events run in the
 * middle of the tick loop, so they may set counters or lengthen the list while it is being walked.
 */
#include "gml/alarms.h"

#include "assets/byte_stream.h"
#include "gml/instance_record.h"

namespace gml {

namespace {
constexpr uint32_t kEndOfEntries = 0xDEADBEEF;
}

void GMLAlarmInstance::serializeCounter(ByteStreamWriter& out) const
{
    out.Write(&m_counter, 4);
}

Vudad::PResult GMLAlarmInstance::deserializeCounter(ByteStreamReader& in)
{
    return in.Read(&m_counter, 4) ? Vudad::Result::Ok : Vudad::Result::InsufficientData;
}

void GMLAlarmInstance::tick()
{
    // The counter drops before the event runs, so a value the event sets is kept. 2 becomes 1
    // quietly, 1 becomes 0 and fires, 0 becomes -1 and is off.
    const int32_t old = m_counter--;
    if (old == 1)
        m_owner->fire(m_index);
}

InstanceAlarms::~InstanceAlarms()
{
    for (GMLAlarmInstance* alarm : m_alarms)
        delete alarm;
}

GMLAlarmInstance* InstanceAlarms::alarm(int32_t n)
{
    if (n < 0 || n >= kLimit)
        return nullptr;
    if (n >= length())
        m_alarms.resize(size_t(n) + 1, nullptr);
    if (!m_alarms[n])
        m_alarms[n] = new GMLAlarmInstance(this, n);
    return m_alarms[n];
}

void InstanceAlarms::tickAll()
{
    for (int32_t n = 0; n < length(); ++n) {
        // An event may make the vector reallocate; entry stays valid because the vector holds
        // pointers.
        if (GMLAlarmInstance* entry = m_alarms[n]; entry && entry->counter() >= 0)
            entry->tick();
    }
}

void InstanceAlarms::fire(int32_t n)
{
    InstanceRecord* record = findInstanceRecord(m_ownerId);
    if (record && !record->destroyed)
        record->RunAlarm(n);
}

void InstanceAlarms::serialize(ByteStreamWriter& out) const
{
    out.Write(&m_ownerId, 4);
    for (int32_t n = 0; n < length(); ++n) {
        if (m_alarms[n]) {
            out.Write(&n, 4);
            m_alarms[n]->serializeCounter(out);
        }
    }
    out.Write(&kEndOfEntries, 4);
}

Vudad::PResult InstanceAlarms::deserialize(ByteStreamReader& in)
{
    const bool building = !in.IsCheckOnly();
    int32_t ownerId;
    if (!in.Read(&ownerId, 4))
        return Vudad::Result::InsufficientData;
    if (building)
        m_ownerId = ownerId;
    for (;;) {
        uint32_t number;
        if (!in.Read(&number, 4))
            return Vudad::Result::InsufficientData;
        // Tested before the range check, which the marker would fail as a number.
        if (number == kEndOfEntries)
            return Vudad::Result::Ok;
        if (number >= uint32_t(kEventCount))
            return in.Refuse("an alarm number is over 11");
        if (!building) {
            if (!in.Skip(4))
                return Vudad::Result::InsufficientData;
            continue;
        }
        GMLAlarmInstance* entry = alarm(int32_t(number));
        if (Vudad::PResult result = entry->deserializeCounter(in))
            return result;
    }
}

} // namespace gml
