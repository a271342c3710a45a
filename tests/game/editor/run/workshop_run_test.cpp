// The editor's Workshop buttons and publish screens and the menu's level browser in the program
// over the editor area's test data, with the Steam stand-in and the Workshop service the program
// starts; one run per test. Clicks: the cursor is put in the window's corner (over nothing), the
// button tapped by injection (pressed in the second frame after), and the widget drawn by the
// test each frame with mouse_x and mouse_y set on it, so exactly one frame acts on the click.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/drawing/drawing_builtins.h"
#include "app/steam/steam_workshop.h"
#include "app/text/text_builtins.h"
#include "engine/framework/input_injection.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "game/editor/editor_scripts.h"
#include "gml/globals.h"
#include "tests/game/player/player_run.h"
#include "tests/game/editor/run/workshop_store.h"
#include "tests/support/file_contents.h"

namespace {

namespace fs = std::filesystem;
using game::Self;
using vtest::globalText;
using vtest::standInCalls;
using vtest::PlayerRun;

constexpr uint32_t kLeftButtonValue = 11;
constexpr uint32_t kDeleteKey = 46;
constexpr uint64_t kLocalUser = vtest::kStandInUser;
constexpr uint64_t kOtherUser = vtest::kStandInOtherUser;

struct Drawn
{
    shell::DrawCall::Kind kind;
    double x1, y1, x2, y2;
    bool outline;
    double alpha;
    std::u16string text;
};
std::vector<Drawn> g_drawn;
double g_alpha = 1;

void recordDraw(const shell::DrawCall& call)
{
    if (call.kind == shell::DrawCall::Kind::Alpha)
        g_alpha = call.value;
    if (call.kind == shell::DrawCall::Kind::Rectangle || call.kind == shell::DrawCall::Kind::Text)
        g_drawn.push_back({call.kind, call.x1, call.y1, call.x2, call.y2, call.outline, g_alpha, std::u16string(call.text)});
}

bool drewText(const std::u16string& text)
{
    return std::any_of(g_drawn.begin(), g_drawn.end(), [&](const Drawn& d) { return d.text == text; });
}

const Drawn* textDrawn(const std::u16string& text)
{
    const auto found = std::find_if(g_drawn.begin(), g_drawn.end(), [&](const Drawn& d) { return d.text == text; });
    return found == g_drawn.end() ? nullptr : &*found;
}

bool drewRect(double left, double top, double right, double bottom, bool outline, double alpha)
{
    return std::any_of(g_drawn.begin(), g_drawn.end(), [&](const Drawn& d) {
        return d.kind == shell::DrawCall::Kind::Rectangle && d.x1 == left && d.y1 == top && d.x2 == right &&
               d.y2 == bottom && d.outline == outline && d.alpha == alpha;
    });
}

struct WorkshopRun : PlayerRun
{
    static Self editor() { return game::first(obj::LevelEditor); }
    static void pointAt(double x, double y)
    {
        gml::BuiltinGlobals::mouse_x.assign_real(x);
        gml::BuiltinGlobals::mouse_y.assign_real(y);
    }
    // Frame 1 puts the cursor over nothing; a tap of the button after each of the frames given
    // (seen pressed two frames later, for that frame only).
    static void clickAt(int frame, std::initializer_list<int> taps)
    {
        if (frame == 1)
            Vudad::PFramework::injectMouseMove(1, 1);
        if (std::find(taps.begin(), taps.end(), frame) == taps.end())
            return;
        Vudad::PFramework::injectMouseButton(kLeftButtonValue, true);
        Vudad::PFramework::injectMouseButton(kLeftButtonValue, false);
    }
    static void draw(Self self)
    {
        g_drawn.clear();
        runEvent(self, EventType::Draw, 0);
    }
    // The test's draw with the pointer at (x, y); the pointer is put back over nothing, since it
    // stays where it is set until the cursor moves.
    static void drawPointingAt(Self self, double x, double y)
    {
        pointAt(x, y);
        draw(self);
        pointAt(-1, -1);
    }
    int played(int32_t sound) const
    {
        return int(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(sound)));
    }
};

// Where the Workshop button lies: below the Play button, from the name box's left.
struct ButtonBox
{
    double left, top, right, bottom;
};
ButtonBox workshopButtonBox(Self self, const char16_t* label)
{
    const double top = self.real(var::name_box_top) + 30 + 20 + gml::string_height(u"Play (Enter)") + 20 + 20;
    const double left = self.real(var::name_box_left);
    return {left, top, left + std::max(251.0, gml::string_width(label) + 40), top + gml::string_height(label) + 20};
}

// A changed local level with a valid name: the button below Save and Play; its click writes the
// temporary level and asks for a publish; the next draw hands it to the service and shows the wait
// screen; the service's result makes the level the new item 1001 and opens its page.
TEST_F(WorkshopRun, APublishGoesFromTheButtonThroughTheWaitScreenToTheNewItem)
{
    shell::installDrawObserver(recordDraw);
    ASSERT_TRUE(run(14, [&](int frame) {
        clickAt(frame, {3});
        const Self self = editor();
        const ButtonBox box = workshopButtonBox(self, u"Publish to Workshop");
        if (frame == 2) {
            game::global(glb::steam_available) = 1;
            self[var::level_name] = u"lab";
            self[var::level_changed] = 1;
            draw(self);
            EXPECT_TRUE(drewRect(box.left, box.top, box.right, box.bottom, false, 0.2));
            EXPECT_TRUE(drewRect(box.left, box.top, box.right, box.bottom, true, 1));
            const double w = gml::string_width(u"Publish to Workshop");
            const Drawn* label = textDrawn(u"Publish to Workshop");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->x1, box.left + std::floor((box.right - box.left - w) / 2 + 0.5));
            EXPECT_EQ(label->y1, box.top + 10);
        } else if (frame == 5) {
            drawPointingAt(self, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
            EXPECT_EQ(played(snd::MenuClick), 1);
            EXPECT_EQ(self.integer(var::level_changed), 0);
            EXPECT_EQ(game::global(glb::workshop_publish_busy).integer(), 1);
            EXPECT_EQ(game::global(glb::workshop_publish_result).integer(), 1);
            EXPECT_EQ(vtest::readFileContents("Levels/workshop_temp.lvl"), "1\r\n");
            g_drawn.clear();
        } else if (frame == 6) {
            // The frame's draw ran the publish step, then the wait screen: the room darkened, the
            // text in view 0's middle.
            EXPECT_FALSE(fs::exists("Levels/workshop_temp.lvl"));
            EXPECT_EQ(game::global(glb::workshop_publish_result).integer(), 1);
            EXPECT_TRUE(drewText(u"Please Wait..."));
            EXPECT_TRUE(drewRect(0, 0, gml::BuiltinGlobals::room_width.to_real(),
                                 gml::BuiltinGlobals::room_height.to_real(), false, 0.5));
        } else if (frame == 14) {
            EXPECT_EQ(globalText(glb::workshop_item_id), "1001");
            EXPECT_EQ(game::global(glb::workshop_publish_busy).integer(), 0);
            EXPECT_EQ(played(snd::MenuClick), 1);
        }
        g_drawn.clear();
    }));
    shell::installDrawObserver(nullptr);
    EXPECT_EQ(vtest::readFileContents("Steam/workshop/1001/lab.lvl"), "1\r\n");
    EXPECT_TRUE(fs::exists("Steam/workshop/1001/lab.lvl.png"));
    EXPECT_EQ(standInCalls("ActivateGameOverlayToWebPage"),
              std::vector<std::string>{
                  "ActivateGameOverlayToWebPage https://steamcommunity.com/sharedfiles/filedetails/?id=1001"});
}

// Which Workshop button the editor shows: an own item "Publish Update" only after a change, another's
// "Rate on Workshop" always (each click opens its page, nothing else), a local level "Publish to
// Workshop" only after a change (also for a 58 that names no item: a local level, as its files
// are). Without Steam none.
TEST_F(WorkshopRun, TheButtonFollowsTheItemAndTheRateButtonOnlyOpensThePage)
{
    vtest::seedWorkshopItem(1001, kLocalUser, "Mine", "1\r\n", false);
    vtest::seedWorkshopItem(1002, kOtherUser, "Theirs", "1\r\n", true);
    shell::installDrawObserver(recordDraw);
    ASSERT_TRUE(run(14, [&](int frame) {
        clickAt(frame, {6, 9});
        const Self self = editor();
        if (frame == 4) {
            struct Case
            {
                int steam;
                const char16_t* item;
                int changed;
                const char16_t* shown;
            };
            const Case cases[] = {
                {1, u"1001", 1, u"Publish Update"}, {1, u"1001", 0, nullptr},
                {1, u"1002", 0, u"Rate on Workshop"}, {1, u"0", 1, u"Publish to Workshop"},
                {1, u"0", 0, nullptr}, {0, u"1002", 1, nullptr},
                // Text that names no item is a local level here as for its files.
                {1, u"1002abc", 1, u"Publish to Workshop"}, {1, u"", 0, nullptr},
            };
            for (const Case& c : cases) {
                game::global(glb::steam_available) = c.steam;
                game::global(glb::workshop_item_id) = c.item;
                self[var::level_changed] = c.changed;
                draw(self);
                for (const char16_t* label : {u"Publish Update", u"Rate on Workshop", u"Publish to Workshop"})
                    EXPECT_EQ(drewText(label), c.shown && std::u16string(c.shown) == label)
                        << std::string(label, label + 5) << " " << c.steam << c.changed;
            }
            game::global(glb::steam_available) = 1;
            game::global(glb::workshop_item_id) = u"1002";
            self[var::level_changed] = 0;
        }
        if (frame > 4) {
            const ButtonBox box = workshopButtonBox(self, u"Rate on Workshop");
            drawPointingAt(self, box.left + 20, box.top + 5);
        }
        if (frame == 14) {
            EXPECT_EQ(game::global(glb::workshop_publish_busy).integer(), 0);
            EXPECT_EQ(self.integer(var::level_changed), 0);
        }
    }));
    shell::installDrawObserver(nullptr);
    EXPECT_EQ(standInCalls("ActivateGameOverlayToWebPage"),
              std::vector<std::string>(2, "ActivateGameOverlayToWebPage "
                                          "https://steamcommunity.com/sharedfiles/filedetails/?id=1002"));
    EXPECT_EQ(played(snd::MenuClick), 2);
}

// An invalid name only plays the sound. A publish whose remote write fails shows the failure
// screen, which a click ends (57 0, nothing changed to publish); 58 stays the local "0". A publish
// that the platform refuses when its result comes shows the same screen until a click, rather
// than returning without a word. The frames' own draws take the clicks here (the pointer stays
// where the test puts it).
TEST_F(WorkshopRun, AFailedPublishShowsTheFailureScreenUntilAClick)
{
    shell::installDrawObserver(recordDraw);
    int failureFrames = 0;
    int refusedFrames = 0;
    ASSERT_TRUE(run(34, [&](int frame) {
        clickAt(frame, {3, 7, 13, 18, 28});
        const Self self = editor();
        if (frame == 2) {
            game::global(glb::steam_available) = 1;
            self[var::level_name] = u"Untitled";
            self[var::level_changed] = 1;
        } else if (frame == 7) {
            // The invalid name played the sound and asked for nothing; now a valid one.
            EXPECT_EQ(played(snd::MenuClick), 1);
            EXPECT_EQ(game::global(glb::workshop_publish_busy).integer(), 0);
            EXPECT_FALSE(fs::exists("Levels/workshop_temp.lvl"));
            self[var::level_name] = u"lab";
            Vudad::Platform::steamStandInInjectFailure("FileWrite");
        } else if (frame == 18) {
            EXPECT_EQ(game::global(glb::workshop_publish_busy).integer(), 0);
            EXPECT_EQ(game::global(glb::workshop_publish_result).integer(), 0);
            EXPECT_EQ(globalText(glb::workshop_item_id), "0");
            EXPECT_EQ(self.integer(var::level_changed), 0);
            // Again, the call made this time and its result refused.
            self[var::level_changed] = 1;
            Vudad::Platform::steamStandInInjectIoFailure("PublishWorkshopFile");
        } else if (frame == 28) {
            EXPECT_EQ(standInCalls("PublishWorkshopFile").size(), 1u);
            EXPECT_EQ(game::global(glb::workshop_publish_busy).integer(), 1);
            EXPECT_EQ(game::global(glb::workshop_publish_result).integer(), 0);
        } else if (frame == 34) {
            EXPECT_EQ(game::global(glb::workshop_publish_busy).integer(), 0);
            EXPECT_EQ(globalText(glb::workshop_item_id), "0");
            EXPECT_EQ(self.integer(var::level_changed), 0);
        }
        if (drewText(u"Failed to submit to workshop"))
            ++(frame < 18 ? failureFrames : refusedFrames);
        g_drawn.clear();
        if (frame >= 2) {
            const ButtonBox box = workshopButtonBox(self, u"Publish to Workshop");
            pointAt(box.left + 20, box.top + 5);
        }
    }));
    shell::installDrawObserver(nullptr);
    // From the publish step to the click.
    EXPECT_GE(failureFrames, 3);
    EXPECT_GE(refusedFrames, 2);
    EXPECT_EQ(played(snd::MenuClick), 3);
    EXPECT_FALSE(fs::exists("Levels/workshop_temp.lvl"));
}

} // namespace
