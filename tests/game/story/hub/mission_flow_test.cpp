// The mission road's scripts called in the running hub as their callers would: leaving a level
// for the results or the room that follows, the results screen's lines, hint and button, and the
// list entries a damaged snapshot could point outside.
#include <filesystem>
#include <fstream>

#include "app/builtins.h"
#include "game/story/story.h"
#include "gml/resource_handles.h"
#include "gml/globals.h"
#include "tests/game/story/hub/hub_run.h"

namespace vtest {
namespace {

namespace fs = std::filesystem;
using game::global;
using game::Self;
using game::Value;
namespace builtin = gml::builtin;

constexpr int32_t kTryOutNext = rm::Hub;

// The room the script believes it runs in, for the length of a call.
template <class Call> void inRoom(int32_t room, Call&& call)
{
    const int32_t current = gml::BuiltinGlobals::room.to_int();
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
    call();
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(current));
}

bool unlocked(const char16_t* achievement)
{
    return gml::steam_get_achievement(Value::from_cstring(achievement)).to_real() != 0;
}

class MissionFlow : public HubRun
{
};

// Leaving a level: the opening level keeps its time and, like room 150 and a try-out, goes to the
// room that follows; every other level goes to the results room, the final one awarding
// "Complete" and the act-three one "Free" while the recording was published (1168 0). Always: the
// objectives flag and 1406 cleared, the normal view, sound 16 outside the hub, the manual save
// deleted.
TEST_F(MissionFlow, LeavingALevelGoesToTheResultsOrTheRoomThatFollows)
{
    struct Case
    {
        const char* what;
        int32_t room;
        int32_t tryOut;
        int32_t choice;
        int32_t next;
        const char16_t* award;
        int32_t introSeconds;
    };
    const Case cases[] = {
        {"opening level", rm::Intro, 0, 0, rm::ActOne1Brief, nullptr, 45},
        {"its second part", rm::IntroPart2, 0, 0, rm::ActOne1Brief, nullptr, 0},
        {"a try-out", rm::ActOne1, 1, 0, kTryOutNext, nullptr, 0},
        {"a mission", rm::ActOne1, 0, 0, rm::Results, nullptr, 0},
        {"the final mission", rm::ActThree2, 0, 0, rm::Results, u"Complete", 0},
        {"act three, erased", rm::ActThree1, 0, 1, rm::Results, nullptr, 0},
        {"act three, published", rm::ActThree1, 0, 0, rm::Results, u"Free", 0},
        {"the hub", rm::Hub, 0, 0, rm::Results, nullptr, 0},
    };
    ASSERT_TRUE(runHub(int(std::size(cases)) + 1, [&](int frame) {
        if (frame == 0) {
            global(glb::steam_available) = 1;
            global(glb::debug_allowed) = 1;
        }
        const int index = frame - 1;
        if (index < 0 || index >= int(std::size(cases)))
            return;
        const Case& c = cases[index];
        SCOPED_TRACE(c.what);
        // Read through the object: every instance holds the case's time.
        const Self results = make(obj::MissionResults, 0, 0);
        game::setEach(obj::MissionResults, var::mission_seconds, 44.6);
        global(glb::intro_seconds) = 0;
        global(glb::returned_from_trial) = c.tryOut;
        global(glb::act_three_choice) = c.choice;
        global(glb::main_objectives_complete) = 1;
        global(glb::global1406) = u"boot";
        game::setEach(obj::MenuController, var::next_room, c.tryOut ? game::room(kTryOutNext) : game::room(rm::ActOne1Brief));
        game::setEach(obj::MenuController, var::view_mode, 2);
        fs::create_directories("Savegames");
        std::ofstream("Savegames/Manual save.vmk") << "1\n";
        const int requests = timesLogged("room_goto_scaled " + std::to_string(c.next));
        const int sixteens = timesPlayed(snd::MissionStart);
        const bool completeBefore = unlocked(u"Complete"), freeBefore = unlocked(u"Free");
        inRoom(c.room, [&] { story::mission_complete_leave(results); });
        EXPECT_EQ(timesLogged("room_goto_scaled " + std::to_string(c.next)) - requests, 1);
        EXPECT_EQ(global(glb::intro_seconds).integer(), c.introSeconds);
        EXPECT_EQ(global(glb::main_objectives_complete).integer(), 0);
        EXPECT_TRUE(global(glb::global1406).text().empty());
        EXPECT_EQ(game::first(obj::MenuController).integer(var::view_mode), 0);
        EXPECT_EQ(gml::BuiltinGlobals::transition_kind.to_int(), 21);
        EXPECT_EQ(timesPlayed(snd::MissionStart) - sixteens, c.room == rm::Hub ? 0 : 1);
        EXPECT_FALSE(fs::exists("Savegames/Manual save.vmk"));
        EXPECT_EQ(unlocked(u"Complete") && !completeBefore, c.award && std::u16string(c.award) == u"Complete");
        EXPECT_EQ(unlocked(u"Free") && !freeBefore, c.award && std::u16string(c.award) == u"Free");
        gml::instance_destroy(results.instance(), nullptr);
        // The requests were the script's; the hub stays.
        goToRoom(rm::Hub);
    }));
}

// The results screen's lines in the results room while the mission is unrecorded: the rating line
// (y = 210) sets the rating, the others join as badges; elsewhere or once recorded, nothing is
// kept. The label stands at 143 + 218 + 20 in font 7. An entry outside the list is logged.
TEST_F(MissionFlow, TheResultsLinesRecordTheRatingAndTheBadges)
{
    ASSERT_TRUE(runHub(2, [&](int frame) {
        if (frame != 1)
            return;
        const Self results = make(obj::MissionResults, 0, 0);
        game::setEach(obj::MissionResults, var::results_text_left, 100);
        game::setEach(obj::MissionResults, var::results_text_indent, 50);
        game::setEach(obj::MissionResults, var::rating_line_y, 210);
        global(glb::mission_list_current) = 0;
        game::setEach(obj::MenuController, var::results_to_record, 1);
        const auto line = [&](double y, const char16_t* label) {
            game::entries().results_line_draw(results, Value::from_real(y), Value::from_cstring(label));
        };
        forgetDrawn();
        inRoom(rm::Results, [&] {
            line(210, u"A");
            line(250, u"SWIFT");
            line(270, u"THOUGHTFUL");
        });
        const Drawn& drawn = everythingDrawn().at(0);
        EXPECT_DOUBLE_EQ(drawn.x1, 170);
        EXPECT_DOUBLE_EQ(drawn.y1, 210);
        EXPECT_EQ(drawn.font, fnt::Font7);
        EXPECT_TRUE(global(glb::mission_list_rating)[0].text() == u"A");
        EXPECT_TRUE(global(glb::mission_list_badges)[0].text() == u"SWIFT, THOUGHTFUL");

        line(250, u"GHOST");
        game::setEach(obj::MenuController, var::results_to_record, 0);
        inRoom(rm::Results, [&] { line(250, u"GHOST"); });
        EXPECT_TRUE(global(glb::mission_list_badges)[0].text() == u"SWIFT, THOUGHTFUL");

        game::setEach(obj::MenuController, var::results_to_record, 1);
        global(glb::mission_list_current) = 1001;
        inRoom(rm::Results, [&] { line(250, u"GHOST"); });
        EXPECT_EQ(timesLogged("results_line_draw: mission list entry 1001 is outside 0..1000; nothing is written"), 1);
        EXPECT_EQ(global(glb::mission_list_badges).length(), 1u);
        global(glb::mission_list_count) = -1;
        story::mission_list_add_blank();
        EXPECT_EQ(timesLogged("mission_list_add_blank: mission list entry -1 is outside 0..1000; nothing is written"), 1);
    }));
}

// The hover band strictly inside shows the hint for one step, anchored to the caller; the button
// with an empty label draws nothing, rounds its box and, released on, goes to the room that
// follows the results (the editor's own return for the editor, the hub when none is named).
TEST_F(MissionFlow, TheResultsHintAndContinueButton)
{
    constexpr int kClicked = 2, kReleased = kClicked + 3;
    Self results;
    ASSERT_TRUE(runHub(kReleased + 1, [&](int frame) {
        if (frame == 1) {
            results = make(obj::MissionResults, 0, 0);
            game::setEach(obj::MissionResults, var::hover_band_left, 100);
            game::setEach(obj::MissionResults, var::hover_band_right, 400);
            putMouse(200, 150);
            game::entries().results_row_hover(results, Value::from_int(150), Value::from_int(170), Value::from_cstring(u"why"));
            EXPECT_TRUE(game::first(obj::MessageBox).text(var::message_text).empty());
            game::entries().results_row_hover(results, Value::from_int(140), Value::from_int(170), Value::from_cstring(u"why"));
            const Self box = game::first(obj::MessageBox);
            EXPECT_TRUE(box.text(var::message_text) == u"why");
            EXPECT_EQ(box.integer(var::message_style), 1);
            EXPECT_EQ(box.alarm(0).integer(), 1);
            EXPECT_EQ(box[var::message_anchor].integer(), results.id());

            forgetDrawn();
            game::entries().results_continue_button(results, Value::from_real(10.4), Value::from_real(90.6),
                                                    Value::from_real(20.5), Value::from_real(60.2), Value::from_cstring(u""));
            EXPECT_TRUE(everythingDrawn().empty());
            game::entries().results_continue_button(results, Value::from_real(10.4), Value::from_real(90.6),
                                                    Value::from_real(20.5), Value::from_real(60.2),
                                                    Value::from_cstring(u"Continue"));
            EXPECT_EQ(results.real(var::box_left), 10);
            EXPECT_EQ(results.real(var::box_right), 91);
            EXPECT_EQ(results.real(var::box_top), 21);
            EXPECT_EQ(results.real(var::box_bottom), 60);
        }
        if (frame == kClicked) {
            mouseAt(50, 40);
            click();
        }
        if (frame == kReleased) {
            putMouse(50, 40);
            // A page that names no room (as a trial's skip once left, kept by its autosaves) leads
            // to the hub.
            const std::string toHub = "room_goto_scaled " + std::to_string(rm::Hub);
            const int before = timesLogged(toHub);
            for (const Value& next : {game::room(rm::Editor), game::room(rm::ActOne1Debrief), Value::none()}) {
                game::setEach(obj::MenuController, var::next_room, next);
                game::entries().results_continue_button(results, Value::from_int(10), Value::from_int(90),
                                                        Value::from_int(20), Value::from_int(60),
                                                        Value::from_cstring(u"Continue"));
            }
            EXPECT_EQ(timesLogged("editor_return_from_play"), 1);
            EXPECT_EQ(timesLogged("room_goto_scaled " + std::to_string(rm::ActOne1Debrief)), 1);
            EXPECT_EQ(timesLogged(toHub), before + 1);
            EXPECT_EQ(timesLogged("results: Continue names no room to go on to; back to the hub"), 1);
            goToRoom(rm::Hub);
        }
    }));
}

} // namespace
} // namespace vtest
