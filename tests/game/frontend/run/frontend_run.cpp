/*
 * Records the game's draw calls and gives tests ways to run code frame by frame and look at what
 * was drawn. One recorder is shared by all of it: the observer keeps the drawing state current and
 * stamps it on each rectangle, text and sprite it records. One list holds only what a draw case
 * drew inside the helper's draw event, the other takes in every instance's draws while
 * recordAllDraws is on. The text and sprite queries read that second list, so it has to be
 * switched on before the frame in question.
 */
#include "tests/game/frontend/run/frontend_run.h"

#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "game/demo/demo_module.h"
#include "gml/globals.h"
#include "gml/resource_handles.h"
#include "gml/value_builtins.h"

#include <algorithm>
#include <utility>

namespace vtest {

namespace {

// The recorder's bookkeeping: test code, not the game's state.
struct Recorder
{
    // Follows the state calls across instances and frames; nothing here resets it, so a case
    // starts from whatever was set last.
    DrawState state;
    DrawState before;
    DrawState after;
    bool recording = false;
    bool everything = false;
    std::vector<Drawn> drawn;
    std::vector<Drawn> all;
    std::function<void(game::Self)> drawCase;
};
Recorder g_recorder;

void record(Drawn drawn)
{
    drawn.color = g_recorder.state.color;
    drawn.font = g_recorder.state.font;
    drawn.halign = g_recorder.state.halign;
    drawn.valign = g_recorder.state.valign;
    // A sprite keeps the alpha of its own call: with 0.4 in force and a sprite drawn at 0.7, the
    // record says 0.7, while a text there says 0.4.
    if (drawn.kind != Drawn::Kind::Sprite)
        drawn.alpha = g_recorder.state.alpha;
    // The two lists fill independently, so one draw can land in both.
    if (g_recorder.recording)
        g_recorder.drawn.push_back(drawn);
    if (g_recorder.everything)
        g_recorder.all.push_back(drawn);
}

void observe(const shell::DrawCall& call)
{
    using Kind = shell::DrawCall::Kind;
    DrawState& state = g_recorder.state;
    switch (call.kind) {
    case Kind::Color:
        state.color = int32_t(call.value);
        break;
    case Kind::Alpha:
        state.alpha = call.value;
        break;
    case Kind::Font:
        state.font = int32_t(call.value);
        break;
    case Kind::HAlign:
        state.halign = int32_t(call.value);
        break;
    case Kind::VAlign:
        state.valign = int32_t(call.value);
        break;
    case Kind::Rectangle:
        record({.kind = Drawn::Kind::Rectangle,
                .x1 = call.x1,
                .y1 = call.y1,
                .x2 = call.x2,
                .y2 = call.y2,
                .outline = call.outline});
        break;
    case Kind::Text:
        record({.kind = Drawn::Kind::Text,
                .x1 = call.x1,
                .y1 = call.y1,
                .separation = call.separation,
                .wrapWidth = call.wrapWidth,
                .text = std::u16string(call.text)});
        break;
    case Kind::Sprite:
        record({.kind = Drawn::Kind::Sprite,
                .x1 = call.x1,
                .y1 = call.y1,
                .alpha = call.value,
                .sprite = call.index,
                .xscale = call.xscale,
                .yscale = call.yscale});
        break;
    // Lines are left out of both lists.
    case Kind::Line:
        break;
    }
}

void drawHelperDraw(game::Self self)
{
    if (!g_recorder.drawCase)
        return;
    // The recording flag is up only while the case runs, so draws of other instances stay out of
    // its list, and the two snapshots show what state it met and what it left.
    g_recorder.before = g_recorder.state;
    g_recorder.recording = true;
    g_recorder.drawCase(self);
    g_recorder.recording = false;
    g_recorder.after = g_recorder.state;
}

const ObjectEvent kDrawHelperEvents[] = {
    {obj::FrontendDrawCase, EventType::Draw, 0, game::event<drawHelperDraw>}};

} // namespace

game::GameModule probeWithDrawHelper()
{
    game::GameModule probe = demo::scenarioProbeModule();
    probe.events.push_back(kDrawHelperEvents);
    return probe;
}

bool FrontendRun::runDrawCases(const std::vector<DrawCase>& cases,
                               const std::function<void(int frame)>& before)
{
    shell::installDrawObserver(&observe);
    constexpr int kFirstCaseFrame = 2;
    const int frames = kFirstCaseFrame + int(cases.size()) + 1;
    const bool ran = run(frames, [&](int frame) {
        before(frame);
        if (frame == 1) {
            make(obj::FrontendDrawCase, 0, 0);
            // The boot room's highlight colour, which the probe does not stand in for.
            game::global(glb::highlight_color) = gml::make_color_rgb(92, 148, 92);
        }
        // Drawing lags setting by one frame. Case 0 is set after frame 2, drawn in frame 3 and
        // checked after frame 3, where case 1 is set in turn.
        const int drawnCase = frame - kFirstCaseFrame - 1;
        const game::Self helper = game::first(obj::FrontendDrawCase);
        if (drawnCase >= 0 && drawnCase < int(cases.size())) {
            SCOPED_TRACE(cases[size_t(drawnCase)].name);
            // A fatal assertion in the check leaves only the check, so the next case is still set
            // below.
            cases[size_t(drawnCase)].check(helper, g_recorder.drawn, g_recorder.before, g_recorder.after);
        }
        // Cleared after the check and before the next case, so each check sees one case's draws
        // alone.
        g_recorder.drawn.clear();
        const int nextCase = frame - kFirstCaseFrame;
        g_recorder.drawCase =
            nextCase >= 0 && nextCase < int(cases.size()) ? cases[size_t(nextCase)].draw : nullptr;
    });
    shell::installDrawObserver(nullptr);
    // A run that ends early can leave a case set, and its captures may refer to locals of a test
    // that is over.
    g_recorder.drawCase = nullptr;
    return ran;
}

bool FrontendRun::runSteps(const std::vector<std::function<void()>>& steps)
{
    recordAllDraws(true);
    int first = -1;
    const bool ran = run(600, [&](int frame) {
        // Latches the first frame that has a MessageBox; the count goes on even if the box leaves.
        // Found after frame 4, step 0 runs right then and step 3 after frame 7, so all steps must
        // fit within the 600 frames.
        if (first < 0 && game::count(obj::MessageBox) > 0)
            first = frame;
        const int step = first < 0 ? -1 : frame - first;
        if (step >= 0 && step < int(steps.size()))
            steps[size_t(step)]();
        // Runs after the step, and in the frames before the first one too, so a step sees its own
        // frame's draws only.
        forgetDrawn();
    });
    recordAllDraws(false);
    EXPECT_GE(first, 0) << "no MessageBox";
    return ran;
}

void putMouse(double x, double y)
{
    // The fraction is dropped: 12.9 becomes 12.
    gml::BuiltinGlobals::mouse_x.assign_int(int32_t(x));
    gml::BuiltinGlobals::mouse_y.assign_int(int32_t(y));
}

void asIfInRoom(int32_t room, const std::function<void()>& body)
{
    const int32_t current = gml::BuiltinGlobals::room.to_int();
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
    body();
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(current));
}

// Passing false stops the collecting but keeps the observer installed and the list as it is until
// forgetDrawn.
void recordAllDraws(bool all)
{
    shell::installDrawObserver(&observe);
    g_recorder.everything = all;
}

const std::vector<Drawn>& everythingDrawn()
{
    return g_recorder.all;
}

void forgetDrawn()
{
    g_recorder.all.clear();
}

game::Self create(int32_t object, double x, double y)
{
    return game::Self::of(gml::instance_create(x, y, game::object(object).as_object()));
}

bool alive(game::Self instance)
{
    return gml::instance_exists(instance.handle());
}

void stepInState(const char16_t* state, game::Self instance)
{
    // Held as a copied string, so the overwrite on the next line cannot change what is put back.
    const std::u16string before = game::global(glb::player_state).text();
    game::global(glb::player_state) = state;
    PlayerRun::runEvent(instance, EventType::Step, EventSub::NormalStep);
    game::global(glb::player_state) = before;
}

// Matches the whole string, not a part of it.
bool drewText(const std::u16string& shown)
{
    return std::any_of(g_recorder.all.begin(), g_recorder.all.end(),
                       [&](const Drawn& d) { return d.kind == Drawn::Kind::Text && d.text == shown; });
}

// The pointer leads into the recorder's list: use it before the next recorded draw or forgetDrawn,
// either of which can invalidate it.
const Drawn* drewSprite(int32_t sprite)
{
    const auto found = std::find_if(g_recorder.all.begin(), g_recorder.all.end(), [&](const Drawn& d) {
        return d.kind == Drawn::Kind::Sprite && d.sprite == sprite;
    });
    return found == g_recorder.all.end() ? nullptr : &*found;
}

} // namespace vtest
