// Pausing and resuming in room F1, and the e-mail page of a hacked laptop that the paused
// MenuController draws in place of its pages. The rows above the front end (settings, laptop)
// are recorders.
#include "app/objects/instance_builtins.h"
#include "engine/framework/input_injection.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "gml/resource_handles.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/game/frontend/run/upper_stand_ins.h"

#include <algorithm>

namespace vtest {
namespace {

using game::count;
using game::first;
using game::global;
using game::Self;
using game::Value;
namespace BuiltinGlobals = gml::BuiltinGlobals;
using Kind = Drawn::Kind;

constexpr uint32_t kLeftButton = 11;
constexpr uint32_t kEngineKeySpace = 79;
constexpr uint32_t kEngineKeyEscape = 63;
// The results and the controller carry these under the same names. The order matters: the test
// fills them with index + 2, so violence is 2, punch_limit 3 and so on up to 7.
constexpr int32_t kCounters[] = {var::violence,      var::punch_limit,     var::noise_count,
                                 var::witness_count, var::mission_seconds, var::police_response_time};

// Takes no arguments so that it can also be handed to asIfInRoom as the action to run.
void pause()
{
    frontend::game_pause(controller(), controller());
}

class PauseRun : public FrontendRun
{
};

TEST_F(PauseRun, PausingKeepsTheControllerAloneWithTheCountersAndResumingBringsAllBack)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        // Everything happens within this single callback, so pausing and resuming must take effect
        // at once, without a frame in between.
        if (frame != 2)
            return;
        installUpperStandIns();
        // Two of them, so that a count of 0 after pausing shows that all are removed and not just
        // the first.
        make(obj::SaveManager, 0, 0);
        make(obj::SaveManager, 0, 0);
        const Self results = first(obj::MissionResults);
        // Inside the lambda a failed assertion leaves only the callback, not the test, but it
        // still keeps the lines below from using a missing instance.
        ASSERT_TRUE(results);
        for (size_t i = 0; i < std::size(kCounters); ++i)
            results[kCounters[i]] = int32_t(i + 2);
        if (count(obj::MusicController) == 0)
            make(obj::MusicController, 0, 0);
        first(obj::MusicController)[var::music_track] = game::sound(snd::TrackShop);
        pause();
        EXPECT_EQ(count(obj::SaveManager), 0);
        EXPECT_EQ(controller().real(var::menu_open), 1);
        EXPECT_EQ(controller().text(var::save_label), u"Save (this mission only)");
        for (size_t i = 0; i < std::size(kCounters); ++i)
            EXPECT_EQ(controller().real(kCounters[i]), double(i + 2)) << kCounters[i];
        // The controller keeps its own copy of the track, readable while the MusicController is
        // out of reach.
        EXPECT_TRUE(game::equal(controller()[var::music_track].value(), game::sound(snd::TrackShop)));
        EXPECT_EQ(count(obj::Player), 0);
        EXPECT_EQ(count(obj::MessageBox), 0);
        EXPECT_EQ(count(obj::MusicController), 0);
        EXPECT_EQ(count(obj::MenuController), 1);

        frontend::game_resume(controller());
        // The whole list is compared: pausing calls nothing above the front end, and resuming
        // saves the settings exactly once.
        EXPECT_EQ(upperCalls(), std::vector<std::string>{"settings_save"});
        EXPECT_EQ(controller().real(var::menu_open), 0);
        EXPECT_EQ(count(obj::Player), 1);
        EXPECT_EQ(count(obj::MessageBox), 1);
        EXPECT_EQ(count(obj::MusicController), 1);
        // Unlike the Player, the message box and the music, the save managers do not return.
        EXPECT_EQ(count(obj::SaveManager), 0);

        // Without results the kills read -1 and the other copies stay; an invisible Player
        // labels the save "Save", except in room 88.
        gml::instance_destroy(results.instance(), nullptr);
        first(obj::Player)[gml::builtin::visible] = 0;
        pause();
        EXPECT_EQ(controller().real(var::violence), -1);
        // Still the 3 copied at the first pause, as punch_limit has index 1 and 1 + 2 = 3.
        EXPECT_EQ(controller().real(var::punch_limit), 3);
        EXPECT_EQ(controller().text(var::save_label), u"Save");
        frontend::game_resume(controller());
        asIfInRoom(rm::Intro, pause);
        EXPECT_EQ(controller().text(var::save_label), u"Save (this mission only)");
        frontend::game_resume(controller());
        first(obj::Player)[gml::builtin::visible] = 1;

        // A MusicController gone while paused comes back where the Player stands, its layer flag
        // cleared.
        first(obj::MusicController)[var::dedazirav_layer_on] = 1;
        game::with(obj::MusicController, [](Self music) { gml::instance_destroy(music.instance(), nullptr); });
        pause();
        frontend::game_resume(controller());
        // An assertion, because the reads below need an instance to read from.
        ASSERT_EQ(count(obj::MusicController), 1);
        EXPECT_EQ(first(obj::MusicController).real(gml::builtin::x), first(obj::Player).real(gml::builtin::x));
        EXPECT_EQ(first(obj::MusicController).real(gml::builtin::y), first(obj::Player).real(gml::builtin::y));
        EXPECT_EQ(first(obj::MusicController).real(var::dedazirav_layer_on), 0);

        // Without a Player it stands at (0, 0).
        game::with(obj::MusicController, [](Self music) { gml::instance_destroy(music.instance(), nullptr); });
        game::with(obj::Player, [](Self player) { gml::instance_destroy(player.instance(), nullptr); });
        // No pause comes before this one: resuming by itself creates the missing MusicController.
        frontend::game_resume(controller());
        ASSERT_EQ(count(obj::MusicController), 1);
        EXPECT_EQ(first(obj::MusicController).real(gml::builtin::x), 0);
        EXPECT_EQ(first(obj::MusicController).real(gml::builtin::y), 0);
    }));
}

// What the paused controller drew of the e-mail page in the frame just run.
bool drewEmailPage()
{
    // Reads the record as it stands, so it has to be called before forgetDrawn. Without the page's
    // box it returns false and reports nothing; once the box is found, each wrong detail is a
    // failure.
    const std::vector<Drawn>& drawn = everythingDrawn();
    const auto box = std::find_if(drawn.begin(), drawn.end(), [](const Drawn& d) {
        return d.kind == Kind::Rectangle && d.x1 == 82 && d.y1 == 60 && d.x2 == 834 && d.y2 == 550;
    });
    if (box == drawn.end())
        return false;
    EXPECT_EQ(box->color, 0);
    EXPECT_EQ(box->alpha, 0.5);
    EXPECT_FALSE(box->outline);
    // The search starts at the box, so text drawn earlier in the frame is not mistaken for the
    // mail.
    const auto text = std::find_if(box, drawn.end(), [](const Drawn& d) { return d.kind == Kind::Text; });
    EXPECT_NE(text, drawn.end());
    // EXPECT_NE does not stop the function, and the end iterator must not be dereferenced.
    if (text != drawn.end()) {
        EXPECT_EQ(text->text, u"Test mail");
        EXPECT_EQ(text->x1, 94);
        EXPECT_EQ(text->y1, 72);
        // The box is 834 - 82 = 752 wide; 12 of padding on each side leaves 728.
        EXPECT_EQ(text->wrapWidth, 728);
        EXPECT_EQ(text->color, 0xFFFFFF);
        EXPECT_EQ(text->alpha, 1);
        EXPECT_EQ(text->halign, 0);
    }
    // The button is centred in the box: (267 + 649) / 2 = (82 + 834) / 2 = 458. With its middle
    // height of 490 this is the point the closings use to hit it.
    const bool button = std::any_of(box, drawn.end(), [](const Drawn& d) {
        return d.kind == Kind::Rectangle && d.x1 == 267 && d.y1 == 460 && d.x2 == 649 && d.y2 == 520;
    });
    EXPECT_TRUE(button);
    const bool label = std::any_of(box, drawn.end(),
                                   [](const Drawn& d) { return d.kind == Kind::Text && d.text == u"Copy and close"; });
    EXPECT_TRUE(label);
    return true;
}

// Four closings in turn, each after the laptop's pause: the button under a left release (the
// click sound), a left release elsewhere (no sound), Space and Escape released. Each empties the
// text, resumes the game and completes the laptop objective once.
TEST_F(PauseRun, TheEmailPageClosesByItsButtonALeftReleaseSpaceOrEscape)
{
    struct Closing
    {
        const char* name;
        double mouseX, mouseY;
        uint32_t key; // 0: the left button
        bool clickSound;
    };
    // Space and Escape are tried with the mouse resting on the button, so the absence of a click
    // sound shows that the key closed the page.
    const Closing closings[] = {{"the button", 458, 490, 0, true},
                                {"a left release elsewhere", 100, 100, 0, false},
                                {"Space", 458, 490, kEngineKeySpace, false},
                                {"Escape", 458, 490, kEngineKeyEscape, false}};
    // Within a closing, step 0 pauses, 2 presses, 4 releases and 11 checks, which leaves several
    // frames for the page to close.
    constexpr int kFramesPerClosing = 12;
    size_t current = 0;
    // Frame numbers, with -1 for not yet; both are reset after each closing.
    int opened = -1, closedAt = -1;
    bool pageSeen = false;
    std::vector<int> closedFrames;
    recordAllDraws(true);
    ASSERT_TRUE(run(2 + kFramesPerClosing * int(std::size(closings)), [&](int frame) {
        if (frame == 1) {
            installUpperStandIns();
            Vudad::PFramework::injectMouseMove(100, 100);
        }
        // Once the last closing is done, current is past the end of the array and must not index
        // it.
        if (current >= std::size(closings)) {
            forgetDrawn();
            return;
        }
        const Closing& c = closings[current];
        SCOPED_TRACE(c.name);
        // Closing n starts at frame 2 + 12n: frame 16 with current 1 gives 16 - 2 - 12 = 2, the
        // press. Frame 1 gives -1, which matches no step.
        const int step = frame - 2 - int(current) * kFramesPerClosing;
        // Looks at what the previous frame drew, hence before the record is emptied below. After
        // the first sighting the page is not examined again for this closing.
        if (opened >= 0 && !pageSeen)
            pageSeen = drewEmailPage();
        forgetDrawn();
        putMouse(c.mouseX, c.mouseY);
        if (step == 0) {
            sounds.clear();
            // The text is set before pausing, so the paused controller has a mail to show from the
            // start.
            controller()[var::laptop_email] = u"Test mail";
            pause();
            opened = frame;
        }
        // A key of 0 selects the mouse. The cast gives both arms of the conditional the type void.
        if (step == 2)
            c.key ? press(c.key, true) : (void)Vudad::PFramework::injectMouseButton(kLeftButton, true);
        if (step == 4)
            c.key ? press(c.key, false) : (void)Vudad::PFramework::injectMouseButton(kLeftButton, false);
        // Keeps the first frame in which the text is found empty. If the page never closes,
        // closedAt stays -1 and the comparison below fails.
        if (opened >= 0 && closedAt < 0 && controller().text(var::laptop_email) == u"")
            closedAt = frame;
        if (step == kFramesPerClosing - 1) {
            EXPECT_TRUE(pageSeen);
            // The release comes four frames after opening. A page that closed on the press at step
            // 2 would be noticed at step 3 and fail here.
            EXPECT_GE(closedAt, opened + 4);
            EXPECT_EQ(controller().real(var::menu_open), 0);
            EXPECT_EQ(count(obj::Player), 1);
            // The recorder is installed once and never cleared between closings, so the count
            // grows by one with each.
            EXPECT_EQ(upperCallCount("laptop_objective_complete"), int(current) + 1);
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(snd::MenuClick)),
                      c.clickSound ? 1 : 0);
            // Advancing on the last step makes the next frame step 0 of the next closing: frame 13
            // is step 11 of the first, frame 14 step 0 of the second.
            ++current;
            opened = closedAt = -1;
            pageSeen = false;
        }
    }));
    recordAllDraws(false);
    // The checks sit inside the callback, so this proves that all four closings reached them.
    EXPECT_EQ(current, std::size(closings));
}

} // namespace
} // namespace vtest
