#pragma once

#include "game/frontend/music.h"
#include "game/tables/game.h"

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
void player_prompt_draw(Self self, const Value& target);
void gadget_status_icon_draw(Self self, const Value& cost, const Value& sprite, const Value& readyText,
                             const Value& shortText);

// menu_controller.cpp: the MenuController's events (view modes, camera, pause menu, quit).
extern const ObjectEventList kMenuControllerEventList;

// quit_and_hud.cpp: the quit sequence, the overlays at the end of the controller's draw and the
// gadget HUD, self the controller.
void game_quit_cleanup(Self self);
void menu_overlays_draw(Self self);
void hud_gadgets_draw(Self self);

// pause.cpp: pausing, resuming (self's menu flag) and the e-mail page of a hacked laptop.
void game_pause(Self self, Self other);
void game_resume(Self self);
void laptop_email_page(Self self);

// room_change.cpp: every room change the game makes, with the target's view fitted.
void room_goto_scaled(const Value& room);

// save_manager.cpp: the load-game list's events.
extern const ObjectEventList kSaveManagerEventList;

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

// least_forms.cpp: scripts in their least form until their issues build them.
void display_reset_defaults();
void display_settings_backup();
void display_settings_load();

} // namespace frontend
