// The MenuController's jobs beside its menu: the quit sequence and the extra opened after it, the
// overlays at the end of every draw, and the gadget HUD.
//   game_quit_cleanup  283 0, 461 0; the extras asked for, tested 1267, 1266, 1268, each cleared,
//                 the last one found in 461; with control and outside the editor (its room and
//                 its mode): resume, the "Savegames\Latest.vmk" autosave, the progress in the
//                 hub; an autosave that cannot be written stops the quit with a notice (false;
//                 the extra in 461 asked for again), unless that notice is still up; the
//                 autosave deleted in the resolution room and the editor's; the stat log's end, the music state file gone,
//                 the streams stopped (music_stop_all), the extension freed; then the extra handed to the desktop
//   menu_overlays_draw  while a Tackler holds the player past 3 hits, 460 follows its hits
//                 towards the limit, else fades by 0.5 a second; sprite 746 over the view at 460;
//                 the struggle tips; while the music changes the view covered and the busy
//                 cursor, else the normal cursor back; font 5, white, 0.4, left for what follows
//   hud_gadgets_draw  with a Player: in the Dedazirav view, with a capacity and a charge gadget
//                 owned, the charge bar (a quarter unit a segment, 150 px a unit, 3 px gaps) with
//                 its battery icon and an icon per owned gadget; in view mode 3 the bullets
#include <string>
#include <string_view>

#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

namespace frontend {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;
namespace colours = gml::GMLColourConstants;

// The extras in the order their requests are tested: the last one found is opened.
struct Extra
{
    int32_t request;
    int32_t number;
    const char16_t* path; // under the save root
};
constexpr Extra kExtras[] = {
    {glb::extras_making_of_request, 1, u"Extras\\The Making of Vellmark.mp4"},
    {glb::extras_soundtrack_request, 2, u"Extras\\Soundtrack\\"},
    {glb::extras_prototype_request, 3, u"Extras\\Prototype Pack\\"},
};
constexpr int32_t kNoExtra = 0;
constexpr char16_t kLatestSave[] = u"Savegames\\Latest.vmk";
constexpr std::u16string_view kQuitAgain = u" Quit again to leave without saving.";

constexpr int32_t kStruggleHits = 3;
constexpr double kOverlayFadePerSecond = 0.5;
constexpr char16_t kStruggling[] = u"Struggling";
constexpr char16_t kPunchTip[] = u"Click: Punch";
constexpr char16_t kPunchAndShootTip[] = u"Click: Punch#Right-click: Shoot";
constexpr double kLeftOverAlpha = 0.4;

// The charge bar's measures.
constexpr int32_t kUnitHeight = 150;
constexpr double kBarInset = 50.0;
constexpr double kBarWidth = 10.0;
constexpr double kSegment = 0.25;
constexpr double kSegmentGap = 3.0;
constexpr double kEmptySegmentAlpha = 0.2;
constexpr double kBatteryIconRight = 5.0;
constexpr double kBatteryIconBelow = 14.0;
constexpr double kFirstIconBelow = 12.0;
constexpr int32_t kNoCapacity = -1;
constexpr int32_t kChargeRed = 187, kChargeGreen = 213, kChargeBlue = 225;

// The gadgets of the column in their order: owned flag, cost, icon, the two texts.
struct Gadget
{
    int32_t owned;
    int32_t cost;
    int32_t sprite;
    const char16_t* ready;
    const char16_t* tooLittle;
};
constexpr Gadget kGadgets[] = {
    {glb::dezedavi_owned, glb::dezedavi_cost, spr::Sprite660, u"Dezedavi ready: rewire to or from enemy guns",
     u"Not enough power to use the Dezedavi"},
    {glb::zevizovore_owned, glb::zevizovore_cost, spr::Sprite661,
     u"Zevizovore ready: connect a power socket to something to electrify it",
     u"Not enough power to use the Zevizovore"},
    {glb::zozezazedez_owned, glb::zozezazedez_cost, spr::Sprite659,
     u"Zozezazedez ready: click mid-air to break glass quietly", u"Not enough power to use the Zozezazedez"},
};

constexpr double kBulletsInset = 20.0;
constexpr double kBulletsLeft = 93.0;
constexpr double kBulletStep = 20.0;
constexpr double kBulletsDown = 27.0;
constexpr char16_t kBulletsLabel[] = u"Bullets: ";

void tackle_overlay_draw(Self self)
{
    const Self tackler = first(obj::Tackler);
    const bool struggling = equal(global(glb::player_state).value(), Value::from_cstring(kStruggling));
    if (tackler.real(var::tackle_hits) > kStruggleHits &&
        !equal(tackler[builtin::sprite_index].value(), game::sprite(spr::TacklerFinal)) && struggling &&
        holds(global(glb::controls_locked), 0)) {
        self[var::tackle_overlay_alpha] = (tackler.real(var::tackle_hits) - kStruggleHits) /
                                          (tackler.real(var::tackle_hits_limit) - kStruggleHits);
    } else if (self.real(var::tackle_overlay_alpha) > 0) {
        self[var::tackle_overlay_alpha] -= kOverlayFadePerSecond / BuiltinGlobals::room_speed.to_real();
    }
    if (self.real(var::tackle_overlay_alpha) > 0)
        coverView(self.real(var::tackle_overlay_alpha));
    if (struggling && holds(global(glb::option_control_tips), 1))
        control_tip_draw(self, Value::from_cstring(holds(global(glb::handgun_owned), 1) ? kPunchAndShootTip : kPunchTip));
}

void cursor_choose(Self self)
{
    Var cursor(BuiltinGlobals::cursor_sprite);
    if (holds(self[var::menu_track_changed], 1)) {
        coverView(1.0);
        cursor = game::sprite(spr::Empty);
        return;
    }
    if (equal(cursor.value(), game::sprite(spr::Empty)) ||
        (count(obj::Guard) == 0 && equal(cursor.value(), game::sprite(spr::Sprite87))))
        cursor = game::sprite(spr::Cursor);
}

void charge_bar_draw(Self self)
{
    const ViewBox seen = view();
    setColor(colours::c_white);
    draw_set_alpha(1.0);
    self[var::charge_unit_height] = kUnitHeight;
    self[var::charge_bar_top] = seen.y + kBarInset;
    self[var::charge_bar_bottom] =
        self.real(var::charge_bar_top) + self.real(var::charge_unit_height) * global(glb::charge_capacity).real();
    self[var::charge_bar_left] = seen.x + kBarInset;
    self[var::column_x] = self.real(var::charge_bar_left) + kBarWidth;
    self[var::column_cursor] = self.real(var::charge_bar_bottom) + kFirstIconBelow;
    const double left = self.real(var::charge_bar_left), bottom = self.real(var::charge_bar_bottom);
    draw_sprite(game::sprite(spr::Sprite448).as_sprite(), 0, left + kBatteryIconRight, bottom + kBatteryIconBelow);
    setColor(gml::make_color_rgb(kChargeRed, kChargeGreen, kChargeBlue));
    const double unit = self.real(var::charge_unit_height);
    for (self[var::loop_i] = kSegment; self.real(var::loop_i) <= global(glb::charge_capacity).real();
         self[var::loop_i] += kSegment) {
        const double segment = self.real(var::loop_i);
        draw_set_alpha(segment <= global(glb::gadget_charge).real() ? 1.0 : kEmptySegmentAlpha);
        fillRectangle(left, bottom - gml::round(unit * (segment - kSegment)) - kSegmentGap, self.real(var::column_x),
                      bottom - gml::round(unit * segment));
    }
    for (const Gadget& gadget : kGadgets) {
        if (holds(global(gadget.owned), 1))
            gadget_status_icon_draw(self, global(gadget.cost).value(), game::sprite(gadget.sprite),
                                    Value::from_cstring(gadget.ready), Value::from_cstring(gadget.tooLittle));
    }
}

// In the drawing state the overlays left: font 5, alpha 0.4, left.
void bullets_draw(Self self)
{
    const ViewBox seen = view();
    setColor(colours::c_white);
    draw_text(seen.x + kBulletsInset, seen.y + kBulletsInset, kBulletsLabel);
    for (self[var::loop_i] = 1; self.real(var::loop_i) <= global(glb::bullets).real(); self[var::loop_i] += 1)
        draw_sprite(game::sprite(spr::Sprite385).as_sprite(), 0,
                    seen.x + kBulletsLeft + kBulletStep * self.real(var::loop_i), seen.y + kBulletsDown);
}

} // namespace

bool game_quit_cleanup(Self self)
{
    self[var::quit_request] = 0;
    self[var::quit_extra] = kNoExtra;
    for (const Extra& extra : kExtras) {
        if (holds(global(extra.request), 1)) {
            global(extra.request) = 0;
            self[var::quit_extra] = extra.number;
        }
    }
    const game::Entries& story = game::entries();
    const bool inEditor = isRoom(rm::Editor);
    if (!inEditor && holds(global(glb::controls_locked), 0) && holds(global(glb::editor_mode), 0)) {
        // Read before the saves: the hub's progress save, failing on the same full disk, puts up
        // its own notice over this one.
        const bool askedToLeave = shown(global(glb::player_notice).value()).ends_with(kQuitAgain);
        game_resume(self);
        const bool saved = story.game_state_save(self, Value::from_cstring(kLatestSave)).is_true();
        if (isRoom(rm::Hub))
            story.progress_save(self);
        // A save that failed (a full disk, a folder the game may not write in): the player stays,
        // told why, unless this is the quit the notice asked for; the extra asked for waits for
        // that quit.
        if (!saved && !askedToLeave) {
            for (const Extra& extra : kExtras) {
                if (holds(self[var::quit_extra], extra.number))
                    global(extra.request) = 1;
            }
            player_notice_show(Value::from_string(
                progress_not_saved_notice(Vudad::PResult(global(glb::save_failure).integer())) + std::u16string(kQuitAgain)));
            return false;
        }
    }
    // The editor's levels are no campaign: the latest autosave (a test play's start wrote one) would
    // resume the next start in the test play; without it the next start goes by the progress file.
    if ((inEditor || isRoom(rm::ResolutionChooser)) && gml::file_exists(kLatestSave))
        gml::file_delete(kLatestSave);
    story.stat_log_session_end(self);
    music_state_file_delete();
    music_stop_all(self);
    sound_ext_free();
    SoundExtensionFree();
    for (const Extra& extra : kExtras) {
        if (holds(self[var::quit_extra], extra.number))
            gml::execute_shell(global(glb::save_root).text() + extra.path, u"");
    }
    return true;
}

void menu_overlays_draw(Self self)
{
    if (count(obj::Tackler) > 0)
        tackle_overlay_draw(self);
    cursor_choose(self);
    setFont(fnt::Font5);
    setColor(colours::c_white);
    draw_set_alpha(kLeftOverAlpha);
    draw_set_halign(kAlignLeft);
}

void hud_gadgets_draw(Self self)
{
    if (count(obj::Player) == 0)
        return;
    if (holds(self[var::view_mode], kDedaziravView)) {
        if (!holds(global(glb::charge_capacity), kNoCapacity) && game::entries().gadget_charge_user_owned())
            charge_bar_draw(self);
    } else if (holds(self[var::view_mode], kAimingView) && global(glb::bullets).real() > 0) {
        bullets_draw(self);
    }
}

} // namespace frontend
