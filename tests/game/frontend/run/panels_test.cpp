// The panels and buttons drawn by a helper in room F1 (1024 x 600, view alike): the rows of a
// button list on the caller's cursor, one click per release, the black bands outside the room,
// the view's centre, and the remembered box's outline and mouse-over test.
#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "engine/framework/input_injection.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "gml/value_builtins.h"
#include "tests/game/frontend/run/frontend_run.h"

#include <algorithm>
#include <cmath>

namespace vtest {
namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using Kind = Drawn::Kind;
namespace BuiltinGlobals = gml::BuiltinGlobals;

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kGray = 0x808080;
// Shifts bind tighter than the ors, so the three channels pack into one integer: 92 in the low
// byte, 148 in the middle, 92 in the high one. Low and high are equal, so the value is the same in
// either channel order.
constexpr int32_t kHighlight = 92 | 148 << 8 | 92 << 16;
constexpr uint32_t kLeftButton = 11;

// The list of the examples: rows 36 high, 12 apart, from y 50 between x 100 and 400.
void layOut(Self helper)
{
    helper[var::list_left] = 100;
    helper[var::list_right] = 400;
    // Each row moves the cursor on by its height plus the margin, 36 + 12 = 48, so rows start at
    // 50, 98 and 146. Calls continue from wherever the cursor stands, so a case that wants a fixed
    // place has to set it again.
    helper[var::list_cursor] = 50;
    helper[var::row_height] = 36;
    helper[var::test_margin] = 12;
    // A row whose label equals plain_label is drawn and advances like the others but neither turns
    // grey nor clicks; one equal to highlight_label gets kHighlight as its text colour. The cases
    // pass these same strings to pick the behaviour.
    helper[var::plain_label] = u"Choose a resolution!";
    helper[var::highlight_label] = u"Try it! (Esc cancels)";
}

// View 0 as a case wants it, and back to the room's after the case drew.
struct ViewWindow
{
    // Position and size, not edges: the right edge is x + width and the bottom y + height. x and y
    // may be negative for a view that starts outside the room.
    double x, y, width, height;
};
void setView(const ViewWindow& view)
{
    // Only element 0 of each view array is written. The values are global and outlive the case, so
    // each case that changes them sets kRoomView again at the end of its drawing.
    BuiltinGlobals::view_xview.element(0).assign_real(view.x);
    BuiltinGlobals::view_yview.element(0).assign_real(view.y);
    BuiltinGlobals::view_wview.element(0).assign_real(view.width);
    BuiltinGlobals::view_hview.element(0).assign_real(view.height);
}
constexpr ViewWindow kRoomView{0, 0, 1024, 600};

class Panels : public FrontendRun
{
};

TEST_F(Panels, RowsBandsCentreAndHotspots)
{
    std::vector<DrawCase> cases;
    // The mouse at (200, 98) is well inside the rows horizontally and exactly on the second row's
    // top, so only the vertical edge decides. A row's top edge does not count as inside, and all
    // three panels must stay black.
    cases.push_back(
        {"three rows with the mouse on the second's top edge and the first's left edge",
         [](Self helper) {
             layOut(helper);
             putMouse(200, 98);
             for (const char16_t* label : {u"One", u"Try it! (Esc cancels)", u"Three"})
                 helper[var::test_result] = frontend::menu_button(helper, text(label));
         },
         [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState& after) {
             // Three rows of 48 take the cursor from 50 to 194, where a fourth would start.
             // row_bottom is the lower edge of the last row itself, 146 + 36 = 182, without the
             // margin.
             EXPECT_EQ(helper.real(var::list_cursor), 194);
             EXPECT_EQ(helper.real(var::row_bottom), 182);
             // Each row draws its panel first and its label second, so row n is found at indices
             // 2n and 2n + 1.
             ASSERT_EQ(drawn.size(), 6u);
             const double tops[] = {50, 98, 146};
             for (int row = 0; row < 3; ++row) {
                 const Drawn& panel = drawn[size_t(row) * 2];
                 EXPECT_EQ(panel.kind, Kind::Rectangle);
                 EXPECT_EQ(panel.y1, tops[row]);
                 EXPECT_EQ(panel.y2, tops[row] + 36);
                 EXPECT_EQ(panel.x1, 100);
                 EXPECT_EQ(panel.x2, 400);
                 EXPECT_EQ(panel.color, kBlack) << row; // the top edge is outside
                 EXPECT_EQ(panel.alpha, 0.5);
                 const Drawn& label = drawn[size_t(row) * 2 + 1];
                 EXPECT_EQ(label.x1, 250);
                 // The label sits 10 above the row's middle: for the first row (100 + 36) / 2 =
                 // 68, less 10 gives 58. Its x of 250 is halfway between 100 and 400, which is why
                 // the text is centred.
                 EXPECT_EQ(label.y1, std::floor((tops[row] * 2 + 36) / 2) - 10);
                 EXPECT_EQ(label.halign, 1);
                 EXPECT_EQ(label.font, fnt::Font1);
                 EXPECT_EQ(label.color, row == 1 ? kHighlight : kWhite);
             }
             // The centred alignment must be put back to 0, or whatever draws next would inherit
             // it.
             EXPECT_EQ(after.halign, 0);
         }});
    cases.push_back(
        {"a caption row of the key-binding page",
         [](Self helper) {
             layOut(helper);
             helper[var::panel_color] = Value::none();
             helper[var::panel_color] = gml::GMLColourConstants::c_black;
             // The two numbers are the panel's height and the label's offset from the panel's
             // middle. They replace row_height and the 10 above the middle that a button uses.
             frontend::menu_caption_panel(helper, text(u"Mouse over a control"), Value::from_int(50),
                                          Value::from_int(-16));
         },
         [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState& after) {
             // The cursor moves by the caption's own height plus the same margin: 50 + 50 + 12 =
             // 112.
             EXPECT_EQ(helper.real(var::list_cursor), 112);
             EXPECT_EQ(helper.real(var::caption_height), 50);
             ASSERT_EQ(drawn.size(), 2u);
             EXPECT_EQ(drawn[0].y1, 50);
             EXPECT_EQ(drawn[0].y2, 100);
             EXPECT_EQ(drawn[0].color, kBlack);
             EXPECT_EQ(drawn[0].alpha, 0.5);
             EXPECT_EQ(drawn[1].x1, 250);
             // The panel spans 50 to 100, so its middle is 75 and the offset of -16 puts the text
             // at 59.
             EXPECT_EQ(drawn[1].y1, 75 - 16);
             EXPECT_EQ(drawn[1].color, kWhite);
             EXPECT_EQ(drawn[1].halign, 1);
             EXPECT_EQ(after.halign, 0);
         }});
    cases.push_back({"a hovered row is grey; the plain row never",
                     [](Self helper) {
                         layOut(helper);
                         // One pixel inside the left edge at 100, and within the row's 50 to 86,
                         // so the first row counts as hovered.
                         putMouse(101, 60);
                         frontend::menu_button(helper, text(u"One"));
                         // Putting the cursor back draws the next row in the same place, under the
                         // same mouse, so only the label differs between the first two rows.
                         helper[var::list_cursor] = 50;
                         frontend::menu_button(helper, text(u"Choose a resolution!"));
                         helper[var::list_cursor] = 50;
                         // Exactly on the left edge, which is outside just as the top edge is.
                         putMouse(100, 60);
                         frontend::menu_button(helper, text(u"One"));
                     },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         ASSERT_EQ(drawn.size(), 6u);
                         // Panels are at the even indices, each followed by its label: 0 is the
                         // hovered row, 2 the plain one, 4 the row touched on its edge.
                         EXPECT_EQ(drawn[0].color, kGray);
                         EXPECT_EQ(drawn[2].color, kBlack);
                         EXPECT_EQ(drawn[4].color, kBlack); // on the left edge
                     }});
    cases.push_back(
        {"a 1280 view from x -128 over the 1024 room",
         [](Self helper) {
             // The view runs from -128 to -128 + 1280 = 1152 and matches the room from top to
             // bottom, so a band is due on the left and on the right but none above or below.
             setView({-128, 0, 1280, 600});
             frontend::room_letterbox_draw(helper);
             // The view is restored before the checks run; they rely on the edges the helper
             // stored and on the recorded drawing, not on the view.
             setView(kRoomView);
         },
         [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState& after) {
             EXPECT_EQ(helper.real(var::view_right), 1152);
             EXPECT_EQ(helper.real(var::view_bottom), 600);
             ASSERT_EQ(drawn.size(), 2u);
             EXPECT_EQ(drawn[0].x1, -128);
             EXPECT_EQ(drawn[0].x2, 0);
             EXPECT_EQ(drawn[1].x1, 1024);
             EXPECT_EQ(drawn[1].x2, 1152);
             for (const Drawn& band : drawn) {
                 EXPECT_EQ(band.y1, 0);
                 EXPECT_EQ(band.y2, 600);
                 EXPECT_EQ(band.color, kBlack);
                 EXPECT_EQ(band.alpha, 1);
             }
             EXPECT_EQ(after.alpha, 1);
         }});
    cases.push_back({"a view reaching over every edge of the room",
                     [](Self helper) {
                         // The view covers -10 to 1090 across and -20 to 680 down, past the 1024 x
                         // 600 room on all four sides.
                         setView({-10, -20, 1100, 700});
                         frontend::room_letterbox_draw(helper);
                         // Drawn after the bands so that it comes last in the record: one
                         // rectangle over the whole view, room included.
                         frontend::view_fill_black(helper);
                         setView(kRoomView);
                     },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         ASSERT_EQ(drawn.size(), 5u);
                         // Left, top, right, bottom of each rectangle in drawing order: left band,
                         // right band, top band, bottom band, then the full fill. The side bands
                         // take the view's full height and the other two its full width, so they
                         // overlap in the corners.
                         const double bands[][4] = {{-10, -20, 0, 680},
                                                    {1024, -20, 1090, 680},
                                                    {-10, -20, 1090, 0},
                                                    {-10, 600, 1090, 680},
                                                    {-10, -20, 1090, 680}};
                         for (size_t i = 0; i < 5; ++i) {
                             EXPECT_EQ(drawn[i].x1, bands[i][0]) << i;
                             EXPECT_EQ(drawn[i].y1, bands[i][1]) << i;
                             EXPECT_EQ(drawn[i].x2, bands[i][2]) << i;
                             EXPECT_EQ(drawn[i].y2, bands[i][3]) << i;
                         }
                     }});
    cases.push_back({"the centre of a 1025 x 601 view",
                     [](Self helper) {
                         // Odd sizes put the centre on halves, 512.5 and 300.5. Both must go up to
                         // 513 and 301; rounding to the even neighbour would give 512 and 300.
                         setView({0, 0, 1025, 601});
                         frontend::instance_center_in_view(helper.handle());
                         setView(kRoomView);
                     },
                     [](Self helper, const std::vector<Drawn>&, const DrawState&, const DrawState&) {
                         EXPECT_EQ(helper.real(builtin::x), 513);
                         EXPECT_EQ(helper.real(builtin::y), 301);
                         // The position is reset here rather than while drawing, because the two
                         // checks above still need to read it.
                         helper[builtin::x] = 0;
                         helper[builtin::y] = 0;
                     }});
    // The remembered box 200..300 x 100..150 of the helper itself.
    struct HotspotCase
    {
        double mouseX, mouseY;
        // Expected answer as 1 or 0, compared with both the returned value and the test_result the
        // call leaves on the helper.
        int32_t over;
    };
    // A margin of 10 grows the box to 190..310 x 90..160, with the edges themselves outside. So
    // 190 misses and 191 hits, (309, 159) is the last point inside at the far corner, and 310, y
    // 90 and y 160 miss.
    for (const HotspotCase& c :
         {HotspotCase{190, 120, 0}, HotspotCase{191, 120, 1}, HotspotCase{309, 159, 1},
          HotspotCase{310, 120, 0}, HotspotCase{250, 90, 0}, HotspotCase{250, 160, 0}}) {
        // Both lambdas copy c, since they run in runDrawCases after this loop and its list are
        // gone; a reference would dangle.
        cases.push_back(
            {"hotspot_mouse_over at " + std::to_string(int(c.mouseX)) + "," + std::to_string(int(c.mouseY)),
             [c](Self helper) {
                 helper[var::remembered_bbox_left] = 200;
                 helper[var::remembered_bbox_right] = 300;
                 helper[var::remembered_bbox_top] = 100;
                 helper[var::remembered_bbox_bottom] = 150;
                 putMouse(c.mouseX, c.mouseY);
                 // box_left only carries the returned value from the drawing to the check.
                 helper[var::box_left] = frontend::hotspot_mouse_over(helper, helper.handle());
                 draw_set_alpha(0.35);
                 frontend::bbox_outline_draw(helper.handle(), Value::from_int(3));
             },
             [c](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                 EXPECT_EQ(helper.integer(var::box_left), c.over);
                 EXPECT_EQ(helper.integer(var::test_result), c.over);
                 // The case never sets this margin; the calls under test leave it behind, along
                 // with the instance they were asked about. It replaces the 12 of layOut, so a row
                 // drawn afterwards needs layOut again.
                 EXPECT_EQ(helper.integer(var::test_margin), 10);
                 EXPECT_EQ(helper.integer(var::test_instance), helper.id());
                 ASSERT_EQ(drawn.size(), 1u);
                 EXPECT_TRUE(drawn[0].outline);
                 // The outline lies 3 outside the remembered box on each side, 200 - 3 to 300 + 3
                 // and 100 - 3 to 150 + 3. The hover margin of 10 plays no part in it.
                 EXPECT_EQ(drawn[0].x1, 197);
                 EXPECT_EQ(drawn[0].y1, 97);
                 EXPECT_EQ(drawn[0].x2, 303);
                 EXPECT_EQ(drawn[0].y2, 153);
             }});
    }
    cases.push_back({"a gone instance: not under the mouse, no outline",
                     [](Self helper) {
                         const Value gone =
                             gml::instance_create(0, 0, game::object(obj::DescriptionHotspot).as_object());
                         // The handle in gone outlives the instance, which is the point: both
                         // calls below receive a handle that no longer leads to anything.
                         gml::instance_destroy(Self::of(gone).instance(), nullptr);
                         // The mouse is where the instance was created, so a miss comes from the
                         // instance being gone and not from distance.
                         putMouse(0, 0);
                         helper[var::box_left] = frontend::hotspot_mouse_over(helper, gone);
                         frontend::bbox_outline_draw(gone, Value::from_int(3));
                     },
                     [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         EXPECT_EQ(helper.integer(var::box_left), 0);
                         EXPECT_TRUE(drawn.empty());
                     }});
    // Up to here the cases were only collected; this call draws and checks them.
    ASSERT_TRUE(runDrawCases(cases));
}

// Two overlapping rows under the mouse while the left button goes down and up: the release
// clicks the first row drawn, once, with one click sound; the plain row never clicks.
TEST_F(Panels, OneReleaseClicksOneRow)
{
    // The counters live outside the cases because the drawing lambdas add to them by reference
    // across all eight frames.
    int firstClicks = 0, secondClicks = 0, plainClicks = 0;
    std::vector<DrawCase> cases;
    for (int frame = 0; frame < 8; ++frame)
        cases.push_back({"frame " + std::to_string(frame),
                         [&](Self helper) {
                             // Runs again in each frame, since the cursor has to start at 50 every
                             // time.
                             layOut(helper);
                             putMouse(200, 60);
                             firstClicks += frontend::menu_button(helper, text(u"First"));
                             // Back to 50, so the second row covers the first at 50 to 86 and both
                             // contain the mouse at y 60.
                             helper[var::list_cursor] = 50;
                             secondClicks += frontend::menu_button(helper, text(u"Second"));
                             helper[var::list_cursor] = 50;
                             plainClicks += frontend::menu_button(helper, text(u"Choose a resolution!"));
                         },
                         [](Self, const std::vector<Drawn>&, const DrawState&, const DrawState&) {}});
    ASSERT_TRUE(runDrawCases(cases, [](int frame) {
        if (frame == 1)
            Vudad::PFramework::injectMouseMove(100, 100);
        // The button stays down from frame 3 until frame 5, which leaves frames before, during and
        // after the press in which a wrong click would be counted.
        if (frame == 3)
            Vudad::PFramework::injectMouseButton(kLeftButton, true);
        if (frame == 5)
            Vudad::PFramework::injectMouseButton(kLeftButton, false);
        // The controller's begin step clears the latch; without one, the case does.
        game::setEach(obj::MenuController, var::click_latch, 0);
    }));
    EXPECT_EQ(firstClicks, 1);
    // The second row is under the mouse at the same release, so zero shows that the first row
    // drawn used up the click.
    EXPECT_EQ(secondClicks, 0);
    EXPECT_EQ(plainClicks, 0);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(snd::MenuClick)), 1);
}

} // namespace
} // namespace vtest
