#include "tests/game/story/hub/hub_run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/framework/input_injection.h"
#include "game/demo/demo_module.h"
#include "game/devices/devices.h"
#include "game/frontend/frontend.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "gml/globals.h"

namespace vtest {

namespace {

constexpr uint32_t kLeftButton = 11;
// The boot room asks for the opening level through the fade, which holds the level's steps for
// 40 frames; the hub is asked for once it is over.
constexpr int kBootFrames = 45;

} // namespace

// The game's modules to the story's, and the probe.
std::vector<game::GameModule> areaModules()
{
    return {game::playerModule(), game::devicesModule(), game::guardsModule(), frontend::frontendModule(),
            story::storyModule(), probeWithDrawHelper()};
}

// The hub's 1024 x 600 comes from the resolution file.
HubRun::HubRun()
{
    commandLineSize.clear();
    std::filesystem::create_directories("Settings");
    std::ofstream("Settings/Resolution.txt") << "1024\n600\n1\n0\n";
    std::ofstream("Settings/SkipResolution.txt") << "1\n";
}

bool HubRun::runHub(int hubFrames, const std::function<void(int hubFrame)>& scenario, int32_t room)
{
    recordAllDraws(true);
    const bool ran = run(hubFrames + kBootFrames, [&](int frame) {
        m_drawn = everythingDrawn();
        forgetDrawn();
        if (frame == kBootFrames) {
            m_log.emplace();
            // Straight in: the fade the boot's room change left would hold the hub's steps.
            gml::BuiltinGlobals::transition_kind.assign_int(0);
            goToRoom(room);
            // A button goes down only once the pointer has been inside the window for a poll.
            Vudad::PFramework::injectMouseMove(1, 1);
        }
        if (frame >= kBootFrames)
            scenario(frame - kBootFrames);
        putMouse(m_mouseX, m_mouseY);
        if (m_clickFrames > 0 && --m_clickFrames == 0)
            Vudad::PFramework::injectMouseButton(kLeftButton, false);
        if (m_keyFrames > 0 && --m_keyFrames == 0)
            press(uint32_t(m_key), false);
    });
    recordAllDraws(false);
    m_log.reset();
    return ran;
}

void HubRun::mouseAt(double x, double y)
{
    m_mouseX = x;
    m_mouseY = y;
}

void HubRun::click()
{
    holdButton(2);
}

void HubRun::holdButton(int frames)
{
    Vudad::PFramework::injectMouseButton(kLeftButton, true);
    m_clickFrames = frames;
}

void HubRun::pressKey(int32_t key)
{
    press(uint32_t(key), true);
    m_key = key;
    m_keyFrames = 2;
}

const Drawn* HubRun::text(const std::u16string& shown) const
{
    const auto found = std::find_if(m_drawn.begin(), m_drawn.end(), [&](const Drawn& drawn) {
        return drawn.kind == Drawn::Kind::Text && drawn.text == shown;
    });
    return found == m_drawn.end() ? nullptr : &*found;
}

std::vector<const Drawn*> HubRun::rectangles(double x1, double y1, double x2, double y2) const
{
    std::vector<const Drawn*> found;
    for (const Drawn& drawn : m_drawn) {
        if (drawn.kind == Drawn::Kind::Rectangle && std::abs(drawn.x1 - x1) < 1e-6 && std::abs(drawn.y1 - y1) < 1e-6 &&
            std::abs(drawn.x2 - x2) < 1e-6 && std::abs(drawn.y2 - y2) < 1e-6)
            found.push_back(&drawn);
    }
    return found;
}

int HubRun::timesLogged(const std::string& line) const
{
    int times = 0;
    if (!m_log)
        return times;
    for (const auto& [level, text] : m_log->lines)
        times += text.find(line) != std::string::npos;
    return times;
}

int HubRun::timesPlayed(int32_t sound) const
{
    return int(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(sound)));
}

} // namespace vtest
