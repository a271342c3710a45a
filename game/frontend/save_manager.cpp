// SaveManager: the load-game list at the bottom of the view, the three newest autosaves, the last
// manual save and the mission's restart save, answered by a number key or R. The Player makes one
// when it is knocked down (alarm 1 delays the fade-in), the pause menu's "Load savegame" another;
// pausing removes them. The text is built once: the ages are those of the moment it opened.
//   create        165 0, 77 "", load_menu_text_build
//   load_menu_text_build  "Load a saved game:##", then per autosave k = 1..3 (number n - k + 1,
//                 n the Player's 182) its line or an empty one, the manual save's line (no empty
//                 line without it), the restart line or an empty one, "Esc. Back"
//   step          1 visible, faded in above 0 and outside the editor: each key released, in
//                   order, loads its file when the file exists (tested relative to the working
//                   folder, loaded from the save root: the same file)
//                 2 visible, below 1 and alarm 1 off: 165 += 1/60
//   draw          the text in a panel at the view's bottom at 165
//   alarm 1       only delays the fade-in
//   the hub       has no mission to restart: the restart save there is the hub's own arrival
//                 (its Player saves it as a level's does), so neither its line nor R is offered
//   a game loaded ends every list: a load ends the list that asked for it
#include <string>
#include <vector>

#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

namespace frontend {
namespace {

constexpr int32_t kDelayAlarm = 1;
constexpr double kAlarmOff = -1.0;
constexpr double kFadeStep = 1.0 / 60.0;
constexpr int32_t kAutosavesShown = 3;

constexpr char16_t kTitle[] = u"Load a saved game:##";
constexpr char16_t kLineEnd[] = u"##";
constexpr char16_t kManualSave[] = u"Savegames\\Manual save.vmk";
constexpr char16_t kManualLine[] = u"4. Last manual save.##";
constexpr char16_t kRestartSave[] = u"Savegames\\Restart.vmk";
constexpr char16_t kRestartLine[] = u"R. Restart this mission.##";
constexpr char16_t kBackLine[] = u"Esc. Back";

// Autosave number n's file, relative to the save root.
std::u16string autosave(double number)
{
    return u"Savegames\\Save " + shown(Value::from_real(number)) + u".vmk";
}

double newestAutosave()
{
    return first(obj::Player).real(var::autosave_number);
}

std::u16string saveRoot()
{
    return global(glb::save_root).text();
}

// The keys in the order the step handles them, with the file each loads.
struct LoadKey
{
    int32_t key;
    std::u16string file;
};

bool restartOffered()
{
    return !isRoom(rm::Hub);
}

std::vector<LoadKey> loadKeys()
{
    const double newest = newestAutosave();
    std::vector<LoadKey> keys = {{key::One, autosave(newest)},
                                 {key::Two, autosave(newest - 1)},
                                 {key::Three, autosave(newest - 2)},
                                 {key::Four, kManualSave}};
    if (restartOffered())
        keys.push_back({key::R, kRestartSave});
    return keys;
}

void load_menu_text_build(Self self)
{
    const Self player = first(obj::Player);
    const double newest = newestAutosave(), age = player.real(var::autosave_age);
    const double interval = player.real(var::autosave_interval);
    self[var::message_text] = kTitle;
    for (int32_t k = 1; k <= kAutosavesShown; ++k) {
        if (gml::file_exists(saveRoot() + autosave(newest - (k - 1))))
            self[var::message_text] += shown(Value::from_int(k)) + u". Autosaved " +
                                       shown(Value::from_real(age + interval * (k - 1))) + u" seconds ago.##";
        else
            self[var::message_text] += kLineEnd;
    }
    if (gml::file_exists(saveRoot() + kManualSave))
        self[var::message_text] += kManualLine;
    self[var::message_text] +=
        restartOffered() && gml::file_exists(saveRoot() + kRestartSave) ? kRestartLine : kLineEnd;
    self[var::message_text] += kBackLine;
}

void save_manager_create(Self self)
{
    self[var::fade_alpha] = 0;
    self[var::message_text] = u"";
    load_menu_text_build(self);
}

void save_manager_step(Self self)
{
    const bool visible = holds(self[builtin::visible], 1);
    if (visible && self.real(var::fade_alpha) > 0 && holds(global(glb::editor_mode), 0)) {
        for (const LoadKey& load : loadKeys()) {
            if (gml::keyboard_check_released(load.key).is_true() && gml::file_exists(load.file))
                game::entries().game_load_logged(self, Value::from_string(saveRoot() + load.file));
        }
    }
    if (self.real(var::fade_alpha) < 1 && visible && self.alarm(kDelayAlarm).real() == kAlarmOff)
        self[var::fade_alpha] += kFadeStep;
}

void save_manager_draw(Self self)
{
    text_box_view_bottom(self, self[var::message_text].value());
}

void save_manager_delay_alarm(Self) {}

const ObjectEvent kSaveManagerEvents[] = {
    {obj::SaveManager, EventType::Create, 0, game::event<save_manager_create>},
    {obj::SaveManager, EventType::Step, EventSub::NormalStep, game::event<save_manager_step>},
    {obj::SaveManager, EventType::Draw, 0, game::event<save_manager_draw>},
    {obj::SaveManager, EventType::Alarm, kDelayAlarm, game::event<save_manager_delay_alarm>},
};

} // namespace

const ObjectEventList kSaveManagerEventList = kSaveManagerEvents;

// The game's snapshots never hold a list; a save of an earlier build may, written while the list
// stood over the running game: loaded, it brought the list back, its ages those of its opening.
void load_lists_end()
{
    game::with(obj::SaveManager, [](Self list) { gml::instance_destroy(list.instance(), nullptr); });
}

} // namespace frontend
