#pragma once

#include <cstdint>
#include <span>

#include "game/tables/self.h"

// The entry table: the one way a game module calls a script of a module above it. One row per
// upward call, a named function pointer, grouped by the module that owns the script and fills
// the row when it is installed. A row left unfilled logs "GAME_STUB: <name>" the first time it
// is called and does nothing (a row with a result answers the empty value).
//
// A row is one line below: owner, result, name, parameters. The owner fills it in its module
// record's entry function (`table.music_set_track = music_set_track;`); a caller writes
// `entries().music_set_track(track)`. Add a row when a lower module needs a call; the owner
// may change its parameters while nobody fills it yet.

namespace game {

// The game modules, lowest first: a module calls the ones below it directly and the ones above
// only through this table. The demo's checks are a module set above them all.
enum class Rank : uint8_t
{
    Tables,
    Player,
    Devices,
    Guards,
    Frontend,
    Story,
    Editor,
    Demo,
};

#define GAME_ENTRY_ROWS(ROW)                                                                                   \
    /* game/player */                                                                                          \
    ROW(Player, void, police_countdown_start, (Self self))                                                     \
    /* game/devices */                                                                                         \
    ROW(Devices, void, laptop_objective_complete, ())                                                          \
    ROW(Devices, void, link_undo_forget, ())                                                                   \
    /* game/frontend */                                                                                        \
    ROW(Frontend, void, ambience_loops_start, ())                                                              \
    ROW(Frontend, void, bbox_outline_draw, (const Value& instance, const Value& margin))                       \
    ROW(Frontend, void, display_reset_defaults, ())                                                            \
    ROW(Frontend, void, display_settings_load, ())                                                             \
    ROW(Frontend, void, game_pause, (Self self, Self other))                                                   \
    ROW(Frontend, void, game_resume, (Self self))                                                              \
    ROW(Frontend, void, keys_set_defaults, ())                                                                 \
    ROW(Frontend, void, message_box_show, (const Value& text, const Value& steps, const Value& kind))          \
    ROW(Frontend, void, mission_skip, (Self self))                                                             \
    ROW(Frontend, void, player_notice_show, (const Value& text))                                               \
    ROW(Frontend, void, music_set_track, (const Value& track))                                                 \
    ROW(Frontend, void, music_state_file_delete, ())                                                           \
    ROW(Frontend, void, room_goto_scaled, (const Value& room))                                                 \
    ROW(Frontend, void, sound_ext_define_all, ())                                                              \
    ROW(Frontend, Value, sound_ext_init, (const Value& a, const Value& b))                                     \
    ROW(Frontend, void, sound_restart, (Self self))                                                            \
    ROW(Frontend, Value, swear_filter, (Self self, const Value& text))                                         \
    ROW(Frontend, void, text_box_above_instance, (Self self, const Value& instance, const Value& text))        \
    /* game/guards */                                                                                          \
    ROW(Guards, void, guard_fire_shot, (Self self, double x, double y))                                        \
    ROW(Guards, void, guard_gun_start_fixing, (Self self))                                                     \
    ROW(Guards, void, guard_panic, (Self self))                                                                \
    ROW(Guards, bool, guards_see_player, ())                                                                   \
    ROW(Guards, void, guards_face_noise, (Self self, double x, double y, double radius))                       \
    /* game/story */                                                                                           \
    ROW(Story, void, autosave_numbered, (Self self))                                                           \
    ROW(Story, void, case_notes_set, (const Value& text))                                                      \
    ROW(Story, void, editor_campaign_leave, (Self self))                                                       \
    ROW(Story, bool, gadget_charge_user_owned, ())                                                             \
    ROW(Story, void, game_load_logged, (Self self, const Value& path))                                         \
    ROW(Story, Value, game_state_save, (Self self, const Value& path))                                         \
    ROW(Story, void, mission_complete_leave, (Self self))                                                      \
    ROW(Story, void, mission_list_add_blank, ())                                                               \
    ROW(Story, void, missions_hub_return, (Self self))                                                         \
    ROW(Story, void, phone_call_start,                                                                         \
        (const Value& script, const Value& nextRoom, const Value& portrait, const Value& shortName,             \
         const Value& caption))                                                                                \
    ROW(Story, void, player_equipment_from_globals, (Self self))                                               \
    ROW(Story, void, player_equipment_to_globals, (Self self))                                                 \
    ROW(Story, void, progress_erase, (Self self))                                                              \
    ROW(Story, void, progress_load, (Self self))                                                               \
    ROW(Story, void, progress_save, (Self self))                                                               \
    ROW(Story, void, results_continue_button,                                                                  \
        (Self self, const Value& left, const Value& right, const Value& top, const Value& bottom,                \
         const Value& label))                                                                                  \
    ROW(Story, void, results_line_draw, (Self self, const Value& y, const Value& label))                       \
    ROW(Story, void, results_row_hover, (Self self, const Value& top, const Value& bottom, const Value& text)) \
    ROW(Story, void, save_root_set, (Self self))                                                               \
    ROW(Story, void, settings_load, (Self self))                                                               \
    ROW(Story, void, settings_save, (Self self))                                                               \
    ROW(Story, void, stat_log_level_start, (Self self, const Value& entry))                                    \
    ROW(Story, void, stat_log_mark_completed, (Self self))                                                     \
    ROW(Story, void, stat_log_session_end, (Self self))                                                        \
    ROW(Story, void, stat_log_session_start, (Self self))                                                      \
    /* game/editor */                                                                                          \
    ROW(Editor, void, editor_autosave_counter_reset, ())                                                       \
    ROW(Editor, void, editor_return_from_play, (Self self))                                                    \
    ROW(Editor, void, level_browser_draw, (Self self))

// The rows by name, in the table's order.
enum class EntryRow : uint16_t
{
#define GAME_ENTRY_NAME(owner, result, name, parameters) name,
    GAME_ENTRY_ROWS(GAME_ENTRY_NAME)
#undef GAME_ENTRY_NAME
        Count
};

struct EntryRowInfo
{
    const char* name;
    Rank owner;
};
// The name and owner of every row, in the table's order.
std::span<const EntryRowInfo> entryRows();

// Logs "GAME_STUB: <name>" the first time the row is called unfilled.
void reportStub(EntryRow row);

// Logs "<name> (least form)": a script standing in its least form, whose work lies in an issue
// not built yet, records each call so.
void recordLeastForm(const char* name);

// What an unfilled row does: nothing, once said.
template <EntryRow Row, class Result, class... Arguments> Result entryStub(Arguments...)
{
    reportStub(Row);
    return Result();
}

struct Entries
{
#define GAME_ENTRY_FIELD(owner, result, name, parameters) result(*name) parameters = &entryStub<EntryRow::name>;
    GAME_ENTRY_ROWS(GAME_ENTRY_FIELD)
#undef GAME_ENTRY_FIELD

    // Whether the row holds a function of its owner rather than its stub.
    bool filled(EntryRow row) const;
    // Whether the row holds the same function in both tables.
    bool same(const Entries& other, EntryRow row) const;
};

// The table the installed modules filled; every row a stub before.
const Entries& entries();
// Makes the table the one entries() answers (installGameModules does, once at start).
void installEntries(const Entries& table);
// Each stub's log line said again at its next call: a later run in the same process logs anew.
void clearStubReports();

} // namespace game
