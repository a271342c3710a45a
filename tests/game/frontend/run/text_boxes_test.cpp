// The text boxes drawn by a helper in room F1 (fonts of 8 px glyphs, lines 13 px: "abc" is
// 24 x 13), with the Player's measures (13, 800, 20) and the highlight colour of the boot room:
// the caller's variables each member writes, what it draws and in which state, and what a text
// whose string form is empty leaves alone.
#include "app/objects/instance_builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"
#include "gml/value_builtins.h"
#include "tests/game/frontend/run/frontend_run.h"

#include <cmath>

namespace vtest {
namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using Kind = Drawn::Kind;

// Colours are packed with red in the lowest byte, then green, then blue, so kRed is 0x0000FF and a
// grey of 80 is written as 80 | 80 << 8 | 80 << 16.
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kHighlight = 92 | 148 << 8 | 92 << 16;
constexpr int32_t kRed = 0x0000FF;
constexpr double kUnset = -7; // what the box variables hold before a case that must not write them

// Every box variable of the helper at kUnset.
void clearBox(Self helper)
{
    // Any variable that a case expects to find at kUnset has to be in this list. The text variable
    // box_text gets the number too, so until a member writes it, it reads back as a real and not
    // as a string.
    for (int32_t variable :
         {var::box_left, var::box_right, var::box_top, var::box_bottom, frontend::kBoxWidth,
          frontend::kBoxTextHeight, var::hover_alpha, var::box_anchor_x, var::box_anchor_y, var::box_text,
          frontend::kHintSprite, var::hint_sprite_width, var::hint_sprite_height, var::panel_left,
          var::panel_right, var::panel_bottom, var::panel_text_top})
        helper[variable] = kUnset;
    // A colour is written only over a colour or nothing (the runtime's assignment rule).
    for (int32_t variable : {var::text_color, var::panel_color})
        helper[variable] = Value::none();
}

// The edges come as left, right, top, bottom, not as two corners. Only the top gets a tolerance:
// it can come from subtracting a text height such as 14.3, which has no exact binary form, while
// the other edges are compared as exact doubles.
void expectBox(Self helper, double left, double right, double top, double bottom)
{
    EXPECT_DOUBLE_EQ(helper.real(var::box_left), left);
    EXPECT_DOUBLE_EQ(helper.real(var::box_right), right);
    EXPECT_NEAR(helper.real(var::box_top), top, 1e-9);
    EXPECT_DOUBLE_EQ(helper.real(var::box_bottom), bottom);
}

// Takes two corners, unlike expectBox, and accepts only a filled rectangle. The panel is checked
// apart from the box variables because the two often differ: the hover box runs from 293 to 306
// but its panel from 291 to 308.
void expectRectangle(const Drawn& drawn, double x1, double y1, double x2, double y2, int32_t color,
                     double alpha)
{
    EXPECT_EQ(drawn.kind, Kind::Rectangle);
    EXPECT_FALSE(drawn.outline);
    EXPECT_NEAR(drawn.x1, x1, 1e-9);
    EXPECT_NEAR(drawn.y1, y1, 1e-9);
    EXPECT_NEAR(drawn.x2, x2, 1e-9);
    EXPECT_NEAR(drawn.y2, y2, 1e-9);
    EXPECT_EQ(drawn.color, color);
    EXPECT_NEAR(drawn.alpha, alpha, 1e-9);
}

// x and y are the point handed to the draw call, so what they mean depends on the alignment: the
// left end of the text by default, its right end in the right-aligned case and its middle in the
// centred one.
void expectText(const Drawn& drawn, double x, double y, const std::u16string& shown, int32_t color,
                double alpha, int32_t font)
{
    EXPECT_EQ(drawn.kind, Kind::Text);
    EXPECT_NEAR(drawn.x1, x, 1e-9);
    EXPECT_NEAR(drawn.y1, y, 1e-9);
    EXPECT_TRUE(drawn.text == shown);
    EXPECT_EQ(drawn.color, color);
    EXPECT_NEAR(drawn.alpha, alpha, 1e-9);
    EXPECT_EQ(drawn.font, font);
}

// A case whose text is empty: only what the member writes on every call changes, nothing is
// drawn and the drawing state is as it was.
void expectUntouched(const std::vector<Drawn>& drawn, const DrawState& before, const DrawState& after)
{
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(after.color, before.color);
    EXPECT_EQ(after.alpha, before.alpha);
    EXPECT_EQ(after.font, before.font);
}

// Adds nothing to FrontendRun; it gives the two tests below their own suite name.
class TextBoxes : public FrontendRun
{
};

// Each case is a name, an action that calls the member with the helper, and a check that gets the
// helper, the recorded draws and the drawing state before and after. An action that changes an
// option other cases rely on puts it back itself, before its check runs.
TEST_F(TextBoxes, EachMemberWritesItsBoxAndDrawsItsPanelAndText)
{
    // The code down to runDrawCases only fills this list; no member is called until then. The
    // lambdas therefore outlive the loop variables they use and must capture them by value, as
    // [mouseX], [boxes] and [c] do.
    std::vector<DrawCase> cases;
    // text_box_hover: the model; the hover test is strict on the left edge.
    for (const auto& [mouseX, alpha] :
         {std::pair{100.0, 0.5}, std::pair{478.0, 0.5}, std::pair{479.0, 1.0}}) {
        // Worked through for "abc": 24 px of text plus 20 of padding gives a width of 44, which
        // centred on 500 spans 478 to 522. A height of 13 centred on 300 would start at 293.5, and
        // the top is the whole pixel 293. A mouse at 478 is on the left edge and does not count as
        // hovering, one at 479 does.
        cases.push_back(
            {"text_box_hover mouse x " + std::to_string(int(mouseX)),
             [mouseX](Self helper) {
                 clearBox(helper);
                 // The mouse has to be in place before the call, because the member tests the
                 // hover while it draws.
                 putMouse(mouseX, 300);
                 frontend::text_box_hover(helper, Value::from_int(500), Value::from_int(300), text(u"abc"));
             },
             [alpha](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState& after) {
                 // The width includes the padding of 10 px on each side; the text height does not
                 // include the panel's extra rows.
                 EXPECT_EQ(helper.real(frontend::kBoxWidth), 44);
                 EXPECT_EQ(helper.real(frontend::kBoxTextHeight), 13);
                 expectBox(helper, 478, 522, 293, 306);
                 EXPECT_EQ(helper.real(var::hover_alpha), alpha);
                 // An ASSERT leaves the lambda at once, so drawn[0] and drawn[1] are not read when
                 // fewer draws were recorded. The checks below that index into drawn rely on the
                 // same guard.
                 ASSERT_EQ(drawn.size(), 2u);
                 // The panel reaches 2 px above and below the box but keeps its left and right
                 // edges. Only the panel takes the hover alpha; the text stays at 1.
                 expectRectangle(drawn[0], 478, 291, 522, 308, kHighlight, alpha);
                 expectText(drawn[1], 488, 293, u"abc", kWhite, 1, fnt::Font1);
                 EXPECT_EQ(drawn[1].separation, 13);
                 EXPECT_EQ(drawn[1].wrapWidth, 800);
                 // The member leaves the state of its text draw behind, white at alpha 1 in Font1,
                 // whatever alpha the panel had.
                 EXPECT_EQ(after.color, kWhite);
                 EXPECT_EQ(after.alpha, 1);
                 EXPECT_EQ(after.font, fnt::Font1);
             }});
    }
    // Emptiness is judged on the string form, so the number 0 is the text "0" and gets a box: one
    // glyph of 8 px plus 20 of padding is 28.
    cases.push_back({"text_box_hover of the number 0",
                     [](Self helper) {
                         clearBox(helper);
                         frontend::text_box_hover(helper, Value::from_int(500), Value::from_int(300),
                                                  Value::from_int(0));
                     },
                     [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         ASSERT_EQ(drawn.size(), 2u);
                         EXPECT_TRUE(drawn[1].text == u"0");
                         EXPECT_EQ(helper.real(frontend::kBoxWidth), 28);
                     }});
    cases.push_back(
        {"text_box_hover of an empty text",
         [](Self helper) {
             clearBox(helper);
             frontend::text_box_hover(helper, Value::from_int(500), Value::from_int(300), text(u""));
         },
         [](Self helper, const std::vector<Drawn>& drawn, const DrawState& before, const DrawState& after) {
             // The anchor and the text are stored even for an empty text; the width and the edges
             // are not, so they still hold kUnset.
             EXPECT_EQ(helper.real(var::box_anchor_x), 500);
             EXPECT_EQ(helper.text(var::box_text), u"");
             EXPECT_EQ(helper.real(var::box_left), kUnset);
             EXPECT_EQ(helper.real(frontend::kBoxWidth), kUnset);
             expectUntouched(drawn, before, after);
         }});
    // HintTextBox: a 32 x 32 icon, at full fade; off with "Tutorial boxes:" off.
    for (const int32_t boxes : {1, 0}) {
        // With the option off the member still stores the sprite and the text, but measures and
        // draws nothing. Both settings go through one check, which returns early for the off case.
        cases.push_back(
            {"HintTextBox with tutorial boxes " + std::to_string(boxes),
             [boxes](Self helper) {
                 clearBox(helper);
                 // The member takes its opacity from the caller's fade_alpha, so it must be set
                 // before the call. At 1 the panel is drawn at 0.5 and the icon and text at 1.
                 helper[var::fade_alpha] = 1;
                 game::global(glb::option_tutorial_boxes) = boxes;
                 frontend::HintTextBox(helper, game::sprite(spr::Sprite398), text(u"abc"),
                                       Value::from_int(500), Value::none());
                 // Switched back on straight after the call, so that a later case does not run
                 // with the boxes off.
                 game::global(glb::option_tutorial_boxes) = 1;
             },
             [boxes](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                 EXPECT_EQ(helper[frontend::kHintSprite].integer(), spr::Sprite398);
                 EXPECT_EQ(helper.text(var::box_text), u"abc");
                 if (!boxes) {
                     EXPECT_TRUE(drawn.empty());
                     EXPECT_EQ(helper.real(var::box_left), kUnset);
                     EXPECT_EQ(helper.real(var::hint_sprite_width), kUnset);
                     return;
                 }
                 EXPECT_EQ(helper.real(var::hint_sprite_width), 32);
                 EXPECT_EQ(helper.real(var::hint_sprite_height), 32);
                 // The text height is 14.3 here, and centred in the 32 px panel it starts at 553 +
                 // (32 - 14.3) / 2 = 561.85. The bottom is the panel's, 585, not that of the text.
                 expectBox(helper, 490, 560, 561.85, 585);
                 ASSERT_EQ(drawn.size(), 3u);
                 // The panel as tall as the icon (one line of text is shorter), its bottom 15 px
                 // above the view's; the icon centred on its left edge, the text in its height.
                 expectRectangle(drawn[0], 490, 553, 560, 585, kBlack, 0.5);
                 EXPECT_EQ(drawn[1].kind, Kind::Sprite);
                 EXPECT_EQ(drawn[1].x1, 490 - 16);
                 EXPECT_EQ(drawn[1].y1, 553);
                 EXPECT_EQ(drawn[1].alpha, 1);
                 // The text starts 15 px past the icon's right half, 490 + 16 + 15 = 521, and its
                 // 24 px leave another 15 to the panel's edge at 560. It is drawn on the whole
                 // pixel 562 although box_top keeps 561.85.
                 expectText(drawn[2], 521, 562, u"abc", kWhite, 1, fnt::Font1);
             }});
    }
    // control_tip_draw: fades in from 0 by 1/30 a call and settles at 31/30; off with "Control
    // tips:" off.
    cases.push_back(
        {"control_tip_draw fading in",
         [](Self helper) {
             clearBox(helper);
             // The fade is kept on the MessageBox and not on the helper, so clearBox does not
             // reset it. Starting from 0 makes one call give exactly one step, 1/30.
             game::setEach(obj::MessageBox, var::tip_fade, 0);
             frontend::control_tip_draw(helper, text(u"abc"));
         },
         [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState& after) {
             const Self player = game::first(obj::Player);
             EXPECT_EQ(helper.real(var::box_anchor_x), player.real(builtin::x));
             // The tip hangs 10 px below the Player's bounding box, rounded down to a whole pixel,
             // so the expected value is worked out from the live Player.
             EXPECT_EQ(helper.real(var::box_top), std::floor(player.real(builtin::bbox_bottom) + 10));
             ASSERT_EQ(drawn.size(), 2u);
             EXPECT_EQ(drawn[0].kind, Kind::Rectangle);
             // The panel's opacity is 0.7 of the fade and the text's is the fade itself, so after
             // one step they are 0.7/30 and 1/30.
             EXPECT_NEAR(drawn[0].alpha, 0.7 / 30, 1e-12);
             EXPECT_EQ(drawn[0].x2, helper.real(var::box_right) - 10);
             EXPECT_EQ(drawn[1].font, fnt::Font9);
             EXPECT_NEAR(drawn[1].alpha, 1.0 / 30, 1e-12);
             EXPECT_EQ(drawn[1].x1, helper.real(var::box_left) + 5);
             // The drawing alpha is left at the fade; this member does not set it back to 1.
             EXPECT_NEAR(after.alpha, 1.0 / 30, 1e-12);
         }});
    cases.push_back({"control_tip_draw settling",
                     [](Self helper) {
                         // From 0 it takes 31 steps of 1/30 to reach 31/30, so 40 calls show that
                         // the fade also stops there. The count is enough from any fade between 0
                         // and that limit.
                         for (int call = 0; call < 40; ++call)
                             frontend::control_tip_draw(helper, text(u"abc"));
                     },
                     [](Self, const std::vector<Drawn>&, const DrawState&, const DrawState&) {
                         EXPECT_NEAR(game::first(obj::MessageBox).real(var::tip_fade), 31.0 / 30, 1e-9);
                     }});
    cases.push_back(
        {"control_tip_draw with control tips off",
         [](Self helper) {
             clearBox(helper);
             game::global(glb::option_control_tips) = 0;
             frontend::control_tip_draw(helper, text(u"abc"));
             game::global(glb::option_control_tips) = 1;
         },
         [](Self helper, const std::vector<Drawn>& drawn, const DrawState& before, const DrawState& after) {
             // Here the option is tested before anything is stored, unlike in HintTextBox, which
             // keeps its sprite and text even when off. box_text is read as a real because it
             // still holds the number kUnset.
             EXPECT_EQ(helper.real(var::box_anchor_x), kUnset);
             EXPECT_EQ(helper.real(var::box_text), kUnset);
             expectUntouched(drawn, before, after);
         }});
    // text_box_filtered: the colour on every call; the text filtered, taller, no panel.
    cases.push_back({"text_box_filtered",
                     [](Self helper) {
                         clearBox(helper);
                         // With swearing off the filter is active. The order of the two calls
                         // matters: the first draws in red, and the second, with an empty text,
                         // draws nothing but still replaces the stored colour and the filtered
                         // text.
                         game::global(glb::option_swearing) = 0;
                         frontend::text_box_filtered(helper, Value::from_int(500), Value::from_int(300),
                                                     text(u"Fuck"), gml::GMLColourConstants::c_red);
                         frontend::text_box_filtered(helper, Value::from_int(0), Value::from_int(0),
                                                     text(u""), gml::GMLColourConstants::c_black);
                     },
                     [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         EXPECT_EQ(frontend::colorOf(helper[var::text_color].value()).toInteger(),
                                   kBlack); // from the empty call
                         EXPECT_EQ(helper.text(var::filtered_text), u"");
                         ASSERT_EQ(drawn.size(), 1u);
                         // Each of the four letters becomes a hash with a backslash before it,
                         // since a bare # in a GameMaker string of this kind is a line break.
                         EXPECT_TRUE(drawn[0].text == u"\\#\\#\\#\\#");
                         EXPECT_EQ(drawn[0].color, kRed);
                         EXPECT_EQ(drawn[0].font, fnt::Font5);
                         // This is 13 * 1.1, left from the first call, because the empty one does
                         // not touch the height.
                         EXPECT_NEAR(helper.real(frontend::kBoxTextHeight), 14.3, 1e-9);
                     }});
    // text_box_right_hover: right-aligned against x, grey while hovered.
    cases.push_back(
        {"text_box_right_hover hovered",
         [](Self helper) {
             clearBox(helper);
             // 470 lies inside the box, which ends at x instead of being centred on it: 500 - 44 =
             // 456.
             putMouse(470, 300);
             frontend::text_box_right_hover(helper, Value::from_int(500), Value::from_int(300), text(u"abc"));
         },
         [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState& after) {
             expectBox(helper, 456, 500, 293, 306);
             ASSERT_EQ(drawn.size(), 2u);
             expectRectangle(drawn[0], 456, 291, 500, 308, 80 | 80 << 8 | 80 << 16, 0.5);
             // 490 is the right end of the text, 10 px inside the box's edge at 500. The
             // horizontal alignment must be back at 0 afterwards, or later text would be placed
             // from its right end too.
             expectText(drawn[1], 490, 293, u"abc", kWhite, 1, fnt::Font1);
             EXPECT_EQ(drawn[1].halign, 2);
             EXPECT_EQ(after.halign, 0);
         }});
    // text_box_view_bottom: on the view's bottom, at the caller's fade.
    cases.push_back({"text_box_view_bottom",
                     [](Self helper) {
                         clearBox(helper);
                         // Half a fade halves both opacities: the panel goes from 0.5 to 0.25 and
                         // the text from 1 to 0.5.
                         helper[var::fade_alpha] = 0.5;
                         frontend::text_box_view_bottom(helper, text(u"abc"));
                     },
                     [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         // The view is 600 high, and the 14.3 px box stands on its bottom edge. 44
                         // px centred on 512 spans 490 to 534.
                         expectBox(helper, 490, 534, 600 - 14.3, 600);
                         ASSERT_EQ(drawn.size(), 2u);
                         expectRectangle(drawn[0], 490, 600 - 14.3, 534, 600, kBlack, 0.25);
                         expectText(drawn[1], 505, 600 - 14.3 + 5, u"abc", kWhite, 0.5, fnt::Font1);
                     }});
    // text_centered_draw: centred in font 3, nothing written.
    cases.push_back(
        {"text_centered_draw",
         [](Self helper) {
             clearBox(helper);
             // This member takes no caller, so the helper's variables must come through unchanged;
             // box_left is checked as the sample.
             frontend::text_centered_draw(Value::from_int(300), Value::from_int(200), text(u"abc"),
                                          gml::GMLColourConstants::c_red);
         },
         [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState& after) {
             EXPECT_EQ(helper.real(var::box_left), kUnset);
             ASSERT_EQ(drawn.size(), 1u);
             expectText(drawn[0], 300, 200, u"abc", kRed, 1, fnt::Font3);
             EXPECT_EQ(drawn[0].halign, 1);
             EXPECT_EQ(drawn[0].separation, 16);
             EXPECT_EQ(drawn[0].wrapWidth, 600);
             EXPECT_EQ(after.halign, 0);
         }});
    // text_wrapped_filtered: the edges on every call; the text 99 px in, 10 down.
    cases.push_back(
        {"text_wrapped_filtered",
         [](Self helper) {
             clearBox(helper);
             // The line spacing is the caller's own variable, and the member passes it on to the
             // draw. In GameMaker's extended text drawing -1 stands for the font's default
             // spacing.
             helper[var::wrap_separation] = -1;
             // The empty call comes first and must add no draw, which is why a single one is
             // expected after both calls.
             frontend::text_wrapped_filtered(helper, Value::from_real(100.5), Value::from_real(50.7),
                                             Value::from_real(700.2), Value::from_real(400.9), text(u""));
             frontend::text_wrapped_filtered(helper, Value::from_real(100.5), Value::from_real(50.7),
                                             Value::from_real(700.2), Value::from_real(400.9), text(u"abc"));
         },
         [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState& after) {
             // The member takes left, top, right, bottom, while expectBox takes left, right, top,
             // bottom. Every edge is rounded down: 100.5 to 100, 700.2 to 700, 50.7 to 50 and
             // 400.9 to 400.
             expectBox(helper, 100, 700, 50, 400);
             ASSERT_EQ(drawn.size(), 1u);
             // The position is counted from the rounded edges, 100 + 99 and 50 + 10. The font is
             // compared with the one in the state afterwards, not with a fixed one.
             expectText(drawn[0], 199, 60, u"abc", kWhite, 1, after.font);
             EXPECT_EQ(drawn[0].separation, -1);
             // 600 is the distance between the rounded edges, 700 - 100, so the text wraps at 416
             // px.
             EXPECT_EQ(drawn[0].wrapWidth, 600 - 184);
             EXPECT_EQ(after.valign, 3);
         }});
    // text_box_above_instance: a hover box 30 px above the instance; nothing for a gone one.
    cases.push_back({"text_box_above_instance",
                     [](Self helper) {
                         clearBox(helper);
                         const Self player = game::first(obj::Player);
                         frontend::text_box_above_instance(helper, player.handle(), text(u"abc"));
                     },
                     [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         const Self player = game::first(obj::Player);
                         // The member was given a handle, and the variable must resolve to the
                         // same instance's id.
                         EXPECT_EQ(helper.integer(var::speech_instance), player.id());
                         EXPECT_EQ(helper.real(var::box_anchor_x), player.real(builtin::x));
                         EXPECT_EQ(helper.real(var::box_anchor_y), player.real(builtin::y) - 30);
                         EXPECT_EQ(drawn.size(), 2u);
                     }});
    cases.push_back({"text_box_above_instance of a gone instance",
                     [](Self helper) {
                         clearBox(helper);
                         // The handle is kept after its instance is destroyed, which gives the
                         // member a value that once named an instance and no longer does.
                         const Value gone =
                             gml::instance_create(0, 0, game::object(obj::LevelExit215).as_object());
                         gml::instance_destroy(Self::of(gone).instance(), nullptr);
                         frontend::text_box_above_instance(helper, gone, text(u"abc"));
                     },
                     [](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         // The text is stored before the instance is looked at, so it changes even
                         // for a gone one, while the anchor and the drawing do not.
                         EXPECT_EQ(helper.text(var::speech_shown_text), u"abc");
                         EXPECT_EQ(helper.real(var::box_anchor_x), kUnset);
                         EXPECT_TRUE(drawn.empty());
                     }});
    // text_panel_draw: 18 px above its anchor, in the message colour only in the Dedazirav view.
    struct PanelCase
    {
        const char* name;
        int32_t viewMode;
        // When false, the action destroys the MessageBox before the call, so there is no message
        // colour to take and the text must be white.
        bool messageBox;
        int32_t color;
    };
    // The case that destroys the MessageBox stands last in the list. The control tip cases read
    // their fade from that instance, so a new case that needs it belongs before this loop.
    for (const PanelCase& c :
         {PanelCase{"text_panel_draw", 1, true, kWhite},
          PanelCase{"text_panel_draw in the Dedazirav view", 2, true, kRed},
          PanelCase{"text_panel_draw in the Dedazirav view without a MessageBox", 2, false, kWhite}}) {
        cases.push_back(
            {c.name,
             [c](Self helper) {
                 clearBox(helper);
                 game::setEach(obj::MenuController, var::view_mode, c.viewMode);
                 // Red is set in every case, so a white text shows that the message colour was
                 // there and not used.
                 game::setEach(obj::MessageBox, var::message_color, gml::GMLColourConstants::c_red);
                 // The MessageBox's own draw is the next; it draws no message now.
                 if (!c.messageBox)
                     game::with(obj::MessageBox,
                                [](Self box) { gml::instance_destroy(box.instance(), nullptr); });
                 frontend::text_panel_draw(helper, Value::from_int(512), Value::from_int(600), text(u"abc"));
                 // The view mode goes back to 1 after the call, so that only this call sees the
                 // other view.
                 game::setEach(obj::MenuController, var::view_mode, 1);
             },
             [c](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState& after) {
                 EXPECT_EQ(helper.real(var::panel_left), 490);
                 EXPECT_EQ(helper.real(var::panel_right), 534);
                 // Counted up from the anchor: 600 - 18 = 582 is the panel's bottom. The text of
                 // 14.3 px ends 2 px above that and so starts at 565.7, and the panel's top is 5
                 // px higher, at 560.7.
                 EXPECT_EQ(helper.real(var::panel_bottom), 582);
                 EXPECT_NEAR(helper.real(var::panel_text_top), 565.7, 1e-9);
                 EXPECT_NEAR(helper.real(frontend::kBoxTextHeight), 14.3, 1e-9);
                 ASSERT_EQ(drawn.size(), 2u);
                 expectRectangle(drawn[0], 490, 560.7, 534, 582, kBlack, 0.7);
                 expectText(drawn[1], 500, 565.7, u"abc", c.color, 1, fnt::Font1);
                 EXPECT_EQ(after.color, c.color);
             }});
    }
    ASSERT_TRUE(runDrawCases(cases));
}

// The prompt under the Player and the gadget column's icons, drawn with the helper as caller.
TEST_F(TextBoxes, PromptsShowForStillPlayersAndIconsPutTheirTextUp)
{
    // speed is the Player's hspeed and holds back only the exit's prompt, not a control prompt's.
    // locked hides a prompt even from a Player who stands still.
    struct PromptCase
    {
        const char* name;
        int32_t target;
        double speed;
        int32_t locked;
        bool shown;
    };
    std::vector<DrawCase> cases;
    for (const PromptCase& c :
         {PromptCase{"a control prompt while the player runs", obj::ControlPrompt468, 3, 0, true},
          PromptCase{"an exit while the player runs", obj::LevelExit, 3, 0, false},
          PromptCase{"an exit while the player stands", obj::LevelExit, 0, 0, true},
          PromptCase{"a control prompt with the controls locked", obj::ControlPrompt, 0, 1, false}}) {
        cases.push_back({c.name,
                         [c](Self helper) {
                             // The Player's real speed is saved here and restored after the call,
                             // so the forced one serves only the prompt's test and does not move
                             // him.
                             const Self player = game::first(obj::Player);
                             const double hspeed = player.real(builtin::hspeed);
                             player[var::interaction_prompt] = u"Press W";
                             player[builtin::hspeed] = c.speed;
                             game::global(glb::controls_locked) = c.locked;
                             // Uses an instance already in the room and creates one only if there
                             // is none, since the member needs a live target in each case.
                             const Self target = game::count(c.target) > 0
                                                     ? game::first(c.target)
                                                     : Self::of(gml::instance_create(
                                                           0, 0, game::object(c.target).as_object()));
                             frontend::player_prompt_draw(helper, target.handle());
                             player[builtin::hspeed] = hspeed;
                             game::global(glb::controls_locked) = 0;
                         },
                         [c](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                             // A shown prompt is two draws, the panel and then the text, so the
                             // text is at index 1.
                             ASSERT_EQ(drawn.size(), c.shown ? 2u : 0u);
                             if (c.shown) {
                                 EXPECT_TRUE(drawn[1].text == u"Press W");
                                 EXPECT_EQ(drawn[1].font, fnt::Font9);
                             }
                         }});
    }
    // cost is compared with a charge of 0.5 and mouseRight is the mouse's distance from the icon's
    // x. alpha is 0.7 for a cost within the charge, 0.1 for one above it and 1 while hovered; hint
    // puts a TutorialHint in the room, which keeps the hover from counting.
    struct IconCase
    {
        const char* name;
        double cost;
        double mouseRight;
        bool hint;
        double alpha;
        bool textUp;
    };
    // The pairs sit on the limits: a cost equal to the charge is still affordable, and the hover
    // reaches 14 px but not 15.
    for (const IconCase& c : {IconCase{"a cost equal to the charge", 0.5, 100, false, 0.7, false},
                              IconCase{"a cost above the charge", 0.75, 100, false, 0.1, false},
                              IconCase{"the mouse 14 px right", 0.75, 14, false, 1, true},
                              IconCase{"the mouse 15 px right", 0.75, 15, false, 0.1, false},
                              IconCase{"the mouse on it beside a hint", 0.5, 0, true, 0.7, false}}) {
        cases.push_back(
            {c.name,
             [c](Self helper) {
                 game::global(glb::gadget_charge) = 0.5;
                 game::setEach(obj::MessageBox, var::message_text, u"");
                 // The member takes its place from these two: the icon goes 5 px left of column_x,
                 // at 60, and the cursor moves down 35 before drawing, from 100 to 135. The mouse
                 // is therefore put at a height of 135.
                 helper[var::column_x] = 65;
                 helper[var::column_cursor] = 100;
                 if (c.hint)
                     gml::instance_create(0, 0, game::object(obj::TutorialHint).as_object());
                 putMouse(60 + c.mouseRight, 135);
                 frontend::gadget_status_icon_draw(helper, Value::from_real(c.cost),
                                                   game::sprite(spr::Sprite660), text(u"Ready"),
                                                   text(u"Too little"));
                 // The MessageBox's state is copied into the helper right after the call, since
                 // the text is up for one step only and the check runs later. In this test
                 // kBoxWidth thus carries alarm 0 and kBoxTextHeight the message style, not
                 // measures.
                 const Self box = game::first(obj::MessageBox);
                 helper[var::box_text] = box[var::message_text];
                 helper[frontend::kBoxWidth] = box.alarm(0);
                 helper[frontend::kBoxTextHeight] = box[var::message_style];
                 // Removes every TutorialHint, so that one made for a case cannot hold back the
                 // hover in another.
                 game::with(obj::TutorialHint,
                            [](Self hint) { gml::instance_destroy(hint.instance(), nullptr); });
             },
             [c](Self helper, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                 EXPECT_EQ(helper.real(var::icon_x), 60);
                 EXPECT_EQ(helper.real(var::column_cursor), 135);
                 EXPECT_EQ(helper.real(var::icon_alpha), c.alpha);
                 // The icon's text follows the cost alone and is stored whether or not the mouse
                 // is on it; hovering only decides if it is put up.
                 EXPECT_EQ(helper.text(var::icon_text), c.cost <= 0.5 ? u"Ready" : u"Too little");
                 ASSERT_EQ(drawn.size(), 1u);
                 EXPECT_EQ(drawn[0].sprite, spr::Sprite660);
                 EXPECT_EQ(drawn[0].x1, 60);
                 EXPECT_EQ(drawn[0].y1, 135);
                 EXPECT_EQ(drawn[0].alpha, c.alpha);
                 // Up for one step, as a hover hint.
                 EXPECT_EQ(helper.text(var::box_text), c.textUp ? u"Too little" : u"");
                 // Alarm and style are compared only when the text went up, because otherwise they
                 // hold whatever the MessageBox had before.
                 if (c.textUp) {
                     EXPECT_EQ(helper.integer(frontend::kBoxWidth), 1);
                     EXPECT_EQ(helper.integer(frontend::kBoxTextHeight), 1);
                 }
             }});
    }
    ASSERT_TRUE(runDrawCases(cases));
}

} // namespace
} // namespace vtest
