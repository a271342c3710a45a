// The pause menu's pages, self the MenuController: global 132 names the page, any other name
// shows the main page. Each draw lays the page out again from the view's centre (228, 244) and
// asks each row whether it took this step's click; Escape (193) acts as the page's way back.
//   main          PauseHelpPage, then rows 46 high from its top between its panel and its right
//                 edge: "Resume"; the save (675; stays paused, "Saved", "Not saved" when it was
//                 not written); "Load savegame"; "Options"; by room: the hub's screen size (F1)
//                 and "Level editor", the editor's "Level editor" and way back, a mission's
//                 resolution change (F1; aborts it), skip (free in rooms 88 and 150) or abort
//                 and the counted skip; a new game; quit
//   "Options"     the commentary row while its intro clip is installed (45 high), the keyboard
//                 page, six option toggles, VSync, the two volume sliders, "Back"
//   "Controls"    the caption, one key row per binding, "Reset to defaults", "Back"
//   "Level editor"  a new level in the editor, the Workshop while Steam is there, the level
//                 list between 20 px gaps, "Back"
//   "New game"    "Confirm": the progress erased, the music stopped, the boot room entered with
//                 the marker that skips the resolution choice; "Back"
//   "Resolution"  resolution_page.cpp
//   leaving "Options" or "Controls" in the hub saves the progress
//   mission_skip  with skips left: one taken, the skipped mission's room and flag on the
//                 controller, the mission left; in a trial, the trial left as by its exit,
//                 no skip taken; none left: nothing
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"


namespace frontend {
namespace {

constexpr char16_t kMainPage[] = u"Main";
constexpr char16_t kOptionsPage[] = u"Options";
constexpr char16_t kControlsPage[] = u"Controls";
constexpr char16_t kEditorPage[] = u"Level editor";
constexpr char16_t kNewGamePage[] = u"New game";
constexpr char16_t kResolutionPage[] = u"Resolution";
constexpr char16_t kBack[] = u"Back";

// A page's rows: the first top below the view's centre, the edges either side of it, the row
// height and the gap below each row.
struct PageLayout
{
    double top;
    double left;
    double right;
    double height;
    double gap;
};
constexpr double kSubPageLeft = -230.0;
constexpr double kSubPageRight = 140.0;
constexpr PageLayout kOptionsLayout{-275.0, kSubPageLeft, kSubPageRight, 35.0, 6.0};
constexpr PageLayout kControlsLayout{-275.0, kSubPageLeft, kSubPageRight, 32.0, 10.0};
constexpr PageLayout kEditorLayout{-270.0, kSubPageLeft, kSubPageRight, 25.0, 3.0};
constexpr PageLayout kNewGameLayout{-110.0, kSubPageLeft, kSubPageRight, 90.0, 20.0};
constexpr double kMainRowHeight = 46.0;
constexpr double kMainRowGap = 10.0;
constexpr double kCommentaryRowHeight = 45.0;
constexpr double kLevelListGap = 20.0;
// The rows' gap is the caller's variable 73, which the help page also uses as its margin.
constexpr int32_t kRowGap = var::test_margin;
// MenuController 433: the room a skipped mission leads to.
constexpr int32_t kSkippedMissionRoom = var::exit_room;

constexpr char16_t kManualSave[] = u"Savegames\\Manual save.vmk";
constexpr char16_t kLatestSave[] = u"Savegames\\Latest.vmk";
constexpr char16_t kSavedLabel[] = u"Saved";
// A save that could not be written says so; the manual save there stays as it was.
constexpr char16_t kNotSavedLabel[] = u"Not saved";
constexpr double kLargeScreenWidth = 1680.0;
constexpr char16_t kSkipMarker[] = u"Settings/SkipResolution.txt";
constexpr char16_t kSkipMarkerText[] = u"1";
constexpr char16_t kNewLevelWorkshopId[] = u"0";
constexpr char16_t kCommentaryFolder[] = u"\\Extras\\Commentary\\";
constexpr char16_t kIntroMission[] = u"Intro";
constexpr char16_t kCommentaryExtension[] = u".ogg";
constexpr char16_t kCaption[] = u"Mouse over a control and press any key#(Preferably not Tab or Esc)";
constexpr double kCaptionHeight = 50.0;
constexpr double kCaptionShift = -16.0;

// The on/off options after the keyboard page's row, in the page's order.
constexpr const std::pair<const char16_t*, int32_t> kToggles[] = {
    {u"Swearing:", glb::option_swearing},
    {u"Colour-blind mode:", glb::option_colour_blind},
    {u"Mouse-over descriptions:", glb::option_mouse_over_descriptions},
    {u"Control tips:", glb::option_control_tips},
    {u"Tutorial boxes:", glb::option_tutorial_boxes},
    {u"Highlight objectives:", glb::option_highlight_objectives},
};

void layOut(Self self, const PageLayout& layout)
{
    const double cx = self.real(var::view_centre_x), cy = self.real(var::view_centre_y);
    self[var::list_cursor] = cy + layout.top;
    self[var::list_left] = cx + layout.left;
    self[var::list_right] = cx + layout.right;
    self[var::row_height] = layout.height;
    self[kRowGap] = layout.gap;
}

bool button(Self self, const char16_t* label)
{
    return menu_button(self, Value::from_cstring(label)) == 1;
}

// The page's "Back" row, or Escape: the latch cleared and the page before shown.
bool goesBack(Self self)
{
    if (!button(self, kBack) && !holds(self[var::escape_released], 1))
        return false;
    self[var::escape_released] = 0;
    return true;
}

bool releasedF1()
{
    return gml::keyboard_check_released(key::F1).is_true();
}

void showPage(const char16_t* page)
{
    global(glb::menu_page) = page;
}

std::u16string saveRootPath(const char16_t* name)
{
    return global(glb::save_root).text() + name;
}

// The option's global: 1 becomes 0, anything else 1.
void flip(int32_t option)
{
    global(option) = holds(global(option), 1) ? 0 : 1;
}

// The save keeps the menu up over the paused world: resumed for the snapshot, paused again.
void manual_save(Self self)
{
    game_resume(self);
    const Value saved = game::entries().game_state_save(self, Value::from_string(saveRootPath(kManualSave)));
    self[var::save_label] = saved.is_true() ? kSavedLabel : kNotSavedLabel;
    self[var::menu_open] = 1;
    gml::instance_deactivate_all(self.instance(), nullptr, true);
}

void hub_rows_draw(Self self)
{
    const char16_t* resize = global(glb::chosen_width).real() > kLargeScreenWidth
                                 ? u"Change res (if things look too small) (F1)"
                                 : u"Change screen size (F1)";
    if (button(self, resize) || releasedF1()) {
        showPage(kResolutionPage);
        display_settings_backup();
        self[var::display_changed] = 0;
        self[var::display_trying] = 0;
    }
    if (button(self, kEditorPage)) {
        showPage(kEditorPage);
        self[var::list_scroll] = 0;
    }
}

void editor_rows_draw(Self self)
{
    if (button(self, kEditorPage))
        showPage(kEditorPage);
    if (button(self, u"Back to agency missions")) {
        game::entries().editor_campaign_leave(self);
        showPage(kMainPage);
        global(glb::editor_mode) = 0;
        room_goto_scaled(game::room(rm::Hub));
    }
}

// The resolution choice leaves the mission: its autosave goes, and the chooser returns to the
// room remembered in 1235.
void mission_resolution_change()
{
    const int32_t back = isRoom(rm::Intro) ? rm::Intro : isRoom(rm::IntroPart2) ? rm::IntroPart2 : rm::Hub;
    global(glb::chooser_exit_room) = game::room(back);
    if (gml::file_exists(saveRootPath(kLatestSave)))
        gml::file_delete(saveRootPath(kLatestSave));
    gml::sound_stop_all();
    room_goto_scaled(game::room(rm::ResolutionChooser));
    showPage(kResolutionPage);
    display_settings_backup();
}

void mission_rows_draw(Self self)
{
    if (button(self, u"Change res (aborts mission) (F1)") || releasedF1())
        mission_resolution_change();
    if (isRoom(rm::Intro) || isRoom(rm::IntroPart2)) {
        // The free skip: one given, one taken back.
        if (button(self, u"Skip mission")) {
            global(glb::mission_skips_left) += 1;
            game_resume(self);
            mission_skip(self);
        }
        return;
    }
    if (button(self, u"Abort mission")) {
        game_resume(self);
        game::entries().missions_hub_return(self);
    }
    if (self.truthy(var::skip_button_hidden))
        return;
    const std::u16string counted = u"Skip mission (" + shown(global(glb::mission_skips_left).value()) + u" left)";
    if (menu_button(self, Value::from_string(counted)) == 1 && global(glb::mission_skips_left).real() > 0) {
        game_resume(self);
        mission_skip(self);
    }
}

void main_page_draw(Self self)
{
    PauseHelpPage(self);
    self[var::list_cursor] = self[var::box_top].value();
    self[var::list_left] = self.real(var::help_panel_right) + self.real(kRowGap);
    self[var::list_right] = self[var::box_right].value();
    self[var::row_height] = kMainRowHeight;
    self[kRowGap] = kMainRowGap;
    if (button(self, u"Resume") || holds(self[var::escape_released], 1)) {
        self[var::escape_released] = 0;
        game_resume(self);
    }
    if (menu_button(self, self[var::save_label].value()) == 1)
        manual_save(self);
    if (button(self, u"Load savegame")) {
        game_resume(self);
        gml::instance_create(self.real(builtin::x), self.real(builtin::y), game::object(obj::SaveManager).as_object());
    }
    if (button(self, kOptionsPage))
        showPage(kOptionsPage);
    if (isRoom(rm::Hub))
        hub_rows_draw(self);
    else if (isRoom(rm::Editor))
        editor_rows_draw(self);
    else
        mission_rows_draw(self);
    if (button(self, u"Start a new game from scratch"))
        showPage(kNewGamePage);
    if (button(self, u"Quit (and autosave)"))
        self[var::quit_request] = 1;
}

// The commentary row is there only while the introduction's first clip is installed.
bool commentaryInstalled()
{
    const std::u16string clip = std::u16string(kIntroMission) + game::storyText(txt::CommentaryTokenA);
    return gml::file_exists(gml::BuiltinGlobals::working_directory.as_string() + kCommentaryFolder + clip +
                            kCommentaryExtension);
}

void commentary_row_draw(Self self)
{
    self[var::row_height] = kCommentaryRowHeight;
    if (option_toggle(self, Value::from_cstring(u"Developer commentary:"), global(glb::commentary_on).value()) == 1) {
        if (holds(global(glb::commentary_on), 1)) {
            global(glb::commentary_on) = 0;
            sound_instance_stop_free(self, global(glb::commentary_instance).value());
            global(glb::commentary_character) = Value::none();
        } else {
            global(glb::commentary_on) = 1;
        }
    }
    self[var::row_height] = kOptionsLayout.height;
}

// Leaving the options or the keys in the hub keeps them in the progress file.
void sub_page_leave(Self self, const char16_t* page)
{
    showPage(page);
    if (isRoom(rm::Hub))
        game::entries().progress_save(self);
}

void options_page_draw(Self self)
{
    layOut(self, kOptionsLayout);
    if (commentaryInstalled())
        commentary_row_draw(self);
    if (button(self, u"Customise keyboard controls"))
        showPage(kControlsPage);
    for (const auto& [label, option] : kToggles) {
        if (option_toggle(self, Value::from_cstring(label), global(option).value()) == 1)
            flip(option);
    }
    if (option_toggle(self, Value::from_cstring(u"VSync enabled:"), global(glb::vertical_sync).value()) == 1) {
        flip(glb::vertical_sync);
        gml::set_synchronization(global(glb::vertical_sync).truthy());
    }
    music_volume_slider(self);
    sound_volume_slider(self);
    if (goesBack(self))
        sub_page_leave(self, kMainPage);
}

void controls_page_draw(Self self)
{
    layOut(self, kControlsLayout);
    menu_caption_panel(self, Value::from_cstring(kCaption), Value::from_real(kCaptionHeight),
                       Value::from_real(kCaptionShift));
    for (const KeyBinding& binding : keyBindings())
        global(binding.global) = key_binding_line(self, Value::from_cstring(binding.label), global(binding.global).value());
    if (button(self, u"Reset to defaults"))
        keys_set_defaults();
    if (goesBack(self))
        sub_page_leave(self, kOptionsPage);
}

void editor_page_draw(Self self)
{
    layOut(self, kEditorLayout);
    if (button(self, u"Create custom mission")) {
        game_resume(self);
        showPage(kMainPage);
        global(glb::editor_level_name) = u"";
        global(glb::editor_mode) = 1;
        global(glb::workshop_item_id) = kNewLevelWorkshopId;
        game::entries().editor_autosave_counter_reset();
        room_goto_scaled(game::room(rm::Editor));
    }
    if (holds(global(glb::steam_available), 1) && button(self, u"Browse Steam Workshop"))
        gml::workshop_open_overlay(Value::from_cstring(kNewLevelWorkshopId));
    self[var::list_cursor] += kLevelListGap;
    game::entries().level_browser_draw(self);
    self[var::list_cursor] += kLevelListGap;
    if (goesBack(self))
        showPage(kMainPage);
}

// The marker tells the boot room to skip the resolution choice; it holds "1" and no line end.
void new_game_page_draw(Self self)
{
    layOut(self, kNewGameLayout);
    if (button(self, u"Confirm#This'll wipe all your saves")) {
        showPage(kMainPage);
        game::entries().progress_erase(self);
        music_stop_all(self);
        game_resume(self);
        // Written through the value the open gave: a variable keeps no file value assigned to it.
        const Value marker = gml::file_text_open_write(saveRootPath(kSkipMarker));
        self[var::marker_file] = marker;
        gml::file_text_write_string(marker, kSkipMarkerText);
        gml::file_text_close(marker);
        room_goto_scaled(game::room(rm::Boot));
    }
    if (goesBack(self))
        showPage(kMainPage);
}

// The pages with a drawing of their own; every other name shows the main page.
struct Page
{
    const char16_t* name;
    void (*draw)(Self self);
};
constexpr Page kPages[] = {
    {kOptionsPage, options_page_draw},
    {kControlsPage, controls_page_draw},
    {kEditorPage, editor_page_draw},
    {kNewGamePage, new_game_page_draw},
    {kResolutionPage, resolution_page_draw},
};

} // namespace

void menu_page_draw(Self self)
{
    const Value page = global(glb::menu_page).value();
    for (const Page& each : kPages) {
        if (equal(page, Value::from_cstring(each.name))) {
            each.draw(self);
            return;
        }
    }
    main_page_draw(self);
}

void mission_skip(Self self)
{
    if (global(glb::mission_skips_left).real() <= 0)
        return;
    // A trial lends a gadget for a visit and has no mission to skip: skipped as a mission it kept
    // the loan and left a results page that led nowhere. It ends as its exit ends it, no skip taken.
    if (game::first(obj::Player).real(var::trial_run) == 1) {
        game::level_leave(self);
        return;
    }
    global(glb::mission_skips_left) -= 1;
    setEach(obj::MenuController, kSkippedMissionRoom, global(glb::skip_mission_room).value());
    setEach(obj::MenuController, var::skip_mission_flag, 1);
    game::entries().mission_complete_leave(self);
}

} // namespace frontend
