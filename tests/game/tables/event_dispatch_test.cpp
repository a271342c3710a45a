/*
 * Checks the look-up that turns an object number, an event type and a sub-number into a handler
 * function. The tables are built from lists of event rows plus an array that gives each object's
 * parent. The tests compare the pointer from find() with the function named in a row, and none of
 * them calls a handler. The fixture builds fresh parents and tables for each test; the cycle and
 * duplicate tests build further tables from lists of their own.
 */
#include "game/tables/event_dispatch.h"

#include "engine/platform/assertion.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// The tests tell handlers apart by address, so each N must be a function of its own. The static
// counter is separate for each N, which keeps the bodies from being identical code that a linker
// may fold into one address.
template <int N> void eventBody(gml::GMLObjectInstance*, gml::GMLObjectInstance*)
{
    static int calls;
    ++calls;
}

// A small family: 10 is the root with alarms 2 and 3, a collision and all three table events;
// 11 is its child with its own alarm 2 and only a create of its own; 12 is 11's child with
// nothing of its own; 20 has a create and nothing else; 21 has neither events nor parent.
const ObjectEvent kRootEvents[] = {
    {10, EventType::Create, 0, eventBody<1>},
    {10, EventType::Step, EventSub::NormalStep, eventBody<2>},
    {10, EventType::Draw, 0, eventBody<3>},
    {10, EventType::Alarm, 2, eventBody<4>},
    {10, EventType::Alarm, 3, eventBody<5>},
    {10, EventType::Collision, 115, eventBody<6>},
    {10, EventType::Step, EventSub::EndStep, eventBody<7>},
};
const ObjectEvent kChildEvents[] = {
    {11, EventType::Create, 0, eventBody<8>},
    {11, EventType::Alarm, 2, eventBody<9>},
    {20, EventType::Create, 0, eventBody<10>},
};
const ObjectEventList kModules[] = {kRootEvents, kChildEvents};

struct DispatchTest : testing::Test
{
    static std::array<int16_t, ObjectEventTables::kObjectCount> parents()
    {
        std::array<int16_t, ObjectEventTables::kObjectCount> p;
        // -1 marks an object without a parent. Zero would not do, since 0 is itself an object
        // number, and without the fill the elements would be indeterminate.
        p.fill(-1);
        p[11] = 10;
        p[12] = 11;
        return p;
    }
    // Must stay above tables: members are initialised in the order of declaration, and the
    // constructor of tables takes this array.
    std::array<int16_t, ObjectEventTables::kObjectCount> m_parents = parents();
    ObjectEventTables tables{kModules, m_parents};
};

TEST_F(DispatchTest, TypesAboveTenAnswerNothingForAnyObject)
{
    for (int object = 0; object < ObjectEventTables::kObjectCount; ++object)
        for (unsigned type : {11u, 12u, 255u, UINT_MAX})
            ASSERT_EQ(tables.find(object, type, 0), nullptr) << object << " " << type;
}

TEST_F(DispatchTest, CreateAndDrawIgnoreTheSubNumber)
{
    // The Draw row is listed with sub-number 0, yet asking with 3 finds it. For Step the
    // sub-number decides: normal and end step have a body each, and begin step, which no row
    // lists, gives null.
    EXPECT_EQ(tables.find(10, EventType::Draw, 3), eventBody<3>);
    EXPECT_EQ(tables.find(10, EventType::Create, 7), eventBody<1>);
    EXPECT_EQ(tables.find(10, EventType::Step, EventSub::NormalStep), eventBody<2>);
    EXPECT_EQ(tables.find(10, EventType::Step, EventSub::EndStep), eventBody<7>);
    EXPECT_EQ(tables.find(10, EventType::Step, EventSub::BeginStep), nullptr);
}

TEST_F(DispatchTest, AnOwnEventOverridesTheParentsAndTheRestIsInherited)
{
    EXPECT_EQ(tables.find(11, EventType::Alarm, 2), eventBody<9>);
    EXPECT_EQ(tables.find(11, EventType::Alarm, 3), eventBody<5>);
    EXPECT_EQ(tables.find(11, EventType::Collision, 115), eventBody<6>);
    EXPECT_EQ(tables.find(11, EventType::Collision, 116), nullptr);
    EXPECT_EQ(tables.find(11, EventType::Alarm, 4), nullptr);
}

TEST_F(DispatchTest, AChildDefiningOnlyCreateHoldsItsParentsStepAndDraw)
{
    EXPECT_EQ(tables.find(11, EventType::Create, 0), eventBody<8>);
    EXPECT_EQ(tables.find(11, EventType::Step, EventSub::NormalStep), eventBody<2>);
    EXPECT_EQ(tables.find(11, EventType::Draw, 0), eventBody<3>);
}

TEST_F(DispatchTest, AGrandchildWithoutEventsForwardsToTheNearestAncestor)
{
    // The chain is 12, 11, 10. Create stops at 11 and gives body 8, not the root's body 1; alarm 3
    // is missing in 11 as well and comes from 10.
    EXPECT_EQ(tables.find(12, EventType::Create, 0), eventBody<8>);
    EXPECT_EQ(tables.find(12, EventType::Alarm, 2), eventBody<9>);
    EXPECT_EQ(tables.find(12, EventType::Alarm, 3), eventBody<5>);
    EXPECT_EQ(tables.find(12, EventType::Draw, 0), eventBody<3>);
}

TEST_F(DispatchTest, AnObjectWithACreateButNoDispatcherAnswersNothingElse)
{
    EXPECT_EQ(tables.find(20, EventType::Create, 0), eventBody<10>);
    // Sub-numbers 2 and 115 occur in the rows of objects 10 and 11, so a match that ignored the
    // object number would show up here.
    for (unsigned type : {EventType::Destroy, EventType::Alarm, EventType::Collision, EventType::KeyHeld,
                          EventType::Mouse, EventType::Other, EventType::KeyPress, EventType::KeyRelease})
        for (int sub : {0, 2, 7, 115})
            EXPECT_EQ(tables.find(20, type, sub), nullptr) << type << " " << sub;
    EXPECT_EQ(tables.find(20, EventType::Step, EventSub::BeginStep), nullptr);
    EXPECT_EQ(tables.find(21, EventType::Create, 0), nullptr);
}

TEST_F(DispatchTest, ObjectsOutsideTheTableAnswerNothing)
{
    for (int object : {-1, 700, 701, INT_MAX, INT_MIN}) {
        EXPECT_EQ(tables.find(object, EventType::Create, 0), nullptr);
        EXPECT_EQ(tables.find(object, EventType::Alarm, 2), nullptr);
    }
}

TEST_F(DispatchTest, AParentCycleEndsTheChainInsteadOfLooping)
{
    m_parents[30] = 31;
    m_parents[31] = 30;
    const ObjectEvent events[] = {{31, EventType::Alarm, 1, eventBody<11>}};
    const ObjectEventList modules[] = {events};
    ObjectEventTables cyclic(modules, m_parents);
    EXPECT_EQ(cyclic.find(30, EventType::Alarm, 1), eventBody<11>);
    // Neither 30 nor 31 has alarm 2, so the search gets back to where it began and has to end with
    // null.
    EXPECT_EQ(cyclic.find(30, EventType::Alarm, 2), nullptr);
}

TEST_F(DispatchTest, AnEventListedTwiceIsTheListsFault)
{
    if (!VUDAD_ASSERTS_ENABLED)
        GTEST_SKIP() << "asserts are compiled out of this build";
    const ObjectEvent twice[] = {{40, EventType::Alarm, 1, eventBody<12>},
                                 {40, EventType::Alarm, 1, eventBody<13>}};
    const ObjectEvent twiceCreate[] = {{40, EventType::Create, 0, eventBody<12>}};
    const ObjectEventList alarms[] = {twice};
    // The same one-row list given twice, so here the duplicate lies across two modules, while the
    // alarm case has it within one list.
    const ObjectEventList creates[] = {twiceCreate, twiceCreate};
    EXPECT_DEATH(ObjectEventTables(alarms, m_parents), "an event listed twice");
    EXPECT_DEATH(ObjectEventTables(creates, m_parents), "an event listed twice");
}

} // namespace
