#pragma once

#include "tests/game/frontend/run/frontend_run.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Steps of a menu test, run one after another across the frames of a run: each step is called
// after every game frame until it says it is done. The pages are drawn by calling them at such a
// point, after the frame that let a button or key go, so that what the page reads of the input is
// that frame's.

namespace vtest {

class MenuSteps
{
public:
    using Step = std::function<bool()>;
    MenuSteps& then(Step step);
    // Calls the current step; after the last, nothing.
    void operator()();
    bool finished() const { return m_next >= m_steps.size(); }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
};

// The action at once.
MenuSteps::Step now(std::function<void()> action);
// The left button pressed and let go, then the action after the first frame that saw it let go.
MenuSteps::Step afterClick(std::function<void()> action);
// The key (the engine's key value) pressed and let go, then the action after the first frame that
// saw it let go (its virtual-key code, for the test).
MenuSteps::Step afterKey(uint32_t engineKey, int32_t code, std::function<void()> action);

// The menu page of global 132 drawn now by the first MenuController as in that room, the view
// centred at (512, 300), the mouse at (x, y) and Escape let go or not: what it drew.
std::vector<Drawn> drawPage(int32_t room, double x, double y, bool escape = false);
// The texts drawn, in order.
std::vector<std::u16string> textsOf(const std::vector<Drawn>& drawn);
// The first filled rectangle whose text (the next text drawn after it) is the label; none: a
// rectangle of kind Text.
Drawn rowOf(const std::vector<Drawn>& drawn, const std::u16string& label);

} // namespace vtest
