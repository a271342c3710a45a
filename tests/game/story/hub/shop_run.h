#pragma once

#include <functional>
#include <vector>

#include "gml/globals.h"
#include "tests/game/story/hub/hub_run.h"

// The hub with its shop or upgrades page shown (anchor X, Y = 512, 300): where the area's items
// stand and the colours the pages draw in.
namespace vtest {

class ShopRun : public HubRun
{
protected:
    // The shop's grid: an item in column c, row r stands at (X - 425 + 290 c, Y - 230 + 136 r).
    static constexpr double itemX(int column) { return kX - 425 + 290 * column; }
    static constexpr double itemY(int row) { return kY - 230 + 136 * row; }
    // The upgrades' rows: x = X - 242 (the icons are 96 wide), y = Y - 218 + 90 r (row 0's backing from Y - 260).
    static constexpr double upgradeX() { return kX - 242; }
    static constexpr double upgradeY(int row) { return kY - 218 + 90 * row; }

    // GML colour numbers (red in the low byte).
    static constexpr int32_t rgb(int32_t r, int32_t g, int32_t b) { return r | g << 8 | b << 16; }

    // Shows one page family and hides the offers.
    static void showPage(int32_t page)
    {
        game::setEach(obj::MissionOffer, gml::builtin::visible, 0);
        game::setEach(page, gml::builtin::visible, 1);
    }

    // What to do after a hub frame (frame 0 is the boot's, frame 1 the hub's first, after which
    // the page is shown).
    struct Stage
    {
        int frame;
        const char* what;
        std::function<void()> act;
    };
    bool runStages(int32_t page, const std::vector<Stage>& stages, int32_t room = rm::Hub)
    {
        return runHub(stages.back().frame, [&](int frame) {
            if (frame == 1)
                showPage(page);
            for (const Stage& stage : stages) {
                if (stage.frame == frame) {
                    SCOPED_TRACE(stage.what);
                    stage.act();
                }
            }
        }, room);
    }

    // The drawn text at that place, or null.
    const Drawn* textAt(double x, double y) const
    {
        for (const Drawn& drawn : drawn()) {
            if (drawn.kind == Drawn::Kind::Text && drawn.x1 == x && drawn.y1 == y)
                return &drawn;
        }
        return nullptr;
    }
    // The sprites of that index drawn, in drawing order.
    std::vector<const Drawn*> sprites(int32_t sprite) const
    {
        std::vector<const Drawn*> found;
        for (const Drawn& drawn : drawn()) {
            if (drawn.kind == Drawn::Kind::Sprite && drawn.sprite == sprite)
                found.push_back(&drawn);
        }
        return found;
    }
};

} // namespace vtest
