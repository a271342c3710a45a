/*
 * Drives menu tests by queueing steps that are polled once per call and by capturing what a menu
 * page draws. A queued step returns false to be called again and true to hand over to the next.
 * The input steps share one counter-driven sequence that spreads press, release and polling over
 * successive calls. The drawing helpers replace the recorded draws with one page's, then search
 * that list in drawing order.
 */
#include "tests/game/frontend/run/menu_steps.h"

#include "app/builtins.h"
#include "engine/framework/input_injection.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"

#include <algorithm>

namespace vtest {
namespace {

constexpr uint32_t kLeftButton = 11;
constexpr double kCentreX = 512, kCentreY = 300;

// Pressed after the first call (the second when the first prepares), let go after the next, then
// waits for the release.
MenuSteps::Step afterRelease(std::function<void()> prepare, std::function<void(bool down)> inject,
                             std::function<bool()> released, std::function<void()> action)
{
    // The count lives on the heap because copies of the step must share it. With prepare it runs
    // -1 prepare, 0 press, 1 let go, then polls from 2; without, it starts at the press.
    auto calls = std::make_shared<int>(prepare ? -1 : 0);
    return [=]() {
        const int call = (*calls)++;
        if (call < 0)
            prepare();
        else if (call == 0)
            inject(true);
        else if (call == 1)
            inject(false);
        else if (released()) {
            action();
            return true;
        }
        // If call 10 still sees no release, the test fails and the step ends without its action,
        // so the queue moves on.
        EXPECT_LT(call, 10) << "no release seen";
        return call >= 10;
    };
}

} // namespace

MenuSteps& MenuSteps::then(Step step)
{
    m_steps.push_back(std::move(step));
    return *this;
}

void MenuSteps::operator()()
{
    // At most one step runs per call, so a finished step's successor starts on the next call.
    if (!finished() && m_steps[m_next]())
        ++m_next;
}

MenuSteps::Step now(std::function<void()> action)
{
    return [action]() {
        action();
        return true;
    };
}

MenuSteps::Step afterClick(std::function<void()> action)
{
    // The cursor must have been inside the window for a poll before a button goes down.
    return afterRelease([] { Vudad::PFramework::injectMouseMove(100, 100); },
                        [](bool down) { Vudad::PFramework::injectMouseButton(kLeftButton, down); },
                        [] { return gml::mouse_check_button_released(0).is_true(); }, std::move(action));
}

MenuSteps::Step afterKey(uint32_t engineKey, int32_t code, std::function<void()> action)
{
    // Both codes must mean the same key, or the release is never seen.
    return afterRelease(nullptr, [engineKey](bool down) { Vudad::PFramework::injectKey(engineKey, down); },
                        [code] { return gml::keyboard_check_released(code).is_true(); }, std::move(action));
}

std::vector<Drawn> drawPage(int32_t room, double x, double y, bool escape)
{
    recordAllDraws(true);
    forgetDrawn();
    asIfInRoom(room, [&] {
        putMouse(x, y);
        const game::Self menu = controller();
        menu[var::view_centre_x] = kCentreX;
        menu[var::view_centre_y] = kCentreY;
        menu[var::escape_released] = escape ? 1 : 0;
        frontend::menu_page_draw(menu);
    });
    // Taken before the record is cleared, which keeps this page's draws out of later checks.
    std::vector<Drawn> drawn = everythingDrawn();
    forgetDrawn();
    return drawn;
}

std::vector<std::u16string> textsOf(const std::vector<Drawn>& drawn)
{
    std::vector<std::u16string> texts;
    for (const Drawn& each : drawn) {
        if (each.kind == Drawn::Kind::Text)
            texts.push_back(each.text);
    }
    return texts;
}

Drawn rowOf(const std::vector<Drawn>& drawn, const std::u16string& label)
{
    for (auto it = drawn.begin(); it != drawn.end(); ++it) {
        if (it->kind != Drawn::Kind::Rectangle || it->outline)
            continue;
        const auto text = std::find_if(it + 1, drawn.end(), [](const Drawn& d) { return d.kind == Drawn::Kind::Text; });
        // Outlined boxes count here too: for fill, outline, "Play", the outline comes before the
        // text, so the fill is not its row.
        const auto nextBox = std::find_if(it + 1, drawn.end(), [](const Drawn& d) { return d.kind == Drawn::Kind::Rectangle; });
        if (text != drawn.end() && text < nextBox && text->text == label)
            return *it;
    }
    return {.kind = Drawn::Kind::Text};
}

} // namespace vtest
