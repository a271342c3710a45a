#pragma once

#include "game/tables/game.h"
#include "names/test_names.h"
#include "tests/game/player/player_run.h"

#include <functional>
#include <string>
#include <vector>

namespace vtest {

// What the game drew while a draw case ran: a filled or outlined rectangle, a text or a sprite,
// each with the drawing state it was drawn in.
struct Drawn
{
    enum class Kind
    {
        Rectangle,
        Text,
        Sprite
    };
    Kind kind;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // a text's or sprite's place in x1, y1
    bool outline = false;
    int32_t color = 0; // the GML colour number in force (a sprite's is its blend, white here)
    double alpha = 1;  // in force; a sprite's own
    int32_t font = -1;
    int32_t halign = 0;
    int32_t valign = 0;
    double separation = -1;
    double wrapWidth = -1;
    std::u16string text = {};
    int32_t sprite = -1;
    double xscale = 1, yscale = 1; // a sprite's
};

// The drawing state the built-ins were last given.
struct DrawState
{
    int32_t color = 0;
    double alpha = 1;
    int32_t font = -1;
    int32_t halign = 0;
    int32_t valign = 0;
};

// The front-end area's program run (data/frontend on the player's; room F1 first) with a draw
// helper: an instance of FrontendDrawCase (object 467) whose draw event runs the case a test set, with
// the helper as self, and records what the case drew. The highlight colour is the boot room's. After game
// frame n a case set is drawn in frame n + 1 and its drawing is read after it.
class FrontendRun : public PlayerRun
{
protected:
    // A case: what it draws (self the helper) and, read after the frame that drew it, the check.
    struct DrawCase
    {
        std::string name;
        std::function<void(game::Self helper)> draw;
        // The state before the case drew and the state it left.
        std::function<void(game::Self helper, const std::vector<Drawn>& drawn, const DrawState& before,
                           const DrawState& after)>
            check;
    };
    // Runs the cases one a frame from the room's third frame; false when the program did not run
    // them all. `before(frame)` runs after every game frame first (for the mouse, keys, globals).
    bool runDrawCases(
        const std::vector<DrawCase>& cases, const std::function<void(int frame)>& before = [](int) {});
    // Steps one a frame from the frame the MessageBox appeared in, every draw recorded: step k runs
    // after that frame + k and sees what its frame drew (the draw of a frame precedes its step).
    bool runSteps(const std::vector<std::function<void()>>& steps);
};

// Frames from F1's first for its Player to land on the floor, as idle steps before a case.
constexpr size_t kLandingFrames = 60;

// The scenario probe's module with the draw helper's event beside it, for a program's
// areaModules().
game::GameModule probeWithDrawHelper();

// A text value of a literal.
inline game::Value text(const char16_t* value)
{
    return game::Value::from_cstring(value);
}

// The first MenuController: the one the Player's set-up made.
inline game::Self controller()
{
    return game::first(obj::MenuController);
}

// The room built-in names another room for the length of the call, as in that room's code.
void asIfInRoom(int32_t room, const std::function<void()>& body);

// The mouse where the room's scripts read it, until the input is next read: put after a game
// frame (or in a draw case), the next frame's draws see it.
void putMouse(double x, double y);
// Every draw of every instance is recorded too, from now on, until forgotten.
void recordAllDraws(bool all);
const std::vector<Drawn>& everythingDrawn();
void forgetDrawn();
// A new instance of the object at (x, y), its create event run.
game::Self create(int32_t object, double x, double y);
// Whether the instance is still in the room (a destroyed one's view may still read as existing).
bool alive(game::Self instance);
// The instance's step run while the Player's state (global player_state) reads so: the Player's
// own step sets the state each frame from its contact. The state is put back after it.
void stepInState(const char16_t* state, game::Self instance);
// Whether everything drawn since it was last forgotten holds the text, or the sprite (the first).
bool drewText(const std::u16string& shown);
const Drawn* drewSprite(int32_t sprite);

} // namespace vtest
