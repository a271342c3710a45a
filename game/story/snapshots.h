#pragma once

#include "game/story/story_access.h"

// The snapshots the game keeps under "Savegames\" and the scripts around the runtime's game_save
// and game_load: the guarded save with its music-flag bracket, the rotating numbered autosave, the
// hub snapshot, the return to the hub, the logged load and the player's equipment copies.

namespace story {

// 1 when the snapshot was written, 0 when it was held back or could not be written (the file
// there then stays as it was).
Value game_state_save(Self self, const Value& path);
// The flag's value before the bracket, kept also in the caller's variable 979.
Value save_music_flag_set(Self self);
void save_music_flag_restore(Self self, const Value& kept);
void autosave_numbered(Self self);
void manual_save_delete(Self self);
// A new game's wipe: every numbered autosave, the manual save, "Restart.vmk", "Missions.vmk" and
// "RestartGame.vmk"; the campaign they belong to is gone.
void snapshots_erase(Self self);
void missions_snapshot_save(Self self);
void missions_hub_return(Self self);
void game_load_logged(Self self, const Value& path);
void player_equipment_to_globals(Self self);
void player_equipment_from_globals(Self self);

// The campaign's progress while the level editor is open (global 1421): kept as the editor room is
// entered, unless kept already; brought back into the editor when test play finds no snapshot to
// return through; brought back as the editor room is left for the hub, or marked lost when none
// is kept there (a save from before the editor kept one, loaded there); let go by the hub's arrival,
// which answers whether the progress may be saved. A lost one comes back from the progress file;
// without that file the arrival saves nothing. The player is told either way.
void editor_campaign_keep(Self self);
void editor_campaign_bring_back(Self self);
void editor_campaign_leave(Self self);
bool editor_campaign_return(Self self);

// The hub's arrival, and a game loaded outside the rooms such a play runs in, end a play of the
// editor's levels: no level is left for Enter to go back to, and test play's latest autosave, when
// the editor room was left for the hub, is deleted.
void editor_play_end(Self self);

} // namespace story
