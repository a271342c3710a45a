#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tick_manager.h"

namespace {

// Writes its name into the shared trace each tick; may queue changes while ticked.
struct Tracer : ITickable
{
    Tracer(std::string name, std::string& trace) : m_name(std::move(name)), m_trace(trace) {}
    void tick() override
    {
        m_trace += m_name;
        if (m_onTick)
            m_onTick();
    }

    std::string m_name;
    std::string& m_trace;
    std::function<void()> m_onTick;
};

TEST(TickManager, AdditionsJoinInOrderAndRemovalsTakeEveryOccurrenceFirst)
{
    std::string trace;
    Tracer a("a", trace), b("b", trace), c("c", trace);
    shell::TickManager manager;
    manager.Add(&a);
    manager.Add(&b);
    manager.Add(&a);
    manager.Update(0.0);
    EXPECT_EQ(trace, "aba");

    // The removal runs before the additions of the same update, so a re-added one stays once.
    trace.clear();
    manager.Remove(&a);
    manager.Add(&c);
    manager.Add(&a);
    manager.Update(0.0);
    EXPECT_EQ(trace, "bca");
    EXPECT_EQ(manager.GetCount(), 3u);
}

TEST(TickManager, ChangesMadeDuringATickWaitForTheNextUpdate)
{
    std::string trace;
    Tracer a("a", trace), b("b", trace);
    shell::TickManager manager;
    a.m_onTick = [&] {
        manager.Remove(&a);
        manager.Add(&b);
    };
    manager.Add(&a);
    manager.Update(0.0);
    EXPECT_EQ(trace, "a");
    manager.Update(0.0);
    EXPECT_EQ(trace, "ab");
}

TEST(TickManager, AnEmptyManagerTicksNothing)
{
    shell::TickManager manager;
    manager.Update(1.0);
    EXPECT_EQ(manager.GetCount(), 0u);
}

} // namespace
