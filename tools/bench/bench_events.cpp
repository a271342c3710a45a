// The benchmark's event module, linked in place of the game's: a driver object that draws the
// sprite throughput's sprites or records the main thread's split of each frame, and three
// objects whose instances do what game objects typically do each step. Its objects sit at
// indices the game never names.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/drawing/drawing_builtins.h"
#include "app/drawing/frame_capture.h"
#include "app/rooms/room_manager.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "game/tables/module.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"
#include "tools/bench/bench_common.h"
#include "tools/bench/bench_data.h"

namespace {

using gml::GMLObjectInstance;

// What this process measures, and what it has recorded so far: the measured frames' figures are
// kept in room made beforehand and written out at the end, so that recording allocates nothing.
struct Run
{
    Run()
    {
        intervals.reserve(size_t(parameters.m_frames));
        splits.reserve(size_t(parameters.m_frames));
    }

    bench::PhaseParameters parameters = bench::phaseParameters();
    std::vector<std::pair<int, int>> positions =
        bench::spritePositions(parameters.m_sprites, bench::spriteSide(parameters.m_sprite));
    std::vector<int64_t> intervals;
    std::vector<shell::Application::FrameSplit> splits;
    bench::ResultWriter results;
    int frame = 0;
    int64_t lastStart = 0;
    int64_t drawsBefore = 0;
};

Run& run()
{
    static Run instance;
    return instance;
}

bool inRoom(int room)
{
    return shell::Application::GetInstance()->GetRoomManager()->GetCurrentRoomIndex() == room;
}

void endRun()
{
    Run& state = run();
    for (const int64_t interval : state.intervals)
        state.results.add("interval", std::to_string(interval));
    for (const shell::Application::FrameSplit& split : state.splits)
        state.results.add("split", std::to_string(split.m_drawing) + " " + std::to_string(split.m_update) + " " +
                                       std::to_string(split.m_composition) + " " + std::to_string(split.m_ringWait));
    if (!state.results.save(state.parameters.m_result))
        Vudad::printMessage(Vudad::MessageError, "bench: %s cannot be written\n", state.parameters.m_result.c_str());
    gml::BuiltinGlobals::game_end_request.assign_int(1);
}

// The back buffer as the last frame left it, top row first, into "<result>.rgb".
void saveLastFrame()
{
    uint32_t width = 0, height = 0;
    uint8_t* image =
        shell::readBackBufferImage(shell::Application::GetInstance()->getRenderer(), &width, &height);
    if (!image)
        return;
    Run& state = run();
    std::FILE* file = std::fopen((state.parameters.m_result + ".rgb").c_str(), "wb");
    for (uint32_t row = height; file && row-- > 0;)
        std::fwrite(image + size_t(row) * width * 3, 1, size_t(width) * 3, file);
    if (file)
        std::fclose(file);
    Vudad::engineFree(image);
    state.results.add("image", std::to_string(width) + " " + std::to_string(height));
}

// The main thread's split of the frame before this one.
void addLastSplit()
{
    run().splits.push_back(shell::Application::GetInstance()->GetLastFrameSplit());
}

// The driver goes to the objects' room when that is the phase.
void startPhase(GMLObjectInstance*, GMLObjectInstance*)
{
    if (run().parameters.m_phase == "objects" && inRoom(bench::kRoomSprites))
        gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(bench::kRoomObjects));
}

// Frame by frame from the start of one draw event to the next: the warm-up, the measured frames,
// then one more frame whose draws are counted whole and which is read back in the frame after.
void drawSprites()
{
    Run& state = run();
    shell::Application& application = *shell::Application::GetInstance();
    const int measuredEnd = state.parameters.m_warmUp + state.parameters.m_frames;
    const int frame = state.frame++;
    const int64_t start = bench::nowTicks();
    if (frame > state.parameters.m_warmUp && frame <= measuredEnd) {
        state.intervals.push_back(start - state.lastStart);
        addLastSplit();
    }
    state.lastStart = start;
    if (frame == measuredEnd) {
        application.getRenderer().finish();
        state.drawsBefore = bench::drawCount();
    } else if (frame == measuredEnd + 1) {
        application.getRenderer().finish();
        const int64_t draws = bench::drawCount();
        state.results.add("draws", state.drawsBefore < 0 ? "-1" : std::to_string(draws - state.drawsBefore));
        saveLastFrame();
        endRun();
        return;
    }
    static const gml::GMLColor white = gml::GMLColor::fromBytes(255, 255, 255);
    gml::ResourceHandle* sprite = gml::GetSpriteHandle(state.parameters.m_sprite);
    for (const auto& [x, y] : state.positions)
        draw_sprite_ext(sprite, 0, x, y, 1.0, 1.0, 0.0, white, 1.0);
}

// The split of each frame before: the warm-up frames, then the measured ones.
void recordSplit()
{
    Run& state = run();
    const int frame = state.frame++;
    if (frame > state.parameters.m_warmUp && frame <= state.parameters.m_warmUp + state.parameters.m_frames)
        addLastSplit();
    else if (frame > state.parameters.m_warmUp + state.parameters.m_frames) {
        endRun();
    }
}

void driveFrame(GMLObjectInstance*, GMLObjectInstance*)
{
    const std::string& phase = run().parameters.m_phase;
    if (phase == "shell" && inRoom(bench::kRoomSprites))
        drawSprites();
    else if (phase == "objects" && inRoom(bench::kRoomObjects))
        recordSplit();
}

// The instances of the three objects: a velocity, a step counter and a running sum.
enum Variable : int32_t
{
    kSpeedX = 60,
    kSpeedY,
    kSteps,
    kSum,
    kAlarms
};

void createMover(GMLObjectInstance* self, GMLObjectInstance*)
{
    const int id = self->id();
    self->instanceVar(kSpeedX)->assign_real(1.5 + id % 5);
    self->instanceVar(kSpeedY)->assign_real(0.5 + id % 3);
    self->instanceVar(kSteps)->assign_int(0);
    self->instanceVar(kSum)->assign_real(0.0);
    self->instanceVar(kAlarms)->assign_int(0);
}

double wrap(double value, double size)
{
    return value >= size ? value - size : value < 0.0 ? value + size : value;
}

// Moves, wraps at the room's edges, reads and writes three variables, sets an alarm every 30 steps.
void stepMover(GMLObjectInstance* self, GMLObjectInstance*)
{
    gml::GMLVarHandle* x = self->instanceVar(gml::builtin::x);
    gml::GMLVarHandle* y = self->instanceVar(gml::builtin::y);
    x->assign_real(wrap(x->to_real() + self->instanceVar(kSpeedX)->to_real(), gml::BuiltinGlobals::room_width.to_int()));
    y->assign_real(wrap(y->to_real() + self->instanceVar(kSpeedY)->to_real(), gml::BuiltinGlobals::room_height.to_int()));
    gml::GMLVarHandle* steps = self->instanceVar(kSteps);
    steps->add_assign_int(1);
    gml::GMLVarHandle* sum = self->instanceVar(kSum);
    sum->assign_real(sum->to_real() * 0.5 + x->to_real());
    if (steps->to_int() % 30 == 0)
        self->instanceVar(gml::builtin::alarm)->element(0).assign_int(30);
}

void ringMover(GMLObjectInstance* self, GMLObjectInstance*)
{
    self->instanceVar(kAlarms)->add_assign_int(1);
}

void drawMover(GMLObjectInstance* self, GMLObjectInstance*)
{
    static const gml::GMLColor white = gml::GMLColor::fromBytes(255, 255, 255);
    draw_sprite_ext(self->instanceVar(gml::builtin::sprite_index)->as_sprite(), 0,
                    self->instanceVar(gml::builtin::x)->to_real(), self->instanceVar(gml::builtin::y)->to_real(),
                    1.0, 1.0, 0.0, white, 1.0);
}

template <int Object> constexpr ObjectEvent kMoverEvents[] = {
    {Object, EventType::Create, 0, createMover},
    {Object, EventType::Step, EventSub::NormalStep, stepMover},
    {Object, EventType::Alarm, 0, ringMover},
    {Object, EventType::Draw, 0, drawMover},
};

constexpr ObjectEvent kDriverEvents[] = {
    {bench::kObjectDriver, EventType::Create, 0, startPhase},
    {bench::kObjectDriver, EventType::Draw, 0, driveFrame},
};

constexpr ObjectEventList kModules[] = {kDriverEvents, kMoverEvents<bench::kObjectMovers[0]>,
                                        kMoverEvents<bench::kObjectMovers[1]>, kMoverEvents<bench::kObjectMovers[2]>};

} // namespace

game::GameModule benchModule()
{
    return {.name = "bench", .rank = game::Rank::Demo, .events = {std::begin(kModules), std::end(kModules)}, .roomCodes = {}};
}
