// The pause page's help panel in room F1 and as in the hub and the editor, drawn by the first
// MenuController with the view centred at (512, 300): the columns built from the key bindings,
// the layout, the description and statistics, and the hub's extras found under the work folder.
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/game/frontend/run/menu_steps.h"

#include <algorithm>
#include <filesystem>

namespace vtest {
namespace {

namespace fs = std::filesystem;
using game::global;
using game::Self;
using Kind = Drawn::Kind;

constexpr char16_t kMission[] = u"Get the plans out of the safe.";

// The help page drawn now as in that room, the mouse at (x, y).
std::vector<Drawn> helpPage(int32_t room, double x = 0, double y = 0)
{
    recordAllDraws(true);
    forgetDrawn();
    asIfInRoom(room, [&] {
        putMouse(x, y);
        controller()[var::view_centre_x] = 512;
        controller()[var::view_centre_y] = 300;
        frontend::PauseHelpPage(controller());
    });
    std::vector<Drawn> drawn = everythingDrawn();
    forgetDrawn();
    return drawn;
}

std::vector<std::u16string> lines(const std::u16string& text)
{
    std::vector<std::u16string> split(1);
    for (char16_t c : text) {
        if (c == u'#')
            split.emplace_back();
        else
            split.back() += c;
    }
    return split;
}

const Drawn* textStarting(const std::vector<Drawn>& drawn, const std::u16string& start)
{
    const auto found = std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) {
        return d.kind == Kind::Text && d.text.substr(0, start.size()) == start;
    });
    return found == drawn.end() ? nullptr : &*found;
}

std::vector<Drawn> boxes(const std::vector<Drawn>& drawn)
{
    std::vector<Drawn> found;
    std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(found),
                 [](const Drawn& d) { return d.kind == Kind::Rectangle; });
    return found;
}

void missionText()
{
    global(glb::mission_list_objective)[2] = kMission;
    global(glb::mission_list_current) = 2;
}

class PauseHelpPageRun : public FrontendRun
{
};

TEST_F(PauseHelpPageRun, TheColumnsReadTheBindingsLineByLine)
{
    ASSERT_TRUE(run(1, [&](int) {
        frontend::keys_set_defaults();
        const std::vector<Drawn> drawn = helpPage(rm::Editor);
        const Drawn* labels = textStarting(drawn, u"BASIC CONTROLS");
        const Drawn* keys = textStarting(drawn, u"#A and D");
        ASSERT_TRUE(labels && keys);
        const std::vector<std::pair<std::u16string, std::u16string>> expected = {
            {u"BASIC CONTROLS", u""},
            {u"Move left and right:", u"A and D"},
            {u"Climb up and down:", u"W and S"},
            {u"Aim jump:", u"hold left mouse button"},
            {u"Jump:", u"release left mouse button"},
            {u"Use:", u"W or S"},
            {u"", u""},
            {u"TOOLS", u""},
            {u"Dedazirav mode:", u"mouse wheel (or Left Alt)"},
            {u"Draw gun:", u"hold right mouse (or Left Shift)"},
            {u"Fire:", u"left mouse button"},
            {u"", u""},
            {u"OTHER", u""},
            {u"Move your view:", u"cursor keys"},
            {u"Engage Zozezazedez (if owned):", u"left click mid-air"},
        };
        const std::vector<std::u16string> left = lines(labels->text), right = lines(keys->text);
        ASSERT_GE(left.size(), expected.size());
        ASSERT_GE(right.size(), expected.size());
        for (size_t n = 0; n < expected.size(); ++n) {
            EXPECT_EQ(left[n], expected[n].first) << n;
            EXPECT_EQ(right[n], expected[n].second) << n;
        }
        EXPECT_EQ(controller().text(var::view_keys_text), u"cursor keys");

        // One pan key rebound: the view keys read "customised"; the keys follow the bindings.
        global(glb::key_pan_up) = 'I';
        global(glb::key_left) = 'J';
        const std::vector<Drawn> rebound = helpPage(rm::Editor);
        const Drawn* reboundKeys = textStarting(rebound, u"#J and D");
        ASSERT_TRUE(reboundKeys);
        EXPECT_EQ(lines(reboundKeys->text)[13], u"customised");
    }));
}

// The view centred at (512, 300): the page 82..834 x 60..555, the panel 82..606; labels and keys
// 12 px inside it, white and grey; the description box only with a text.
TEST_F(PauseHelpPageRun, ThePanelLiesLeftOfTheButtonsWithTheDescriptionAndControlsBoxes)
{
    ASSERT_TRUE(run(1, [&](int) {
        frontend::keys_set_defaults();
        missionText();
        controller()[var::violence] = -1;
        const std::vector<Drawn> drawn = helpPage(rm::FrontendF1);
        const Self menu = controller();
        EXPECT_EQ(menu.real(var::box_left), 82);
        EXPECT_EQ(menu.real(var::box_right), 834);
        EXPECT_EQ(menu.real(var::box_top), 60);
        EXPECT_EQ(menu.real(var::box_bottom), 555);
        EXPECT_EQ(menu.real(var::help_panel_left), 82);
        EXPECT_EQ(menu.real(var::help_panel_right), 606);
        const std::vector<Drawn> rows = boxes(drawn);
        ASSERT_EQ(rows.size(), 2u);
        const double description[] = {82, 60, 606, 240}, controls[] = {82, 252, 606, 555};
        for (auto [box, edges] : {std::pair{rows[0], description}, {rows[1], controls}}) {
            EXPECT_EQ(box.x1, edges[0]);
            EXPECT_EQ(box.y1, edges[1]);
            EXPECT_EQ(box.x2, edges[2]);
            EXPECT_EQ(box.y2, edges[3]);
            EXPECT_EQ(box.color, 0);
            EXPECT_EQ(box.alpha, 0.5);
        }
        const Drawn* text = textStarting(drawn, kMission);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->x1, 94);
        EXPECT_EQ(text->y1, 52);
        EXPECT_EQ(text->wrapWidth, 500);
        const Drawn* labels = textStarting(drawn, u"BASIC CONTROLS");
        ASSERT_TRUE(labels);
        EXPECT_EQ(labels->x1, 94);
        EXPECT_EQ(labels->y1, 264);
        EXPECT_EQ(labels->color, 0xFFFFFF);
        EXPECT_EQ(labels->halign, 0);
        const Drawn* keys = textStarting(drawn, u"#A and D");
        ASSERT_TRUE(keys);
        EXPECT_EQ(keys->x1, 594);
        EXPECT_EQ(keys->y1, 264);
        EXPECT_EQ(keys->color, 0x808080);
        EXPECT_EQ(keys->halign, 2);
        EXPECT_EQ(keys->wrapWidth, 500);
        EXPECT_FALSE(textStarting(drawn, u"Kills: "));
    }));
}

TEST_F(PauseHelpPageRun, TheStatisticsShowWithCountersAndADescriptionOnly)
{
    ASSERT_TRUE(run(1, [&](int) {
        missionText();
        const Self menu = controller();
        for (auto [variable, value] : {std::pair{var::violence, 3}, {var::punch_limit, 10}, {var::noise_count, 2},
                                       {var::witness_count, 1}, {var::mission_seconds, 40}, {var::police_response_time, 25}})
            menu[variable] = value;
        std::vector<Drawn> drawn = helpPage(rm::FrontendF1);
        const Drawn* left = textStarting(drawn, u"Kills: ");
        const Drawn* right = textStarting(drawn, u"Witnesses: ");
        ASSERT_TRUE(left && right);
        EXPECT_EQ(left->text, u"Kills: 0.3#Noise: 2");
        EXPECT_EQ(right->text, u"Witnesses: 1#Time/Par: 40s / 25s");
        EXPECT_EQ(left->x1, 94);
        EXPECT_EQ(left->y1, 196);
        EXPECT_EQ(left->halign, 0);
        EXPECT_EQ(right->x1, 594);
        EXPECT_EQ(right->y1, 196);
        EXPECT_EQ(right->halign, 2);
        EXPECT_EQ(left->color, 0x808080);

        // The editor: no description, so neither box nor statistics whatever the counters hold.
        drawn = helpPage(rm::Editor);
        EXPECT_FALSE(textStarting(drawn, u"Kills: "));
        EXPECT_EQ(boxes(drawn).size(), 1u);

        // No results screen: no statistics, the description still drawn.
        menu[var::violence] = -1;
        drawn = helpPage(rm::FrontendF1);
        EXPECT_FALSE(textStarting(drawn, u"Kills: "));
        EXPECT_EQ(boxes(drawn).size(), 2u);

        // No such mission entry: no description, and the list does not grow.
        global(glb::mission_list_current) = 7;
        drawn = helpPage(rm::FrontendF1);
        EXPECT_EQ(boxes(drawn).size(), 1u);
        EXPECT_EQ(global(glb::mission_list_objective).value().array_length(), 3u);
    }));
}

// The hub shows a button per extra found: with the soundtrack alone one at the page's top, whose
// click asks for it and to save and quit; with the prototype pack also its two.
TEST_F(PauseHelpPageRun, TheHubOffersTheExtrasItFindsAndAClickAsksToSaveAndQuit)
{
    fs::create_directories("Extras/Soundtrack");
    MenuSteps steps;
    steps.then(now([&] {
             const std::vector<Drawn> drawn = helpPage(rm::Hub);
             const Drawn row = rowOf(drawn, u"Open the soundtrack (saves and quits)");
             EXPECT_EQ(row.kind, Kind::Rectangle);
             EXPECT_EQ(row.x1, 82);
             EXPECT_EQ(row.y1, 60);
             EXPECT_EQ(row.x2, 606);
             EXPECT_EQ(row.y2, 96);
             EXPECT_FALSE(textStarting(drawn, u"Play the Prototype Pack"));
             EXPECT_FALSE(textStarting(drawn, u"Watch the Making"));
             EXPECT_EQ(boxes(drawn).size(), 2u); // the button and the controls box
         }))
        .then(afterClick([&] {
            sounds.clear();
            global(glb::extras_soundtrack_request) = 0;
            controller()[var::quit_request] = 0;
            helpPage(rm::Hub, 300, 80);
            EXPECT_EQ(global(glb::extras_soundtrack_request).real(), 1);
            EXPECT_EQ(controller().real(var::quit_request), 1);
            EXPECT_EQ(sounds, std::vector<std::string>{"play 67"});
            controller()[var::quit_request] = 0;
        }))
        .then(now([&] {
            fs::create_directories("Extras/Prototype Pack");
            const std::vector<Drawn> drawn = helpPage(rm::Hub);
            EXPECT_EQ(rowOf(drawn, u"Play the Prototype Pack (saves and quits)").y1, 108);
            EXPECT_EQ(rowOf(drawn, u"Join the Secret Beta Access List (saves and quits)").y1, 156);
        }));
    ASSERT_TRUE(run(20, [&](int) { steps(); }));
    EXPECT_TRUE(steps.finished());
}

} // namespace
} // namespace vtest
