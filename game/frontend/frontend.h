#pragma once

#include "engine/platform/result.h"
#include "game/frontend/music.h"
#include "game/tables/game.h"

#include <span>
#include <string>

// The front end's scripts that other modules call, grouped by file (the sound and music ones in
// music.h). The modules above call them directly; the ones below through the entry rows this
// module fills.

namespace frontend {

namespace builtin = gml::builtin;
using game::count;
using game::equal;
using game::first;
using game::global;
using game::Self;
using game::setEach;
using game::Value;
using game::Var;

// frontend.cpp: the module's record.
game::GameModule frontendModule();

// text_boxes.cpp: blocks of text measured with the shared separation and wrap width; each
// writes its box into the caller's variables. The swear filter of every text the player reads.
void text_box_hover(Self self, const Value& x, const Value& y, const Value& text);
void text_box_filtered(Self self, const Value& x, const Value& y, const Value& text, const Value& colour);
void text_box_right_hover(Self self, const Value& x, const Value& y, const Value& text);
void text_centered_draw(const Value& x, const Value& y, const Value& text, const Value& colour);
void text_panel_draw(Self self, const Value& x, const Value& y, const Value& text);
void control_tip_draw(Self self, const Value& text);
void HintTextBox(Self self, const Value& sprite, const Value& text, const Value& width, const Value& extra);
void text_box_view_bottom(Self self, const Value& text);
void text_wrapped_filtered(Self self, const Value& left, const Value& top, const Value& right,
                           const Value& bottom, const Value& text);
void text_box_above_instance(Self self, const Value& instance, const Value& text);
Value swear_filter(Self self, const Value& text);

// panels.cpp: menu rows on the caller's layout cursor, black fills and bands over the view, an
// instance placed at the view's centre, the remembered box's outline and mouse-over test.
int32_t menu_button(Self self, const Value& label);
void menu_caption_panel(Self self, const Value& text, const Value& height, const Value& shift);
void view_fill_black(Self self);
void room_letterbox_draw(Self self);
void instance_center_in_view(const Value& instance);
void bbox_outline_draw(const Value& instance, const Value& margin);
int32_t hotspot_mouse_over(Self self, const Value& instance);

// message_box.cpp: the MessageBox's events, the one message channel, the prompt under the
// Player and the gadget column's icons.
extern const ObjectEventList kMessageBoxEventList;
void message_box_show(const Value& text, const Value& steps, const Value& kind);
// A message about the player's files that must reach him (progress not saved, a damaged file
// put aside): every MessageBox shows it now, and one made later (the next room's) shows it again
// until it has timed out once.
void player_notice_show(const Value& text);
// The notice of progress that was not saved, with why, by the file layer's code of the write that
// failed: "Your progress was not saved: the disk may be full." for a failed write, the true reason
// where the system gave one (no permission to write in the Savegames folder, a write-protected
// disk).
std::u16string progress_not_saved_notice(Vudad::PResult result);
void player_prompt_draw(Self self, const Value& target);
void gadget_status_icon_draw(Self self, const Value& cost, const Value& sprite, const Value& readyText,
                             const Value& shortText);

// menu_controller.cpp: the MenuController's events (view modes, camera, pause menu, quit).
extern const ObjectEventList kMenuControllerEventList;

// quit_and_hud.cpp: the quit sequence, the overlays at the end of the controller's draw and the
// gadget HUD, self the controller.
// False when the quit stops: its autosave could not be written and the player was told.
bool game_quit_cleanup(Self self);
void menu_overlays_draw(Self self);
void hud_gadgets_draw(Self self);

// pause.cpp: pausing, resuming (self's menu flag) and the e-mail page of a hacked laptop.
void game_pause(Self self, Self other);
void game_resume(Self self);
void laptop_email_page(Self self);

// room_change.cpp: every room change the game makes, with the target's view fitted.
void room_goto_scaled(const Value& room);

// save_manager.cpp: the load-game list's events; every list ended, the module's hook for a
// loaded game.
extern const ObjectEventList kSaveManagerEventList;
void load_lists_end();

// option_rows.cpp: the rows that change options, volumes and keys on the caller's row layout,
// and the key bindings' schemes.
void music_volume_slider(Self self);
void sound_volume_slider(Self self);
// 1 when the row took this step's click; the caller flips the option.
int32_t option_toggle(Self self, const Value& label, const Value& value);
// The row's key after this step: the one given, or the key released over the row.
Value key_binding_line(Self self, const Value& label, const Value& key);
void controls_swap_scheme();
void keys_set_defaults();

// pause_help_page.cpp: the main pause page's help panel and the hub's extras, self the controller.
void PauseHelpPage(Self self);

// menu_pages.cpp: the page of global 132 while the menu is open, self the controller; skipping
// the current mission.
void menu_page_draw(Self self);
void mission_skip(Self self);

// control_prompts.cpp: the move and climb prompts (ControlPrompt 466 and 468).
extern const ObjectEventList kControlPromptEventList;

// tutorial_hints.cpp: TutorialHint and its lessons, and the two triggers that act on them.
extern const ObjectEventList kTutorialHintEventList;

// help_signs.cpp: the HelpScreen signs, the prototype notice and ScreenTimer.
extern const ObjectEventList kHelpSignEventList;

// display_settings.cpp: the display choice tried, cancelled, kept and backed up, its defaults and
// the resolution file; self the MenuController (or the chooser drawing the rows).
void display_choice_try(Self self);
void display_choice_cancel(Self self);
void display_settings_backup();
void display_settings_save(Self self);
void display_page_close(Self self);
void display_reset_defaults();
void display_settings_load();
// What the reader takes of the resolution file's lines (at most four; a missing or wordy line
// reads as 0): usable when width and height both lie in kLeastDisplaySize..kMostDisplaySize.
constexpr double kLeastDisplaySize = 320;
constexpr double kMostDisplaySize = 16384;
struct DisplayFileValues
{
    double width = 0;
    double height = 0;
    double fullScreen = 0;
    double verticalSync = 0;
    bool hasVerticalSync = false;
    bool usable = false;
};
DisplayFileValues resolutionFileValues(std::span<const std::u16string> lines);

// resolution_page.cpp: the display rows on self's layout cursor and the menu's "Resolution" page.
void resolution_row_draw(Self self, const Value& width, const Value& height);
void resolution_native_row_draw(Self self);
void resolution_safe_mode_row_draw(Self self);
void resolution_page_draw(Self self);

// display_choosers.cpp: the number-key choosers' events and the one-line self-destroying body
// they share with other objects' events.
extern const ObjectEventList kDisplayChooserEventList;
void instance_self_destroy(Self self);

// screen_surface.cpp, mission_results.cpp: their objects' events.
extern const ObjectEventList kScreenSurfaceEventList;
extern const ObjectEventList kMissionResultsEventList;

} // namespace frontend
