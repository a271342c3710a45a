#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/platform/result.h"
#include "gml/tickable.h"

class ByteStreamWriter;
class ByteStreamReader;

// An instance's alarms: numbered countdowns that the game code sets to a number of steps.

namespace gml {

class InstanceAlarms;

// One alarm of a list: its number and counter (-1 off, 0 and above counting down). The begin
// step of its instance ticks it; the tick manager never holds one.
class GMLAlarmInstance : public ITickable
{
public:
    GMLAlarmInstance(InstanceAlarms* owner, int32_t index) : m_owner(owner), m_index(index) {}

    // One count down; the owner fires the alarm when it goes from 1 to 0.
    void tick() override;

    InstanceAlarms* owner() const { return m_owner; }
    int32_t index() const { return m_index; }
    int32_t counter() const { return m_counter; }
    void setCounter(int32_t counter) { m_counter = counter; }

    void serializeCounter(ByteStreamWriter& out) const;
    Vudad::PResult deserializeCounter(ByteStreamReader& in);

private:
    InstanceAlarms* m_owner;
    int32_t m_index;
    int32_t m_counter = -1;
};

// The alarms of one instance, indexed by number and made on first use; the list owns them.
class InstanceAlarms
{
public:
    // Alarm numbers run 0..kLimit-1; a number beyond would make the list grow without bound.
    static constexpr int32_t kLimit = 1024;
    // Objects have alarm events 0..11 only, so a save naming another number is damaged.
    static constexpr int32_t kEventCount = 12;

    explicit InstanceAlarms(int32_t ownerId = -1) : m_ownerId(ownerId) {}
    ~InstanceAlarms();
    InstanceAlarms(const InstanceAlarms&) = delete;
    InstanceAlarms& operator=(const InstanceAlarms&) = delete;

    int32_t ownerId() const { return m_ownerId; }
    void setOwnerId(int32_t id) { m_ownerId = id; }

    // Alarm n, made (off) when missing; the list grows to n + 1 entries. Null for a number
    // outside 0..kLimit-1.
    GMLAlarmInstance* alarm(int32_t n);
    // Ticks every alarm that is not off, re-reading the length each turn so that alarms made by
    // the events reached are ticked too.
    void tickAll();
    // Runs the alarm event of that number for the live instance with the owner id; nothing when
    // none lives or it was destroyed.
    void fire(int32_t n);

    // The entries so far (missing alarms are null).
    int32_t length() const { return int32_t(m_alarms.size()); }
    GMLAlarmInstance* at(int32_t n) const { return n >= 0 && n < length() ? m_alarms[n] : nullptr; }

    // The save record: owner id, (number, counter) for each alarm that exists, 0xDEADBEEF.
    void serialize(ByteStreamWriter& out) const;
    // Reads a record into this list: alarms it names are made when missing and take their
    // counters; the others keep theirs. A number outside 0..11, or a record cut short, fails.
    // A checking reader leaves the list as it is.
    Vudad::PResult deserialize(ByteStreamReader& in);

private:
    int32_t m_ownerId;
    std::vector<GMLAlarmInstance*> m_alarms;
};

} // namespace gml
