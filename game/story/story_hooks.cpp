// The story's rules inside the calls: three tables, each row (room, line, condition, effect), one
// reader for all three. At most one row applies, the first that matches.
//   caller line      keyed by 223, the caller text about to be said; may send the caller to
//                    another line (223), set a flag, record the epilogue's E1/E2, award
//   chosen option    keyed by 111, the chosen option's text; records the epilogue's choices
//                    (C0..C5), awards
//   offered option   keyed by 415, the slot being read; the epilogue's two "Dissonance"
//                    options are emptied (never offered) for a player with fewer than two kills
#include "game/player/player.h"
#include "game/story/conversation.h"
#include "gml/globals.h"

namespace story {
namespace {

// A row of any room's every caller line.
constexpr int32_t kEveryLine = -1;
constexpr int32_t kFewestKillsForDissonance = 2;
constexpr int32_t kParTimeUnchecked = 120;

bool always()
{
    return true;
}
template <int32_t Global> bool zero()
{
    return equals(global(Global), 0);
}
template <int32_t Global> bool nonZero()
{
    return !zero<Global>();
}
// The clean-record rules of the last police debriefing: not both witnesses saw the player.
bool notSeenTwice()
{
    return zero<glb::story_police_debrief_line>() || zero<glb::story_camera_saw_player_84>();
}
bool clientSideUnfought()
{
    return nonZero<glb::act_three_choice>() && zero<glb::tackler_fought_back>();
}
bool clientSideFought()
{
    return nonZero<glb::act_three_choice>() && nonZero<glb::tackler_fought_back>();
}
bool fewKills()
{
    return global(glb::kill_count).real() < kFewestKillsForDissonance;
}

// Where a row stores its value: nowhere, a global or the screen's variable.
enum class Store
{
    None,
    Global,
    Screen
};

struct HookRow
{
    int32_t room;
    int32_t line;
    bool (*when)();
    const char16_t* award = nullptr; // awarded first
    Store store = Store::None;
    int32_t target = 0;
    int32_t value = 0;
    int32_t redirect = 0;   // the caller says this line instead; 0: the one named
    bool emptySlot = false; // the option slot's text and number are emptied
};

// clang-format off
const HookRow kCallerLineRows[] = {
    {rm::ActPolice2Debrief, 18, zero<glb::story_camera_saw_player_53>, u"CoverUp", Store::None, 0, 0, 22},
    {rm::ActPolice2Debrief, 18, always, nullptr, Store::Global, glb::story_police_debrief_line, 1},
    {rm::ActPolice2Debrief, 26, always, u"CoverUp"},
    {rm::ActPolice5Debrief, 58, notSeenTwice, nullptr, Store::Global, glb::final_mission_police_time, kParTimeUnchecked},
    {rm::ActPolice5Debrief, 18, notSeenTwice, u"CleanRecord"},
    {rm::ActCorp3Debrief, 26, always, nullptr, Store::Global, glb::story_corp_debrief_line, 1},
    {rm::Epilogue, 30, zero<glb::boss_killed>, nullptr, Store::Screen, var::epilogue_e1, 1},
    {rm::Epilogue, 30, always, nullptr, Store::Screen, var::epilogue_e1, 2, 50},
    {rm::Epilogue, 69, zero<glb::act_three_choice>, nullptr, Store::Screen, var::epilogue_e2, 1},
    {rm::Epilogue, 69, clientSideUnfought, nullptr, Store::Screen, var::epilogue_e2, 2, 89},
    {rm::Epilogue, 69, clientSideFought, nullptr, Store::Screen, var::epilogue_e2, 3, 109},
    {rm::CorpMarloBrief, kEveryLine, always, u"MarloSympathiser"},
};

const HookRow kChoiceRows[] = {
    {rm::Epilogue, 14, always, nullptr, Store::Screen, var::epilogue_c0, 1},
    {rm::Epilogue, 16, always, nullptr, Store::Screen, var::epilogue_c0, 2},
    {rm::Epilogue, 18, always, nullptr, Store::Screen, var::epilogue_c0, 3},
    {rm::Epilogue, 34, always, nullptr, Store::Screen, var::epilogue_c1, 1},
    {rm::Epilogue, 36, always, nullptr, Store::Screen, var::epilogue_c1, 2},
    {rm::Epilogue, 38, always, u"Dissonance", Store::Screen, var::epilogue_c1, 3},
    {rm::Epilogue, 54, always, nullptr, Store::Screen, var::epilogue_c1, 4},
    {rm::Epilogue, 56, always, nullptr, Store::Screen, var::epilogue_c1, 5},
    {rm::Epilogue, 58, always, u"Dissonance", Store::Screen, var::epilogue_c1, 6},
    {rm::Epilogue, 73, always, nullptr, Store::Screen, var::epilogue_c2, 1},
    {rm::Epilogue, 75, always, nullptr, Store::Screen, var::epilogue_c2, 2},
    {rm::Epilogue, 77, always, nullptr, Store::Screen, var::epilogue_c2, 3},
    {rm::Epilogue, 93, always, nullptr, Store::Screen, var::epilogue_c2, 4},
    {rm::Epilogue, 113, always, nullptr, Store::Screen, var::epilogue_c2, 4},
    {rm::Epilogue, 95, always, nullptr, Store::Screen, var::epilogue_c2, 5},
    {rm::Epilogue, 115, always, nullptr, Store::Screen, var::epilogue_c2, 5},
    {rm::Epilogue, 97, always, nullptr, Store::Screen, var::epilogue_c2, 6},
    {rm::Epilogue, 117, always, nullptr, Store::Screen, var::epilogue_c2, 6},
    {rm::Epilogue, 137, always, nullptr, Store::Screen, var::epilogue_c3, 1},
    {rm::Epilogue, 139, always, nullptr, Store::Screen, var::epilogue_c3, 2},
    {rm::Epilogue, 141, always, nullptr, Store::Screen, var::epilogue_c3, 3},
    {rm::Epilogue, 157, always, nullptr, Store::Screen, var::epilogue_c4, 1},
    {rm::Epilogue, 159, always, nullptr, Store::Screen, var::epilogue_c4, 2},
    {rm::Epilogue, 161, always, nullptr, Store::Screen, var::epilogue_c4, 3},
    {rm::Epilogue, 177, always, nullptr, Store::Screen, var::epilogue_c5, 1},
    {rm::Epilogue, 179, always, nullptr, Store::Screen, var::epilogue_c5, 2},
    {rm::Epilogue, 181, always, nullptr, Store::Screen, var::epilogue_c5, 3},
    {rm::ActTwo3Debrief, 54, always, u"DellwinTruth"},
    {rm::ActTwo3Debrief, 56, always, u"DellwinAlmost"},
    {rm::ActCorp3Debrief, 18, always, u"OrvanSympathiser"},
    {rm::ActPolice5Debrief, 80, notSeenTwice, u"Snark"},
    {rm::ActPolice5Debrief, 82, notSeenTwice, u"Snark"},
};

const HookRow kOptionFilterRows[] = {
    {rm::Epilogue, 38, fewKills, nullptr, Store::None, 0, 0, 0, true},
    {rm::Epilogue, 58, fewKills, nullptr, Store::None, 0, 0, 0, true},
};
// clang-format on

template <size_t N> void applyHook(Self self, const HookRow (&rows)[N], int32_t keyVariable)
{
    const int32_t room = gml::BuiltinGlobals::room.to_int();
    const int32_t line = self.integer(keyVariable);
    for (const HookRow& row : rows) {
        if (row.room != room || (row.line != kEveryLine && row.line != line) || !row.when())
            continue;
        if (row.award)
            game::achievement_award(self, text(row.award));
        if (row.store == Store::Global)
            global(row.target) = row.value;
        else if (row.store == Store::Screen)
            self[row.target] = row.value;
        if (row.redirect)
            self[var::pending_line] = row.redirect;
        if (row.emptySlot) {
            scriptLineSet(self, line, u"");
            scriptLineSet(self, line + 1, u"");
        }
        return;
    }
}

} // namespace

void story_caller_line_hook(Self self)
{
    applyHook(self, kCallerLineRows, var::pending_line);
}

void story_choice_record(Self self)
{
    applyHook(self, kChoiceRows, var::chosen_line);
}

void story_option_filter(Self self)
{
    applyHook(self, kOptionFilterRows, var::option_slot);
}

} // namespace story
