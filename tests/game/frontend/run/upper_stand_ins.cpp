/*
 * Replaces rows of the game's entry table with functions that write a line into one shared list,
 * from which a test reads what was called, in which order and with what. Installing copies the
 * current table, so the other rows stay as they were, and then resets the list and the save flag.
 * Both are statics that live as long as the process, so lines from before remain until the next
 * install. The flag steers both saves: at false the game state answers 0 and the progress save
 * raises its notice.
 */
#include "tests/game/frontend/run/upper_stand_ins.h"

#include <algorithm>

#include "game/tables/game.h"
#include "gml/string_builtins.h"

namespace vtest {
namespace {

// Cuts each UTF-16 unit to one char, so only ASCII text comes through unchanged.
std::string narrow(const game::Value& value)
{
    const std::u16string wide = gml::string(value).as_string();
    return std::string(wide.begin(), wide.end());
}

template <const char* Name> void recordSelf(game::Self)
{
    upperCalls().push_back(Name);
}

template <const char* Name> void recordPath(game::Self, const game::Value& path)
{
    upperCalls().push_back(std::string(Name) + " " + narrow(path));
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char kSettingsSave[] = "settings_save";
constexpr char kProgressSave[] = "progress_save";
constexpr char kStatLogEnd[] = "stat_log_session_end";
constexpr char kGameStateSave[] = "game_state_save";
constexpr char kGameLoad[] = "game_load_logged";
constexpr char kProgressLoad[] = "progress_load";

game::Value recordSave(game::Self, const game::Value& path)
{
    upperCalls().push_back(std::string(kGameStateSave) + " " + narrow(path));
    return game::Value::from_int(upperSavesWrite() ? 1 : 0);
}

// As the progress file's writer does on a full disk: the old file stays and the player is told.
void recordProgressSave(game::Self self)
{
    recordSelf<kProgressSave>(self);
    // The attempt is already recorded, so a failed save is counted as well. The notice goes
    // through the table installed at that moment.
    if (!upperSavesWrite())
        game::entries().player_notice_show(game::Value::from_cstring(u"Your progress was not saved: the disk may be full."));
}

void mission_list_add_blank()
{
    upperCalls().push_back("mission_list_add_blank");
}

void results_line_draw(game::Self, const game::Value& y, const game::Value& label)
{
    upperCalls().push_back("results_line_draw " + narrow(y) + " " + narrow(label));
}

void results_continue_button(game::Self, const game::Value& left, const game::Value& right, const game::Value& top,
                             const game::Value& bottom, const game::Value& label)
{
    upperCalls().push_back("results_continue_button " + narrow(left) + " " + narrow(right) + " " + narrow(top) + " " +
                           narrow(bottom) + " " + narrow(label));
}

void laptop_objective_complete()
{
    upperCalls().push_back("laptop_objective_complete");
}

bool gadget_charge_user_owned()
{
    for (int32_t owned : {glb::zevizovore_owned, glb::zozezazedez_owned, glb::dezedavi_owned}) {
        // One owned gadget is enough. This function adds no line to the list.
        if (game::global(owned).real() > 0)
            return true;
    }
    return false;
}

} // namespace

void installUpperStandIns()
{
    game::Entries table = game::entries();
    table.settings_save = recordSelf<kSettingsSave>;
    table.progress_save = recordProgressSave;
    table.stat_log_session_end = recordSelf<kStatLogEnd>;
    table.game_state_save = recordSave;
    table.game_load_logged = recordPath<kGameLoad>;
    table.laptop_objective_complete = laptop_objective_complete;
    table.gadget_charge_user_owned = gadget_charge_user_owned;
    table.progress_load = recordSelf<kProgressLoad>;
    table.mission_list_add_blank = mission_list_add_blank;
    table.results_line_draw = results_line_draw;
    table.results_continue_button = results_continue_button;
    game::installEntries(table);
    upperCalls().clear();
    upperSavesWrite() = true;
}

std::vector<std::string>& upperCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

bool& upperSavesWrite()
{
    static bool writes = true;
    return writes;
}

int upperCallCount(const std::string& line)
{
    // Compares whole lines: a call recorded with arguments is found only if they are given too.
    return int(std::count(upperCalls().begin(), upperCalls().end(), line));
}

} // namespace vtest
