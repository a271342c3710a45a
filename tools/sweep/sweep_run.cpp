#include "tools/sweep/sweep_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <utility>

#include "app/application.h"
#include "app/objects/instance_builtins.h"
#include "app/rooms/room_manager.h"
#include "app/save/game_save.h"
#include "app/splash_screen.h"
#include "engine/framework/command_line_options.h"
#include "engine/framework/framework_main.h"
#include "engine/framework/input_injection.h"
#include "game/frontend/frontend.h"
#include "game/game_modules.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "game/guards/guards.h"
#include "game/watch/watch.h"
#include "gml/crt.h"
#include "gml/globals.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "names/rooms.h"

namespace Vellmark::Sweep {

namespace {

using game::Self;
namespace builtin = gml::builtin;

constexpr char16_t kRoomSave[] = u"CornerSweep.vmk";
constexpr double kStepSeconds = 1.0 / 60.0;
// A room's entry: how long the game may take to enter it and to hand the Player over, and how long
// he must stand under control before the room is saved.
constexpr int32_t kMostEntrySteps = 600, kMostSettleSteps = 900, kSettledSteps = 30;
// A case: the run-up of a running start, a short charge, the steps after the leap before the case
// ends, the steps at rest that end it sooner, and a climb's steps up the wall before the key onto it.
constexpr int32_t kRunUpSteps = 14, kShortChargeSteps = 6, kChargeMargin = 6, kAfterSteps = 120,
                  kRestSteps = 15, kClimbUpSteps = 90, kOffSteps = 150, kGuardSteps = 180;
// The steps with every input up between two cases.
constexpr int32_t kCoolSteps = 2;
// A scene's line stands this many steps before Space goes on; Space's key.
constexpr int32_t kSceneLineSteps = 30;
constexpr uint32_t kSpace = 32;
constexpr int32_t kFirstLoadSteps = 20;
constexpr uint32_t kMouseLeft = 11, kMouseRight = 13;
constexpr int32_t kCaseSeed = 1;
constexpr int64_t kWarmClick = 3;
// The first step a case presses a button in: a poll after the cursor's move.
constexpr int32_t kFirstPress = 2;

// The inputs a case holds at one of its steps: keys by their game binding, the buttons, the
// pointer's room point.
struct Held
{
    std::set<uint32_t> m_keys;
    bool m_left = false, m_right = false;
    bool m_aim = false;
    double m_x = 0, m_y = 0;
};

uint32_t boundKey(Key key)
{
    switch (key) {
    case Key::Left:
        return uint32_t(game::global(glb::key_left).integer());
    case Key::Right:
        return uint32_t(game::global(glb::key_right).integer());
    case Key::Up:
        return uint32_t(game::global(glb::key_up).integer());
    case Key::Down:
        return uint32_t(game::global(glb::key_down).integer());
    case Key::None:
        break;
    }
    return 0;
}

bool running(Start start)
{
    return start == Start::RunLeft || start == Start::RunRight;
}

Key runKey(Start start)
{
    return start == Start::RunLeft ? Key::Left : Key::Right;
}

bool leaps(MoveKind kind)
{
    return kind != MoveKind::WalkOff && kind != MoveKind::RunOff && kind != MoveKind::GuardWalk;
}

// The case's timing: the press, the release and its last step.
struct Timing
{
    int32_t m_press = 0, m_release = 0, m_last = 0;
};

Timing timingOf(const Case& c, int32_t chargeSteps)
{
    Timing t;
    const int32_t runUp = running(c.m_what.m_start) ? kRunUpSteps : 0;
    if (c.m_what.m_kind == MoveKind::GuardWalk) {
        t.m_last = kGuardSteps;
        return t;
    }
    if (!leaps(c.m_what.m_kind)) {
        t.m_last = kOffSteps;
        return t;
    }
    t.m_press = runUp + kFirstPress;
    t.m_release = t.m_press + (c.m_what.m_charge == Charge::Short ? kShortChargeSteps : chargeSteps + kChargeMargin);
    t.m_last = t.m_release + kAfterSteps;
    return t;
}

Held heldAt(const Case& c, const Timing& t, int32_t step, double aimX, double aimY)
{
    Held held;
    held.m_aim = leaps(c.m_what.m_kind);
    held.m_x = aimX;
    held.m_y = aimY;
    if (c.m_what.m_kind == MoveKind::GuardWalk)
        return held;
    if (!leaps(c.m_what.m_kind)) {
        if (step >= 1)
            held.m_keys.insert(boundKey(c.m_what.m_key));
        held.m_right = c.m_what.m_kind == MoveKind::WalkOff && step >= 1;
        return held;
    }
    if (running(c.m_what.m_start) && step < t.m_press)
        held.m_keys.insert(boundKey(runKey(c.m_what.m_start)));
    held.m_left = step >= t.m_press && step < t.m_release;
    if (step > t.m_release && c.m_what.m_key != Key::None) {
        if (c.m_what.m_kind == MoveKind::Climb && step < t.m_release + kClimbUpSteps)
            held.m_keys.insert(boundKey(Key::Up));
        else
            held.m_keys.insert(boundKey(c.m_what.m_key));
    }
    return held;
}

std::array<double, 4> boxOf(Self self)
{
    return {self.real(builtin::bbox_left), self.real(builtin::bbox_top), self.real(builtin::bbox_right),
            self.real(builtin::bbox_bottom)};
}

bool stateIs(const char16_t* state)
{
    return game::global(glb::player_state).text() == state;
}

// The Player stands under the player's control, still.
bool underControl(Self player)
{
    return player && !game::global(glb::controls_locked).truthy() && game::global(glb::player_can_move).real() == 1 &&
           game::global(glb::player_can_act).real() == 1 && stateIs(game::state::Down) &&
           player.real(builtin::hspeed) == 0 && player.real(builtin::vspeed) == 0;
}

bool atRest(Self player)
{
    return player && stateIs(game::state::Down) && player.real(builtin::hspeed) == 0 &&
           player.real(builtin::vspeed) == 0;
}

int32_t currentRoom()
{
    return gml::BuiltinGlobals::room.to_int();
}

// The sweep's driver, called after every game step.
class Driver
{
public:
    Driver(const RunSettings& settings, const std::vector<RoomCases>& rooms, std::vector<RoomResult>& results)
        : m_settings(settings), m_rooms(rooms), m_results(results)
    {
    }

    // False once every room is done: the program quits.
    bool afterStep()
    {
        ++m_steps;
        switch (m_phase) {
        case Phase::Boot:
            // The device's cursor inside the window and one click in the boot room, where nothing
            // takes it, as a player's hand on the mouse: the device loses the process's first press
            // (a button goes down only once the cursor has been inside for a poll), so without it the
            // first case would play apart from the rest.
            if (m_steps == 1)
                Vudad::PFramework::injectMouseMove(1, 1);
            if (m_steps == kWarmClick || m_steps == kWarmClick + 1)
                Vudad::PFramework::injectMouseButton(kMouseLeft, m_steps == kWarmClick);
            if (m_steps <= kWarmClick + 2)
                return true;
            // The boot room sends the game on to its first room; the sweep goes from there.
            if (currentRoom() != rm::Boot && !roomChangePending())
                return nextRoom();
            return true;
        case Phase::Entering:
            return entering();
        case Phase::Settling:
            return settling();
        case Phase::Playing:
            playing();
            return true;
        case Phase::Cooling:
            if (--m_cool <= 0)
                return nextCase();
            return true;
        }
        return true;
    }

    // Whether every room's cases ran; otherwise the room it stopped in says so.
    bool finished()
    {
        if (!m_finished && !m_results.empty() && m_results.back().m_note.empty())
            m_results.back().m_note = "stopped after " + std::to_string(m_results.back().m_tried) + " of its " +
                                      std::to_string(m_rooms[m_room].m_cases.size()) + " cases";
        return m_finished;
    }

private:
    enum class Phase
    {
        Boot,
        Entering,
        Settling,
        Playing,
        Cooling,
    };

    static bool roomChangePending()
    {
        const shell::Application* application = shell::Application::GetInstance();
        return application->GetRoomManager()->IsRoomChangePending();
    }

    RoomResult& result() { return m_results.back(); }

    bool nextRoom()
    {
        if (m_room + 1 >= m_rooms.size()) {
            m_finished = true;
            return false;
        }
        ++m_room;
        m_results.push_back(RoomResult{m_rooms[m_room].m_room});
        if (m_rooms[m_room].m_cases.empty()) {
            result().m_note = "no floor a Player stands on";
            return nextRoom();
        }
        m_phase = Phase::Entering;
        m_phaseSteps = 0;
        // As the game enters a level: act three on the client's side, as the room sweep takes it.
        game::global(glb::act_three_choice) = 1;
        frontend::room_goto_scaled(game::room(m_rooms[m_room].m_room));
        return true;
    }

    bool entering()
    {
        if (currentRoom() == m_rooms[m_room].m_room && !roomChangePending() && game::first(obj::Player)) {
            m_phase = Phase::Settling;
            m_phaseSteps = 0;
            m_stable = 0;
            return true;
        }
        if (++m_phaseSteps > kMostEntrySteps) {
            result().m_note = "not entered";
            return nextRoom();
        }
        return true;
    }

    bool settling()
    {
        const Self player = game::first(obj::Player);
        m_stable = underControl(player) ? m_stable + 1 : 0;
        // A room that opens with a scene told in lines goes on by Space, as a player goes on.
        if (!m_stable && m_phaseSteps % kSceneLineSteps == 0)
            Vudad::PFramework::injectKey(kSpace, true);
        if (!m_stable && m_phaseSteps % kSceneLineSteps == 1)
            Vudad::PFramework::injectKey(kSpace, false);
        if (m_stable >= kSettledSteps) {
            m_viewX = gml::BuiltinGlobals::view_xview.element(0).to_real();
            m_viewY = gml::BuiltinGlobals::view_yview.element(0).to_real();
            if (gml::game_save(kRoomSave)) {
                result().m_note = "its game could not be saved";
                return nextRoom();
            }
            // One load first, its steps let run: the process's first load changes the window's
            // display settings, after which the devices take a few polls to read input again. Every
            // case then begins from a load like the ones before it.
            gml::game_load(kRoomSave);
            gml::processDeferredGameLoad();
            m_case = size_t(-1);
            m_phase = Phase::Cooling;
            m_cool = kFirstLoadSteps;
            return true;
        }
        if (++m_phaseSteps > kMostSettleSteps || currentRoom() != m_rooms[m_room].m_room) {
            result().m_note = "the Player never stood under control";
            return nextRoom();
        }
        return true;
    }

    bool nextCase()
    {
        ++m_case;
        return beginCase();
    }

    bool beginCase()
    {
        const std::vector<Case>& cases = m_rooms[m_room].m_cases;
        if (m_case >= cases.size())
            return nextRoom();
        const Case& c = cases[m_case];
        gml::game_load(kRoomSave);
        gml::processDeferredGameLoad();
        if (game::global(glb::game_load_failed).real() != 0) {
            result().m_note = "its save would not load";
            return nextRoom();
        }
        // The view stands where it stood at the save (a save holds none of it): the pointer's room
        // point maps through it.
        gml::BuiltinGlobals::view_xview.element(0).assign_real(m_viewX);
        gml::BuiltinGlobals::view_yview.element(0).assign_real(m_viewY);
        gml::crtSeed(kCaseSeed);
        ++result().m_tried;
        if (!place(c)) {
            ++result().m_refused;
            if (m_settings.m_verbose)
                std::printf("case %s refused: %s\n", caseId(c).c_str(), caseWords(c).c_str());
            return nextCase();
        }
        m_step = 0;
        m_rest = 0;
        m_track.clear();
        m_breached = false;
        m_firstBreach = result().m_breaches.size();
        // The device's cursor told inside the window before the case's first press, whatever the
        // case before it left: a button goes down only once the cursor has been inside for a poll
        // (a move to where it stands is no move: it goes a pixel away and back).
        Vudad::PFramework::injectMouseMove(2, 2);
        Vudad::PFramework::injectMouseMove(1, 1);
        // The case's start is a place set by hand: the watch takes it as where everything is.
        m_watch.reset();
        m_watch.check({.frame = 0, .roomEntered = false, .gameLoaded = true, .where = ""});
        m_phase = Phase::Playing;
        const double chargeSteps = game::global(glb::jump_charge_time).real() / kStepSeconds;
        m_timing = timingOf(c, int32_t(std::ceil(chargeSteps)));
        apply(heldAt(c, m_timing, 0, m_aimX, m_aimY));
        return true;
    }

    // The case's start: the jump, the Player on his spot (and a guard on his), facing as it says.
    // False when the game finds a solid where one of them would stand.
    bool place(const Case& c)
    {
        const story::UpgradeReach jump = story::upgrade_reach(obj::UpgradeJumpStrength);
        const double leap = c.m_what.m_jump == Jump::Strongest ? jump.most : jump.least;
        game::global(jump.global) = leap;
        const Self player = game::first(obj::Player);
        if (!player)
            return false;
        player[var::leap_speed_max] = leap * game::global(glb::step_time).real();
        const double x = double(c.m_from.m_x), y = double(c.m_fromY);
        if (game::meets_solid(player, x, y))
            return false;
        for (const int32_t v : {builtin::x, builtin::xprevious})
            player[v] = x;
        for (const int32_t v : {builtin::y, builtin::yprevious})
            player[v] = y;
        for (const int32_t v : {int32_t(builtin::hspeed), int32_t(builtin::vspeed), int32_t(var::subpixel_x), int32_t(var::subpixel_y)})
            player[v] = 0.0;
        const bool left = c.m_what.m_start == Start::StandLeft || c.m_what.m_start == Start::RunLeft;
        player[var::facing] = left ? -1.0 : 1.0;
        m_aimX = double(c.m_targetX + c.m_what.m_dx);
        m_aimY = double(c.m_targetY + c.m_what.m_dy);
        if (c.m_what.m_kind == MoveKind::GuardWalk || c.m_what.m_kind == MoveKind::GuardPounce)
            return placeGuard(c, player);
        return true;
    }

    // The room's first guard (or a new one) on the spot's floor: for a walk where the Player
    // stands, walking to the case's target; for a pounce a body's width before the Player, the
    // pointer on his head.
    bool placeGuard(const Case& c, Self player)
    {
        Self guard = game::first(obj::Guard);
        const int32_t toward = c.m_at.m_x < c.m_from.m_x ? -1 : 1;
        const double x = c.m_what.m_kind == MoveKind::GuardWalk ? double(c.m_from.m_x)
                                                                 : double(c.m_from.m_x + toward * kGuardGap);
        if (!guard)
            guard = Self::of(gml::instance_create(x, double(c.m_fromY), gml::ObjectPointerTable[obj::Guard]));
        if (!guard)
            return false;
        guard[builtin::x] = x;
        // Its feet on the floor's top, as the Player's.
        guard[builtin::y] = guard.real(builtin::y) + double(c.m_floorTop - 1) - guard.real(builtin::bbox_bottom);
        for (const int32_t v : {builtin::xprevious, builtin::yprevious})
            guard[v] = guard[v == builtin::xprevious ? builtin::x : builtin::y];
        for (const int32_t v : {builtin::hspeed, builtin::vspeed})
            guard[v] = 0.0;
        if (game::meets_solid(guard, guard.real(builtin::x), guard.real(builtin::y)))
            return false;
        if (c.m_what.m_kind == MoveKind::GuardWalk) {
            guard[var::state] = game::guard_state::Moving;
            guard[var::target_kind] = game::target_kind::Position;
            guard[var::target_x] = double(c.m_targetX);
            // The Player out of his way and his sight: on the spot behind the guard's back.
            player[builtin::x] = double(c.m_from.m_x - toward * kGuardGap);
            player[builtin::xprevious] = player[builtin::x];
            if (game::meets_solid(player, player.real(builtin::x), player.real(builtin::y)))
                return false;
        } else {
            m_aimX = guard.real(builtin::x);
            m_aimY = guard.real(builtin::bbox_top);
        }
        return true;
    }

    void playing()
    {
        const Case& c = m_rooms[m_room].m_cases[m_case];
        const Self player = game::first(obj::Player);
        if (player)
            m_track.push_back(boxOf(player));
        ++m_step;
        const std::string where = "case " + caseId(c) + ", step " + std::to_string(m_step);
        for (const game::WatchBreach& seen :
             m_watch.check({.frame = m_step, .roomEntered = false, .gameLoaded = false, .where = where}))
            record(c, seen);
        m_rest = m_step > m_timing.m_release + kRestSteps && atRest(player) ? m_rest + 1 : 0;
        const bool over = m_step >= m_timing.m_last || m_rest >= kRestSteps || !player ||
                          currentRoom() != m_rooms[m_room].m_room;
        if (over) {
            for (size_t i = result().m_tracks.size(); i-- > 0 && result().m_tracks[i].empty();)
                result().m_tracks[i] = m_track;
            if (m_settings.m_verbose)
                std::printf("case %s: %d steps, ends at (%g, %g), the first guard at (%g, %g)%s: %s\n",
                            caseId(c).c_str(), m_step, player.real(builtin::x), player.real(builtin::y),
                            game::first(obj::Guard).real(builtin::x), game::first(obj::Guard).real(builtin::y),
                            m_breached ? ", breach" : "", caseWords(c).c_str());
            apply(Held{});
            m_phase = Phase::Cooling;
            m_cool = kCoolSteps;
            return;
        }
        apply(heldAt(c, m_timing, m_step, m_aimX, m_aimY));
    }

    // The breach and the case, with the boxes the watch's line gives before and after the step.
    void record(const Case& c, const game::WatchBreach& seen)
    {
        for (size_t i = m_firstBreach; i < result().m_breaches.size(); ++i) {
            Breach& earlier = result().m_breaches[i];
            if (earlier.m_kind == int32_t(seen.kind) && earlier.m_id == seen.id && earlier.m_solidId == seen.solidId) {
                ++earlier.m_repeats;
                return;
            }
        }
        Breach breach{c, seen.line, seen.object, m_step, int32_t(seen.kind), seen.id, seen.solidId};
        size_t at = 0;
        for (double* box : {breach.m_before, breach.m_after}) {
            at = seen.line.find(" box ", at);
            if (at == std::string::npos)
                break;
            at += 5;
            std::sscanf(seen.line.c_str() + at, "%lf,%lf-%lf,%lf", &box[0], &box[1], &box[2], &box[3]);
        }
        m_breached = true;
        // The case's whole track is its picture's: filled in at its end.
        result().m_tracks.emplace_back();
        result().m_breaches.push_back(std::move(breach));
        if (m_settings.m_verbose)
            std::printf("%s\n", seen.line.c_str());
    }

    // Presses and lets go what changed, and puts the pointer on its room point.
    void apply(const Held& wanted)
    {
        for (const uint32_t key : m_held.m_keys)
            if (key && !wanted.m_keys.count(key))
                Vudad::PFramework::injectKey(key, false);
        for (const uint32_t key : wanted.m_keys)
            if (key && !m_held.m_keys.count(key))
                Vudad::PFramework::injectKey(key, true);
        if (wanted.m_aim)
            pointAt(wanted.m_x, wanted.m_y);
        if (wanted.m_left != m_held.m_left)
            Vudad::PFramework::injectMouseButton(kMouseLeft, wanted.m_left);
        if (wanted.m_right != m_held.m_right)
            Vudad::PFramework::injectMouseButton(kMouseRight, wanted.m_right);
        m_held = wanted;
    }

    // The pointer's room point, as the game reads it: the frame's mouse pass runs the buttons'
    // events before it maps the device's cursor, so every event of the next step sees this point.
    static void pointAt(double x, double y)
    {
        gml::BuiltinGlobals::mouse_x.assign_int(int32_t(x));
        gml::BuiltinGlobals::mouse_y.assign_int(int32_t(y));
    }

    static constexpr int64_t kGuardGap = 36;

    const RunSettings& m_settings;
    const std::vector<RoomCases>& m_rooms;
    std::vector<RoomResult>& m_results;
    Phase m_phase = Phase::Boot;
    size_t m_room = size_t(-1);
    size_t m_case = 0;
    int64_t m_steps = 0;
    int32_t m_phaseSteps = 0, m_stable = 0, m_step = 0, m_rest = 0, m_cool = 0;
    Timing m_timing{};
    Held m_held{};
    double m_aimX = 0, m_aimY = 0;
    double m_viewX = 0, m_viewY = 0;
    bool m_breached = false;
    bool m_finished = false;
    size_t m_firstBreach = 0;
    std::vector<std::array<double, 4>> m_track;
    game::Watch m_watch;
};

// The application with the driver after its own animate, once the splash is over and the first
// game step has run.
class SweepApplication : public shell::Application
{
public:
    explicit SweepApplication(Driver& driver) : m_driver(driver) {}

    Vudad::PResult animate() override
    {
        const Vudad::PResult result = shell::Application::animate();
        if (result || !shell::GetSplashScreen().IsFinished() || !IsInitializationDone())
            return result;
        if (!m_driver.afterStep())
            setQuit(1);
        return result;
    }

private:
    Driver& m_driver;
};

} // namespace

bool runSweep(const RunSettings& settings, const std::vector<RoomCases>& rooms, std::vector<RoomResult>& results)
{
    gml::GMLPools::Initialize();
    // The pause at each room's start only paces a player's machine.
    shell::RoomManager::SetStartRoomSleep(0);
    // A script's run is not held to the room's speed: the steps follow each other at once. The
    // driver quits when its rooms are done.
    std::ofstream("sweep_run.txt") << "Frames(1000000000)\nQuit()\n";
    std::vector<std::string> arguments = {"vellmark", "-msaa=0", "-timestep=0.0166667", "-script=sweep_run.txt",
                                          "-resolution=" + settings.m_resolution};
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    static const std::vector<game::GameModule> modules = gameModules();
    static const gml::GameExports exports = game::installGameModules(modules);
    gml::installGameExports(exports);
    Driver driver(settings, rooms, results);
    SweepApplication application(driver);
    const int result = Vudad::PFramework::frameworkMain(int(pointers.size()), pointers.data());
    Vudad::PFramework::commandLineSettings() = {};
    // A run stopped before its cases ended (a signal, the window closed) is no sweep of them.
    return driver.finished() && result == 0;
}

} // namespace Vellmark::Sweep
