// Battery pickups made at the Player in room "wiring": what a battery gives and keeps, the
// "Fully charged." notice, and the random battery's presence.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "tests/game/devices/devices_run.h"
#include "tests/game/devices/upward_recorder.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::alive;
using vtest::DevicesRun;


// Each case sets the charge and capacity, makes a battery dx from the Player and runs its Step
// event once by hand, so one step must do the whole transfer.
TEST_F(DevicesRun, ABatteryFillsTheChargeUpToTheCapacityAndKeepsWhatWasNotNeeded)
{
    struct Case
    {
        const char* what;
        double charge, capacity;
        double dx;               // the battery's distance from the Player
        // For a battery that goes, kept is not compared: "half" carries -0.25 there without
        // effect.
        double chargeAfter, kept;
        bool stays, sounded;
        const char16_t* message;
    };
    // 0.25 - (1 - 0.9) as doubles give it.
    const double keptOfNinety = 0.25 - (1 - 0.9);
    // At 0.9 of 1 the battery gives 0.1 and keeps about 0.15, so it stays. At 0.75 it gives all
    // 0.25 and goes, yet the notice still appears because the charge reached the capacity. A full
    // gadget gets the notice without the sound.
    const Case cases[] = {
        {"nearly full", 0.9, 1, 0, 1, keptOfNinety, true, true, u"Fully charged."},
        {"half", 0.5, 1, 0, 0.75, 0.25 - 0.5, false, true, u""},
        {"exactly a battery missing", 0.75, 1, 0, 1, 0, false, true, u"Fully charged."},
        {"full", 1, 1, 0, 1, 0.25, true, false, u"Fully charged."},
        {"out of reach", 0.5, 1, 40, 0.5, 0.25, true, false, u""},
        {"no gadget (capacity -1)", 0, -1, 0, 0, 0.25, true, false, u""},
    };
    ASSERT_TRUE(runWhenReady([&] {
        const Self me = player();
        const Self box = game::first(obj::MessageBox);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The message box outlives a case, so its text, alarm and style are put back first;
            // otherwise a case expecting no message would see the previous one's.
            box[var::message_text] = u"";
            box.alarm(0) = -1;
            box[var::message_style] = 0;
            game::global(glb::gadget_charge) = c.charge;
            game::global(glb::charge_capacity) = c.capacity;
            const Self battery =
                make(obj::BatteryPickup513, me.real(builtin::x) + c.dx, me.real(builtin::y));
            EXPECT_EQ(battery.real(var::battery_charge), 0.25);
            // Cleared after the battery is made, so the list holds just what the step plays.
            sounds.clear();
            runEvent(battery, EventType::Step, EventSub::NormalStep);
            EXPECT_EQ(game::global(glb::gadget_charge).real(), c.chargeAfter);
            EXPECT_EQ(alive(battery), c.stays);
            // A battery left at the Player would still be there in the next case.
            if (c.stays) {
                EXPECT_EQ(battery.real(var::battery_charge), c.kept);
                gml::instance_destroy(battery.instance(), nullptr);
            }
            EXPECT_EQ(sounds, c.sounded ? std::vector<std::string>{"play " + std::to_string(snd::Sound38)}
                                        : std::vector<std::string>{});
            EXPECT_EQ(box.text(var::message_text), c.message);
            // An empty message starts with the terminating zero, so the alarm and style are
            // checked just for cases with a notice.
            if (c.message[0]) {
                EXPECT_EQ(box.alarm(0).real(), 30);
                EXPECT_EQ(box.real(var::message_style), 1);
            }
        }
    }));
}

// A random battery's alarm draws random(1) once: below 0.7 it goes, otherwise it shows itself
// only for a Player owning a gadget that uses charge. Either way it describes itself.
TEST_F(DevicesRun, ARandomBatteryStaysInThirtyPerCentOfStartsAndOnlyForAChargeGadget)
{
    ASSERT_TRUE(runWhenReady([&] {
        vtest::installUpwardRecorder();
        const Self fresh = make(obj::BatteryPickup, 600, 390);
        EXPECT_EQ(fresh.real(builtin::visible), 0);
        EXPECT_EQ(fresh.alarm(0).real(), 1);
        EXPECT_EQ(fresh.real(var::battery_charge), 0.25);
        gml::instance_destroy(fresh.instance(), nullptr);
        // The draws after a fresh seed until one stays below 0.7 and one does not.
        int low = -1;
        int high = -1;
        resetRandom();
        for (int n = 0; n < 50; ++n) {
            const bool below = gml::random(1) < 0.7;
            if (below && low < 0)
                low = n;
            if (!below && high < 0)
                high = n;
        }
        // A count left at -1 would skip nothing and silently test the wrong draw, so the test
        // stops here.
        ASSERT_GE(low, 0);
        ASSERT_GE(high, 0);
        struct Case
        {
            const char* what;
            int skipped;
            bool owned;
            bool stays;
        };
        // The last case reuses the high draw, which leaves the missing gadget as the one reason
        // for the battery to go.
        for (const Case& c : {Case{"drawn low", low, true, false}, Case{"drawn high", high, true, true},
                              Case{"no charge gadget", high, false, false}}) {
            SCOPED_TRACE(c.what);
            vtest::setChargeGadgetOwned(c.owned);
            const Self battery = make(obj::BatteryPickup, 600, 390);
            // Reseeded after the battery is made, so draws during its creation cannot shift the
            // sequence counted above.
            resetRandom();
            for (int n = 0; n < c.skipped; ++n)
                gml::random(1);
            runEvent(battery, EventType::Alarm, 0);
            EXPECT_EQ(alive(battery), c.stays);
            // These values are read through the handle for batteries that went as well as for the
            // one that stays.
            EXPECT_EQ(battery.real(builtin::visible), c.stays ? 1 : 0);
            EXPECT_EQ(battery.real(var::remembered_bbox_left), battery.real(builtin::bbox_left));
            EXPECT_TRUE(battery[var::hotspot].instance());
            gml::instance_destroy(battery.instance(), nullptr);
        }
    }));
}

} // namespace
