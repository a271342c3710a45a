// Level geometry, the draw-only objects and the markers on instances made in room "wiring".
#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "tests/game/devices/devices_run.h"

namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

using game::Self;
using game::Value;
using game::Var;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

// Checks what placed objects do in their first few steps: geometry snapping to whole pixels,
// attachers turning positions into links, markers handing out gadgets or holding a zone's size.
// Instances are made inside the frame callback of run, and variables are compared at once for what
// creation sets, or a frame or more later for what a step does. The gadget test works through
// globals it sets itself, and its frames build on each other in order.
constexpr double kAbove = 100;

TEST_F(DevicesRun, GeometrySitsOnWholePixelsAndTheDrawOnlyObjectsKeepTheirPlaces)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            // The fraction is dropped, not rounded: 10.7 becomes 10, where rounding would give 11.
            const Self floor = make(obj::WideFloor, 10.7, 20.2);
            EXPECT_EQ(floor.real(builtin::x), 10);
            EXPECT_EQ(floor.real(builtin::y), 20);
            floor[builtin::image_xscale] = 3; // drawn at natural size all the same
            const Self dot = make(obj::DrawHelper10, 300, kAbove);
            // The colour may be held as a colour value or as a plain number; as_color gives null
            // for the latter, and both forms must come to white.
            const gml::GMLColor* colour = dot[var::dot_color].value().as_color();
            EXPECT_EQ(colour ? colour->toInteger() : dot[var::dot_color].integer(), 0xFFFFFF);
            EXPECT_EQ(dot.real(var::dot_alpha), 0);
            make(obj::DrawHelper222, 0, 0);
            make(obj::DrawHelper223, 0, 0);
            game::first(obj::MenuController)[var::view_mode] = 2; // 222 has no sprite to stretch
        }
        if (frame == 2) {
            const Self cursor = game::first(obj::DrawHelper);
            EXPECT_EQ(cursor.real(builtin::x), -200);
            EXPECT_EQ(cursor.real(builtin::y), -200);
            game::first(obj::MenuController)[var::view_mode] = 1;
        }
    }));
}

TEST_F(DevicesRun, AttachersLinkTheSourceEndsDeviceToTheFirstTargetEndsAfterTwoSteps)
{
    Self source, target;
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1) {
            source = make(obj::TestDevice, 300, kAbove);
            target = make(obj::TestDevice, 360, kAbove);
            make(obj::TestDevice, 420, kAbove);
            // An attacher stands for the device nearest to it: 302 is 2 pixels from the source and
            // 58 from the target, and 361 is 1 from the target. The plain kind marks the source
            // end, the 436 kind a target end.
            make(obj::NearestAttacher, 302, kAbove);
            make(obj::NearestAttacher436, 361, kAbove);
            make(obj::NearestAttacher436, 420, kAbove);
        }
        if (frame == 2) {
            EXPECT_EQ(source[var::link_target].kind(), game::GMLVarKind::None);
        }
        if (frame == 3) {
            // The room's own target end, on its device B, came first.
            EXPECT_EQ(source[var::link_target].instance(), game::nth(obj::TestDevice, 1));
            EXPECT_EQ(target[var::link_target].kind(), game::GMLVarKind::None); // only the outgoing link
        }
    }));
}

TEST_F(DevicesRun, GadgetMarkersGiveTheirGadgetOnceInPlayAndNothingInTheEditor)
{
    ASSERT_TRUE(run(4, [&](int frame) {
        using game::global;
        if (frame == 1) {
            global(glb::editor_mode) = 1;
            make(obj::GadgetGrantDedazirav, 0, 0);
            // A start of 2 lets the 6 expected later show that bullets were given.
            global(glb::bullets) = 2;
            for (int32_t gadget : {glb::dedazirav_owned, glb::darodire_owned, glb::handgun_owned})
                global(gadget) = 0;
        }
        if (frame == 2) {
            EXPECT_EQ(game::count(obj::GadgetGrantDedazirav), 1);
            EXPECT_EQ(global(glb::dedazirav_owned).real(), 0);
            // Leaving edit mode sets the waiting Dedazirav marker to work too, so all three
            // gadgets are owned in frame 3 though only two markers are made here.
            global(glb::editor_mode) = 0;
            make(obj::GadgetGrantDarodire, 0, 0);
            make(obj::GadgetGrantZuruzovu, 0, 0);
        }
        if (frame == 3) {
            for (int32_t gadget : {glb::dedazirav_owned, glb::darodire_owned, glb::handgun_owned})
                EXPECT_EQ(global(gadget).real(), 1) << gadget;
            EXPECT_EQ(global(glb::bullets).real(), 6);
        }
        if (frame == 4) {
            for (int32_t marker : {obj::GadgetGrantDedazirav, obj::GadgetGrantDarodire, obj::GadgetGrantZuruzovu})
                EXPECT_EQ(game::count(marker), 0) << marker;
        }
    }));
}

TEST_F(DevicesRun, EachSizedMarkerHoldsItsZoneSize)
{
    struct Size
    {
        int32_t object;
        int width, height;
    };
    // The sizes are read straight after creation, so one frame is enough and its number is not
    // needed.
    ASSERT_TRUE(run(1, [&](int) {
        for (const Size& s : {Size{obj::SizedMarker, 512, 128}, {obj::SizedMarker394, 384, 128},
                              {obj::SizedMarker418, 256, 128}, {obj::SizedMarker657, 640, 128},
                              {obj::SizedMarker265, 768, 128}, {obj::SizedMarker526, 512, 192},
                              {obj::SizedMarker458, 768, 192}, {obj::SizedMarker476, 768, 290}}) {
            const Self marker = make(s.object, 0, 0);
            EXPECT_EQ(marker.real(var::marker_width), s.width) << s.object;
            EXPECT_EQ(marker.real(var::marker_height), s.height) << s.object;
        }
    }));
}

} // namespace
