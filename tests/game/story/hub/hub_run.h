#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/tables/game.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/support/log_capture.h"

namespace vtest {

// The program over the story area's test data with the game's modules up to the story's: the boot
// room (first in the order) makes a new game and goes into the opening level (the folder holds a
// resolution file and the new-game marker), then the hub (room 39: view 1024 x 600 at the room's
// corner, so the anchor is (512, 300)) is entered without a fade, once the level's is over. Every
// drawing is recorded. The mouse stands where the test puts it: it is put back after every frame,
// so the next frame's draws, steps and mouse events see it.
class HubRun : public PlayerRun
{
protected:
    HubRun();

    static constexpr double kX = 512;
    static constexpr double kY = 300;

    // Runs the hub for that many frames; `scenario(n)` after hub frame n (the boot's frame is
    // frame 0, when the test may set the campaign's globals for the hub to read on entry). Another
    // hub-like room of the area may stand in for the hub.
    bool runHub(int hubFrames, const std::function<void(int hubFrame)>& scenario, int32_t room = rm::Hub);

    void mouseAt(double x, double y);
    // A click (press, then release a frame later) at the mouse's place, starting after this frame:
    // the release is seen two frames after the call.
    void click();
    void pressKey(int32_t key);
    // The left button goes down now and up once `frames` frames are over (a click is 2).
    void holdButton(int frames);

public:
    // What the last hub frame drew, and the texts among it.
    const std::vector<Drawn>& drawn() const { return m_drawn; }
    const Drawn* text(const std::u16string& shown) const;
    std::vector<const Drawn*> rectangles(double x1, double y1, double x2, double y2) const;
    // Logged lines holding the text, since the hub was asked for.
    int timesLogged(const std::string& line) const;
    int timesPlayed(int32_t sound) const;

private:
    double m_mouseX = -1000;
    double m_mouseY = -1000;
    int m_clickFrames = 0;
    int32_t m_key = -1;
    int m_keyFrames = 0;
    std::vector<Drawn> m_drawn;
    // Made inside the run: the program puts its own sink in place when it starts.
    std::optional<LogCapture> m_log;
};

} // namespace vtest
