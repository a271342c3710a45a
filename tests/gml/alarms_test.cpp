/*
 * Tests an instance's alarm list: how alarms come into being, how the list is saved and loaded,
 * and how script values refer to it. A value made from a list only links to it, so the tests read
 * results back through the list itself as well as through the value. Alarms live in the list and
 * are reached by number, and a handle to one reads and writes the counter stored there.
 */
#include <gtest/gtest.h>

#include "gml/alarms.h"
#include "gml/value.h"
#include "tests/gml/value_bytes.h"

using namespace gml;
using vtest::Bytes;
using vtest::words;

TEST(InstanceAlarms, AlarmsAreMadeOnFirstUseAndStartOff)
{
    InstanceAlarms alarms(120001);
    GMLAlarmInstance* five = alarms.alarm(5);
    ASSERT_NE(five, nullptr);
    // Asking for alarm 5 stretches the list to six places, but 0 to 4 stay null until they are
    // asked for. The refused numbers further down must not stretch it.
    EXPECT_EQ(alarms.length(), 6);
    for (int32_t n = 0; n < 5; ++n)
        EXPECT_EQ(alarms.at(n), nullptr) << n;
    EXPECT_EQ(five->counter(), -1);
    EXPECT_EQ(five->index(), 5);
    EXPECT_EQ(five->owner(), &alarms);
    EXPECT_EQ(alarms.alarm(5), five);
    EXPECT_EQ(alarms.alarm(-1), nullptr);
    EXPECT_EQ(alarms.alarm(InstanceAlarms::kLimit), nullptr);
    EXPECT_EQ(alarms.length(), 6);
}

TEST(InstanceAlarms, TheRecordHoldsTheAlarmsThatExist)
{
    InstanceAlarms alarms(120001);
    alarms.alarm(5)->setCounter(30);
    GMLVar list(&alarms);
    // The record is the kind 21, the owner's id, a number and counter pair for the one alarm that
    // exists, and a closing word. The null places 0 to 4 are not written.
    Bytes record = words({21, 120001, 5, 30, int32_t(0xDEADBEEF)});
    EXPECT_EQ(vtest::saveValue(list), record);

    // Reading into a list keeps the alarms the record does not name.
    InstanceAlarms other(7);
    // Alarm 1 is absent from the record, so its counter of 4 shows whether loading clears the list
    // or merges into it.
    other.alarm(1)->setCounter(4);
    GMLVar target(&other);
    ASSERT_EQ(vtest::loadValue(target, record), 0u);
    EXPECT_EQ(target.as_alarms(), &other);
    EXPECT_EQ(other.ownerId(), 120001);
    EXPECT_EQ(other.alarm(5)->counter(), 30);
    EXPECT_EQ(other.alarm(1)->counter(), 4);

    // A value without a list reads the record and stays none.
    GMLVar none;
    EXPECT_EQ(vtest::loadValue(none, record), 0u);
    EXPECT_EQ(none.type(), GMLVarKind::None);
    // Objects have alarm events 0..11: a record naming another number is damaged.
    EXPECT_EQ(vtest::loadValue(none, words({21, 1, 11, 3, int32_t(0xDEADBEEF)})), 0u);
    for (int32_t number : {12, -1, InstanceAlarms::kLimit})
        EXPECT_EQ(vtest::loadValue(none, words({21, 1, number, 3, int32_t(0xDEADBEEF)})), Vudad::Result::CorruptData)
            << number;
    // Each proper prefix must fail to load, down to the empty one and up to the record that lacks
    // just its final byte.
    for (size_t cut = 0; cut < record.size(); ++cut)
        EXPECT_NE(vtest::loadValue(target, Bytes(record.begin(), record.begin() + cut)), 0u) << cut;
}

// An instance's alarm value links to the instance's own list: a saved value of another kind read
// over it drops the link and never frees or reads the list as its own payload.
TEST(InstanceAlarms, AnotherKindReadOverAListDropsTheLinkOnly)
{
    const struct
    {
        Bytes bytes;
        GMLVarKind kind;
    } cases[] = {{words({0}), GMLVarKind::None},
                 {words({20}), GMLVarKind::Box},
                 {words({22}), GMLVarKind::Alarm},
                 {words({1, 5}), GMLVarKind::Int}};
    for (const auto& c : cases) {
        InstanceAlarms alarms(7);
        alarms.alarm(1)->setCounter(4);
        {
            // The slot lives in an inner scope so that its destructor has also run before the list
            // is checked. The counter must still be 4 after both the load and the destruction.
            GMLVar slot(&alarms);
            ASSERT_EQ(vtest::loadValue(slot, c.bytes), 0u) << int(c.kind);
            EXPECT_EQ(slot.type(), c.kind);
            EXPECT_EQ(slot.as_alarms(), nullptr);
        }
        EXPECT_EQ(alarms.alarm(1)->counter(), 4) << int(c.kind);
    }
}

TEST(InstanceAlarms, AnAlarmValueReadsAndWritesItsCounter)
{
    InstanceAlarms alarms;
    GMLVarHandle list = GMLVarHandle::from_alarms(&alarms);
    EXPECT_EQ(list.type(), GMLVarKind::Alarms);
    GMLVarHandle three = list.element(3);
    EXPECT_EQ(three.type(), GMLVarKind::Alarm);
    EXPECT_EQ(three.to_int(), -1);
    three.assign_int(12);
    EXPECT_EQ(alarms.alarm(3)->counter(), 12);
    // A second handle to alarm 3 writes 7.9, which the counter keeps as 7. The first handle then
    // reads 7, since both reach the same alarm.
    list.element(3).assign_real(7.9);
    EXPECT_EQ(three.to_real(), 7.0);
    EXPECT_EQ(list.element(InstanceAlarms::kLimit).type(), GMLVarKind::None);

    // Operators use the counter.
    GMLVarHandle ten = GMLVarHandle::from_int(10);
    EXPECT_EQ(GMLVarHandle::subtract(ten, three).to_int(), 3);
    EXPECT_TRUE(GMLVarHandle::compare_greater_equal(three, GMLVarHandle::from_int(7)));
    GMLVarHandle copy = GMLVarHandle::from_type(GMLVarKind::None);
    copy.assign(three);
    // Assigning from an alarm takes its counter as a plain Int, so the copy does not follow the
    // alarm afterwards.
    EXPECT_EQ(copy.type(), GMLVarKind::Int);
    EXPECT_EQ(copy.to_int(), 7);
    // An alarm value saves nothing but its kind. The counter is written in the list's record
    // instead.
    EXPECT_EQ(vtest::saveValue(*three.value()), words({22}));
}
