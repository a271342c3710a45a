// MissionResults in room F1: the counters its create and alarms keep, and the results screen
// drawn as if in room 104 around the view's centre (512, 300), with the story's rows recorders
// (the lines and badges, the Continue button, the next blank entry).
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/game/frontend/run/upper_stand_ins.h"

#include <algorithm>
#include <functional>

namespace vtest {
namespace {

using game::global;
using game::Self;
using game::Value;
using Kind = Drawn::Kind;

// Runs the results object's events by hand and checks what they leave in its variables, in the
// globals and in two records: the shapes and texts drawn, and the calls caught by the recorders.
// The screen tests build a list of cases, each with a set-up that ends in drawResults() and a
// check that reads the records, and hand it to runDrawCases. The cases of a test share one
// MissionResults, the controller and the globals, so a value set in one lasts until something sets
// it again. The recording test builds on this, and its cases must keep their order.
constexpr char kContinue[] = "results_continue_button 335 585 500 580 Continue";

// The case callbacks look the instance up on each use instead of capturing it, so they can be
// built before the run has made the room's objects.
Self results()
{
    return game::first(obj::MissionResults);
}

// A finished mission with no guards, no noise, 20 s of a 30 s par, already recorded, replayed.
void plainMission(Self mission)
{
    // Every case that starts from here has these back at 0, so a badge is lost only through what
    // the case itself sets. Without the reset the 10 guards of one case would still count in the
    // next.
    for (int32_t zero : {var::violence, var::witness_count, var::noise_count, var::violence_guards, var::witness_guards,
                         var::laptop_count, var::laptops_hacked, var::level_had_guards})
        mission[zero] = 0;
    mission[var::mission_seconds] = 20;
    mission[var::police_response_time] = 30;
    // With no objective asked the client's rating stays A+ whatever the rows show; the case with
    // kills, witnesses and noise relies on it.
    mission[var::optional_objective] = u"";
    mission[gml::builtin::visible] = 1;
    // With nothing to record, a draw leaves the money and the mission list as they are. The
    // recording cases turn this flag and first_play on after the call, since a call made later
    // would clear them again.
    controller()[var::results_to_record] = 0;
    controller()[var::first_play] = 0;
    controller()[var::skip_mission_flag] = 0;
    global(glb::editor_mode) = 0;
    global(glb::steam_available) = 1;
    // Emptied so that the award of an earlier case can't pass for one of this case. An empty name
    // after the draw means that no achievement was shown.
    global(glb::last_achievement_shown) = u"";
    global(glb::mission_list_current) = 0;
}

void drawResults()
{
    // The recorders only append, so the clearing has to come before the draw; otherwise counts
    // such as the single Continue button would add up over the cases.
    upperCalls().clear();
    // The Draw event is run directly while the room reads as the results room, so the test stays
    // in F1 and needs no room change.
    asIfInRoom(rm::Results, [] { PlayerRun::runEvent(results(), EventType::Draw, 0); });
}

// Keeps the row calls in the order they were made and drops the Continue button and the blank
// entry. A comparison with a list therefore checks the order of the rows as well as their heights
// and badges.
std::vector<std::string> lines()
{
    std::vector<std::string> only;
    std::copy_if(upperCalls().begin(), upperCalls().end(), std::back_inserter(only),
                 [](const std::string& call) { return call.starts_with("results_line_draw"); });
    return only;
}

// Builds the exact string the recorder stores, so line(105, "GHOST") is "results_line_draw 105
// GHOST". A change in the recorder's format has to be made here too.
std::string line(int y, const std::string& text)
{
    return "results_line_draw " + std::to_string(y) + " " + text;
}

// Gives the first text that matches in full, or null when none does. The pointer leads into the
// vector passed in and is good only as long as that vector is, so the checks use it at once.
const Drawn* textDrawn(const std::vector<Drawn>& drawn, const std::u16string& text)
{
    const auto found =
        std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) { return d.kind == Kind::Text && d.text == text; });
    return found == drawn.end() ? nullptr : &*found;
}

// The money, the upgrade points and the list after the one pay of 500 on 1000.
void expectPaidOnce()
{
    // The set-up gives 1000 in cash, a pay of 500, 2 upgrade points and 3 list entries, hence 1000
    // + 500, 2 + 1 and 3 + 1. Calling this again after later draws proves that none of them paid a
    // second time.
    EXPECT_EQ(global(glb::cash).integer(), 1500);
    EXPECT_EQ(global(glb::upgrade_points).integer(), 3);
    EXPECT_EQ(global(glb::mission_list_count).integer(), 4);
}

class MissionResultsRun : public FrontendRun
{
};

// Checks the start values first, then runs single events on the new object. Alarms are set to -1
// before some of the events, so that a value found afterwards must come from the event and not
// from the create.
TEST_F(MissionResultsRun, TheCreateSetsTheCountersAndTheAlarmsCount)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame != 3)
            return;
        const Self made = make(obj::MissionResults, 0, 0);
        EXPECT_EQ(made.real(var::knockout_violence), 0.05);
        EXPECT_EQ(made.real(var::punch_limit), 10);
        EXPECT_EQ(made.real(var::police_response_time), 30);
        EXPECT_EQ(made.real(var::mission_seconds), -1);
        EXPECT_EQ(made.real(var::noise_full), 5);
        EXPECT_EQ(made.real(var::results_text_indent), 250);
        EXPECT_EQ(made.real(var::pay_steps), 100);
        EXPECT_EQ(made.real(var::rating_line_y), -1);
        EXPECT_EQ(made.text(var::optional_objective), u"");
        EXPECT_EQ(made.alarm(0).real(), 1);
        EXPECT_EQ(made.alarm(1).real(), 1);

        // The guards are counted on the next alarm (none in the hub); the timer counts a second
        // while the Player is visible and stops once the screen shows.
        made.alarm(0) = -1;
        // Counted from the room rather than written as a number, so the test holds however many
        // guards F1 has.
        const int guards = game::count(obj::Guard);
        // In the hub the alarm only sets itself again for the next step and leaves the guards at
        // 0, so the count waits until a mission room is reached.
        asIfInRoom(rm::Hub, [&] { PlayerRun::runEvent(made, EventType::Alarm, 0); });
        EXPECT_EQ(made.alarm(0).real(), 1);
        EXPECT_EQ(made.real(var::violence_guards), 0);
        PlayerRun::runEvent(made, EventType::Alarm, 0);
        EXPECT_EQ(made.real(var::violence_guards), guards);
        EXPECT_EQ(made.real(var::witness_guards), guards);
        // The count starts at -1, so the first tick with the Player visible gives 0 seconds, and
        // the alarm is set to 60 steps for the next one.
        player()[gml::builtin::visible] = 1;
        made[gml::builtin::visible] = 0;
        PlayerRun::runEvent(made, EventType::Alarm, 1);
        EXPECT_EQ(made.real(var::mission_seconds), 0);
        EXPECT_EQ(made.alarm(1).real(), 60);
        // With the Player hidden the seconds stand still and the alarm returns after 1 step
        // instead of 60, so counting resumes promptly once the Player is seen.
        player()[gml::builtin::visible] = 0;
        PlayerRun::runEvent(made, EventType::Alarm, 1);
        EXPECT_EQ(made.real(var::mission_seconds), 0);
        EXPECT_EQ(made.alarm(1).real(), 1);
        // Once the results are visible the alarm isn't set again. It is put at -1 first, so a
        // value still at -1 shows that the event left it alone.
        made[gml::builtin::visible] = 1;
        made.alarm(1) = -1;
        PlayerRun::runEvent(made, EventType::Alarm, 1);
        EXPECT_EQ(made.alarm(1).real(), -1);
        // In the results room the step keeps the object visible; in any other room it hides it.
        // The same event is run both ways to show that the room alone decides.
        asIfInRoom(rm::Results, [&] { PlayerRun::runEvent(made, EventType::Step, EventSub::NormalStep); });
        EXPECT_EQ(made.integer(gml::builtin::visible), 1);
        PlayerRun::runEvent(made, EventType::Step, EventSub::NormalStep);
        EXPECT_EQ(made.integer(gml::builtin::visible), 0);
    }));
}

// One row of the table below. The setup runs after plainMission(), so it names only what differs
// from the plain mission; the lines are listed from top to bottom as they are drawn, and an empty
// achievement means none is shown.
struct ScreenCase
{
    std::string name;
    std::function<void(Self mission)> setup;
    std::vector<std::string> lines;
    std::string achievement = "";
};

// The violence badge follows violence against guards: 3 for 2 guards is PSYCHOPATH, 7 for 10 is
// BRUTAL, 5 for 10 gives no badge, and 0.1, two knock-outs at 0.05 each, is NON-LETHAL. Time goes
// by the par: 20 s of 30 is LIGHTNING, 26 of 25 is SWIFT, 125 of 25, five pars, is THOUGHTFUL, and
// a par of 0 drops both the time badge and its award.
TEST_F(MissionResultsRun, TheRowsGiveTheirBadgesAndTheClientRates)
{
    // The achievements stay locked here (the store is not reached), so each award shows again;
    // the last one awarded is the one shown.
    const std::vector<ScreenCase> screens = {
        {"no guards", [](Self) {},
         {line(105, "GENTLEMAN"), line(135, "GHOST"), line(165, "NINJA"), line(195, "LIGHTNING"), line(285, "A+")},
         "Faster"},
        {"no guards, no par", [](Self m) { m[var::police_response_time] = 0; },
         {line(105, "GENTLEMAN"), line(135, "GHOST"), line(165, "NINJA"), line(285, "A+")}},
        {"every guard killed", [](Self m) { m[var::violence] = 3, m[var::violence_guards] = 2; },
         {line(105, "PSYCHOPATH"), line(135, "GHOST"), line(165, "NINJA"), line(195, "LIGHTNING"), line(285, "A+")},
         "Faster"},
        {"knock-outs only", [](Self m) { m[var::violence] = 0.1, m[var::violence_guards] = 2; },
         {line(105, "NON-LETHAL"), line(135, "GHOST"), line(165, "NINJA"), line(195, "LIGHTNING"), line(285, "A+")},
         "Faster"},
        {"brutal", [](Self m) { m[var::violence] = 7, m[var::violence_guards] = 10; },
         {line(105, "BRUTAL"), line(135, "GHOST"), line(165, "NINJA"), line(195, "LIGHTNING"), line(285, "A+")},
         "Faster"},
        {"some kills, seen, loud, slow",
         [](Self m) {
             // Half the guards' worth of violence is too little for BRUTAL and too much for the
             // gentler badges, and 3 witnesses for 2 guards cost GHOST.
             m[var::violence] = 5, m[var::violence_guards] = 10, m[var::witness_count] = 3, m[var::witness_guards] = 2;
             // A noise count of 9 is past the full 5, which costs NINJA, and 60 s is 2.4 times the
             // par of 25, between SWIFT and THOUGHTFUL, so only the rating's line is left.
             m[var::noise_count] = 9, m[var::mission_seconds] = 60, m[var::police_response_time] = 25;
         },
         {line(285, "A+")}},
        {"four pars and more", [](Self m) { m[var::mission_seconds] = 125, m[var::police_response_time] = 25; },
         {line(105, "GENTLEMAN"), line(135, "GHOST"), line(165, "NINJA"), line(195, "THOUGHTFUL"), line(285, "A+")}},
        {"just over par", [](Self m) { m[var::mission_seconds] = 26, m[var::police_response_time] = 25; },
         {line(105, "GENTLEMAN"), line(135, "GHOST"), line(165, "NINJA"), line(195, "SWIFT"), line(285, "A+")}},
        {"violence asked, half", [](Self m) {
             // Violence of 1 for 2 guards is one half. Now that the objective asks for it the
             // rating falls to B, where the same share in the case above left it at A+.
             m[var::violence] = 1, m[var::violence_guards] = 2, m[var::optional_objective] = u"Violence"; },
         {line(135, "GHOST"), line(165, "NINJA"), line(195, "LIGHTNING"), line(285, "B")}, "Faster"},
        {"none asked", [](Self m) { m[var::optional_objective] = u"None", m[var::noise_count] = 5; },
         {line(105, "GENTLEMAN"), line(135, "GHOST"), line(195, "LIGHTNING"), line(285, "A+")}, "Faster"},
        {"time asked, slow", [](Self m) {
             // 120 s is 4.8 times the par of 25. The slow time still earns its own badge, while
             // the rating, which now follows the time, drops to C.
             m[var::optional_objective] = u"Time", m[var::mission_seconds] = 120, m[var::police_response_time] = 25; },
         {line(105, "GENTLEMAN"), line(135, "GHOST"), line(165, "NINJA"), line(195, "THOUGHTFUL"), line(285, "C")}},
        {"laptops asked, half hacked", [](Self m) {
             // One laptop of two pulls the rating down to B. No badge line is expected at 225, the
             // laptops' row, which shows its count as text instead.
             m[var::optional_objective] = u"Laptops", m[var::laptop_count] = 2, m[var::laptops_hacked] = 1; },
         {line(105, "GENTLEMAN"), line(135, "GHOST"), line(165, "NINJA"), line(195, "LIGHTNING"), line(285, "B")},
         "Faster"},
        {"a level with guards, clean, no par",
         [](Self m) { m[var::level_had_guards] = 1, m[var::police_response_time] = 0; },
         {line(105, "GENTLEMAN"), line(135, "GHOST"), line(165, "NINJA"), line(285, "A+")}, "PerfectGentleman"},
        {"unseen but loud", [](Self m) {
             // One noise is enough to lose NINJA, and the award shown changes from
             // PerfectGentleman to Ghost. The par is 0 so that no award for speed can take its
             // place.
             m[var::level_had_guards] = 1, m[var::police_response_time] = 0, m[var::noise_count] = 1; },
         {line(105, "GENTLEMAN"), line(135, "GHOST"), line(285, "A+")}, "Ghost"},
        {"the same, skipped",
         [](Self m) {
             // The par of 30 is left in place, so the time badge appears as well.
             m[var::level_had_guards] = 1;
             // A skipped mission keeps every badge on the screen but shows no achievement,
             // although the same figures would otherwise earn one.
             controller()[var::skip_mission_flag] = 1;
         },
         {line(105, "GENTLEMAN"), line(135, "GHOST"), line(165, "NINJA"), line(195, "LIGHTNING"), line(285, "A+")}},
    };
    std::vector<DrawCase> cases;
    // Taken by reference and captured by reference: the callbacks run later, inside runDrawCases,
    // and read the elements of screens, which outlives that call. A copy made in the loop would be
    // gone by then.
    for (const ScreenCase& screen : screens)
        cases.push_back({screen.name,
                         [&screen](Self) {
                             plainMission(results());
                             screen.setup(results());
                             drawResults();
                         },
                         [&screen](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                             // Compares the whole list, so an extra row fails the case just as a
                             // missing or misplaced one does.
                             EXPECT_EQ(lines(), screen.lines);
                             EXPECT_EQ(upperCallCount(kContinue), 1);
                             EXPECT_EQ(global(glb::last_achievement_shown).text(),
                                       std::u16string(screen.achievement.begin(), screen.achievement.end()));
                             EXPECT_TRUE(textDrawn(drawn, u"CONTRACT COMPLETE"));
                         }});
    // The only case that checks positions. With the view's centre at (512, 300) the bars start at
    // 335 and are 250 wide, so a full one ends at 585, and the first five rows lie 30 apart from
    // 105 to 225.
    cases.push_back({"the layout and the bars",
                     [](Self) {
                         plainMission(results());
                         results()[var::violence] = 1;
                         results()[var::violence_guards] = 2;
                         results()[var::optional_objective] = u"Violence";
                         results()[var::laptop_count] = 2;
                         results()[var::laptops_hacked] = 1;
                         drawResults();
                     },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         const Self m = results();
                         EXPECT_EQ(m.real(var::hover_band_left), 155);
                         EXPECT_EQ(m.real(var::results_top), 55);
                         EXPECT_EQ(m.real(var::results_text_left), 335);
                         EXPECT_EQ(m.real(var::hover_band_right), 780);
                         const std::pair<int32_t, double> rows[] = {
                             {var::violence_row_y, 105}, {var::witness_row_y, 135}, {var::noise_row_y, 165},
                             {var::time_row_y, 195},     {var::laptop_row_y, 225},  {var::rating_line_y, 285},
                             {var::pay_row_y, 385},      {var::upgrade_row_y, 445}, {var::continue_row_y, 500}};
                         for (const auto& [row, y] : rows)
                             EXPECT_EQ(m.real(row), y) << row;
                         EXPECT_EQ(m.real(var::client_rating), 0.625);
                         const Drawn* title = textDrawn(drawn, u"CONTRACT COMPLETE");
                         ASSERT_TRUE(title);
                         EXPECT_EQ(title->x1, 468 - 106);
                         EXPECT_EQ(title->y1, 55);
                         EXPECT_EQ(title->font, fnt::Font7);
                         // The panel is found by its place as the second thing drawn, so drawing
                         // anything more before it would shift this index.
                         const Drawn& panel = drawn[1];
                         EXPECT_EQ(panel.kind, Kind::Rectangle);
                         EXPECT_EQ(panel.x1, 135);
                         EXPECT_EQ(panel.y1, 35);
                         EXPECT_EQ(panel.x2, 780);
                         EXPECT_EQ(panel.y2, 485);
                         EXPECT_EQ(panel.alpha, 0.5);
                         const Drawn* violence = textDrawn(drawn, u"VIOLENCE");
                         ASSERT_TRUE(violence);
                         // The label is aligned right and ends 30 to the left of the bars' start
                         // at 335; its text sits 3 below the row's top at 105.
                         EXPECT_EQ(violence->x1, 305);
                         EXPECT_EQ(violence->y1, 108);
                         EXPECT_EQ(violence->halign, 2);
                         // Red is in the lowest byte, so this is red 225, green 188, blue 87. Only
                         // the row the objective asks for takes this colour; the witnesses' row
                         // stays white.
                         EXPECT_EQ(violence->color, 225 | 188 << 8 | 87 << 16) << "the objective's row";
                         EXPECT_EQ(textDrawn(drawn, u"WITNESSES")->color, 0xFFFFFF);
                         const Drawn* laptops = textDrawn(drawn, u"1 / 2");
                         ASSERT_TRUE(laptops);
                         // The count of laptops starts 10 inside the bar's left edge, and 3 below
                         // its row at 225.
                         EXPECT_EQ(laptops->x1, 345);
                         EXPECT_EQ(laptops->y1, 228);
                         // The violence bar: outline and half of it filled; the rating bar at 0.625.
                         const auto bar = [&](double y1, double x2, bool outline) {
                             return std::any_of(drawn.begin(), drawn.end(), [=](const Drawn& d) {
                                 return d.kind == Kind::Rectangle && d.y1 == y1 && d.x2 == x2 && d.outline == outline;
                             });
                         };
                         // The outline stands 2 outside the bar, at 105 - 2 and 585 + 2. The fill
                         // is half the width: 335 + 250 * 0.5 is 460.
                         EXPECT_TRUE(bar(103, 587, true));
                         EXPECT_TRUE(bar(105, 460, false));
                         EXPECT_FALSE(bar(135, 335, false)) << "no fill for an empty bar";
                         EXPECT_TRUE(bar(285, 335 + 250 * 0.625, false));
                         EXPECT_EQ(textDrawn(drawn, u"PAY: $0"), nullptr) << "a replay is not paid";
                     }});
    // In the editor the draw ends before anything is shown or recorded. The waiting record is set
    // on purpose: finding it still at 1 proves that it was not used up.
    cases.push_back({"editing in the editor: nothing",
                     [](Self) {
                         plainMission(results());
                         global(glb::editor_mode) = 1;
                         controller()[var::results_to_record] = 1;
                         drawResults();
                     },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         EXPECT_TRUE(drawn.empty());
                         EXPECT_TRUE(lines().empty());
                         EXPECT_EQ(upperCallCount(kContinue), 0);
                         EXPECT_EQ(controller().integer(var::results_to_record), 1);
                         // Put back in the check because the global outlasts this case and would
                         // keep later draws empty.
                         global(glb::editor_mode) = 0;
                     }});
    ASSERT_TRUE(runDrawCases(cases, [](int frame) {
        if (frame == 1)
            installUpperStandIns();
    }));
}

// The first frame of a first play records and pays once; the money bar grows from the old
// money's end to the new money and stays there once the animation is over.
TEST_F(MissionResultsRun, TheRecordingFramePaysOnceAndTheBarEndsAtTheNewMoney)
{
    std::vector<DrawCase> cases;
    cases.push_back({"the recording frame",
                     [](Self) {
                         plainMission(results());
                         // 125 s is 2 * 60 + 5, hence the "2m5s" expected in the list, and five
                         // times the par of 25.
                         results()[var::mission_seconds] = 125;
                         results()[var::police_response_time] = 25;
                         results()[var::results_unshown] = 1;
                         controller()[var::results_to_record] = 1;
                         controller()[var::first_play] = 1;
                         global(glb::cash) = 1000;
                         global(glb::mission_pay) = 500;
                         global(glb::upgrade_points) = 2;
                         global(glb::mission_list_count) = 3;
                         // The index of the entry being played: the time is written to entry 2,
                         // the last of the 3, and the blank entry is asked for after it.
                         global(glb::mission_list_current) = 2;
                         drawResults();
                     },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         expectPaidOnce();
                         EXPECT_EQ(global(glb::mission_list_time)[2u].text(), u"2m5s");
                         EXPECT_EQ(controller().integer(var::results_to_record), 0);
                         EXPECT_EQ(results().alarm(2).real(), 99) << "100, counted once after the draw";
                         EXPECT_EQ(results().integer(var::results_unshown), 0);
                         EXPECT_EQ(std::count(upperCalls().begin(), upperCalls().end(), "mission_list_add_blank"), 1);
                         EXPECT_EQ(results().real(var::old_money_end), 442);
                         EXPECT_TRUE(textDrawn(drawn, u"PAY: $500"));
                         EXPECT_TRUE(textDrawn(drawn, u"$1000")) << "the count starts at the old money";
                         EXPECT_TRUE(textDrawn(drawn, u"+1 UPGRADE POINT"));
                     }});
    cases.push_back({"later frames record nothing; the animation over",
                     [](Self) {
                         // Ends the money animation at once instead of waiting out its 100 steps.
                         // Everything else is kept from the case before, above all the cleared
                         // results_to_record.
                         results().alarm(2) = -1;
                         drawResults();
                     },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         expectPaidOnce();
                         EXPECT_EQ(lines().size(), 5u);
                         EXPECT_EQ(upperCallCount("mission_list_add_blank"), 0);
                         EXPECT_EQ(results().real(var::pay_progress), 1);
                         // The old money's part ends at 442, and 442 + 143 is 585, the end of the
                         // full bar.
                         EXPECT_EQ(results().real(var::new_money_width), 143);
                         const Drawn* amount = textDrawn(drawn, u"$1500");
                         ASSERT_TRUE(amount);
                         // The amount stands 10 inside the bar's right end and 30 below its row at
                         // 385.
                         EXPECT_EQ(amount->x1, 575);
                         EXPECT_EQ(amount->y1, 415);
                         EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const Drawn& d) {
                             return d.kind == Kind::Rectangle && !d.outline && d.x1 == 442 && d.x2 == 585 &&
                                    d.y1 == 385 && d.alpha == 1;
                         }));
                     }});
    cases.push_back({"a replay records its ratings but pays nothing",
                     [](Self) {
                         controller()[var::results_to_record] = 1;
                         controller()[var::first_play] = 0;
                         results()[var::mission_seconds] = 125;
                         // The first case already wrote "2m5s" here, so it is wiped to show that
                         // the replay writes it again. The old badge is planted for the same
                         // reason: if the row were not cleared, GHOST would remain.
                         global(glb::mission_list_time)[2u] = u"";
                         global(glb::mission_list_badges)[2u] = u"GHOST";
                         drawResults();
                     },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         expectPaidOnce();
                         EXPECT_EQ(global(glb::mission_list_time)[2u].text(), u"2m5s");
                         EXPECT_TRUE(global(glb::mission_list_badges)[2u].text().empty())
                             << "the row's old badges are written anew, not joined to";
                         EXPECT_EQ(upperCallCount("mission_list_add_blank"), 0);
                         EXPECT_EQ(textDrawn(drawn, u"+1 UPGRADE POINT"), nullptr);
                         EXPECT_EQ(controller().integer(var::results_to_record), 0);
                     }});
    // The progress file takes at most 1000 entries: a first play on a full list made it 1001, which
    // the next start refused.
    cases.push_back({"a first play on a full list keeps its count",
                     [](Self) {
                         controller()[var::results_to_record] = 1;
                         controller()[var::first_play] = 1;
                         // The list is already full, so the count must stay at 1000 and no blank
                         // entry may be asked for, while the time still goes into entry 1000.
                         global(glb::mission_list_count) = 1000;
                         global(glb::mission_list_current) = 1000;
                         drawResults();
                     },
                     [](Self, const std::vector<Drawn>&, const DrawState&, const DrawState&) {
                         EXPECT_EQ(global(glb::mission_list_count).integer(), 1000);
                         EXPECT_EQ(global(glb::mission_list_time)[1000u].text(), u"2m5s");
                         EXPECT_EQ(upperCallCount("mission_list_add_blank"), 0);
                         // The points went from 2 to 3 in the first case and the replay added
                         // none, so this first play makes 4: a full list doesn't stop the reward.
                         EXPECT_EQ(global(glb::upgrade_points).integer(), 4);
                     }});
    ASSERT_TRUE(runDrawCases(cases, [](int frame) {
        if (frame == 1)
            installUpperStandIns();
    }));
}

} // namespace
} // namespace vtest
