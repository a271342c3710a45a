#include "tools/bench/bench_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/application.h"
#include "app/rooms/room_manager.h"
#include "engine/core/log.h"
#include "game/game_modules.h"
#include "gml/events.h"
#include "gml/globals.h"
#include "names/rooms.h"
#include "tools/bench/bench_common.h"
#include "tools/bench/phase_runner.h"

namespace bench {

namespace {

constexpr char kRoomVariable[] = "VELLMARK_BENCH_ROOM";
constexpr char kFromVariable[] = "VELLMARK_BENCH_FROM"; // the road's cut: the room stands from then on
constexpr double kFrameGoalMs = 0.5;
constexpr double kMemoryGoalMiB = 160.0;
constexpr double kPhaseTimeLimitSeconds = 900.0;
// What a fresh installation holds: the game writes the rest (saves, settings, levels, logs).
constexpr const char* kInstalledFiles[] = {"Vellmark.wad", "Music", "Scripts", "Steam"};

// What the phase process records: the game's own event look-up, which it wraps, and the figures.
struct Recorder
{
    PhaseParameters parameters = phaseParameters();
    int room = std::atoi(std::getenv(kRoomVariable) ? std::getenv(kRoomVariable) : "-1");
    int from = std::atoi(std::getenv(kFromVariable) ? std::getenv(kFromVariable) : "0");
    gml::ObjectEventLookup gameEvents = nullptr;
    std::vector<shell::Application::FrameSplit> splits;
    ResultWriter results;
    int lastFrame = -1; // the application's frame count at the last record
    int frame = 0;      // frames in the measured room
    bool ended = false;
    bool firstFrameNoted = false;
};

Recorder& recorder()
{
    static Recorder instance;
    return instance;
}

bool inRoom(int room)
{
    return shell::Application::GetInstance()->GetRoomManager()->GetCurrentRoomIndex() == room;
}

// The kernel's peak resident memory of this process starts again from what is resident now.
void restartPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident memory in KiB since the start or the last restart; -1 when unreadable.
long peakMemory()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

void endRun()
{
    Recorder& state = recorder();
    state.ended = true;
    if (!state.results.save(state.parameters.m_result))
        Vudad::printMessage(Vudad::MessageError, "bench: %s cannot be written\n", state.parameters.m_result.c_str());
    gml::BuiltinGlobals::game_end_request.assign_int(1);
}

// Once a frame in the measured room, at its first draw look-up: the split of the frame before,
// after the warm-up; the run ends after the measured frames.
void recordFrame(Recorder& state, int frameCount)
{
    if (!inRoom(state.room) || frameCount < state.from)
        return;
    const int frame = state.frame++;
    // The room's own peak: the boot, the hub and the briefing before it have theirs.
    if (frame == 0) {
        state.results.add("before_peak", std::to_string(peakMemory()));
        restartPeakMemory();
    }
    const int measuredEnd = state.parameters.m_warmUp + state.parameters.m_frames;
    if (frame > state.parameters.m_warmUp && frame <= measuredEnd)
        state.splits.push_back(shell::Application::GetInstance()->GetLastFrameSplit());
    if (frame < measuredEnd)
        return;
    state.results.add("room_peak", std::to_string(peakMemory()));
    for (const shell::Application::FrameSplit& split : state.splits)
        state.results.add("split", std::to_string(split.m_drawing) + " " + std::to_string(split.m_update) + " " +
                                       std::to_string(split.m_composition) + " " + std::to_string(split.m_ringWait));
    endRun();
}

// The game's events as they are; the look-ups of draw events, made for every visible instance in
// every frame, mark the frames: in the game phase each frame in the measured room is recorded, in
// the menu phase the first game frame drawn is noted and the first frame in the menu's room ends the run.
EventFunction recordingEvent(int objectIndex, unsigned type, int sub)
{
    Recorder& state = recorder();
    const int frameCount = shell::Application::GetInstance()->getFrameCount();
    if (!state.ended && type == EventType::Draw && frameCount != state.lastFrame) {
        state.lastFrame = frameCount;
        if (state.parameters.m_phase == kGamePhase) {
            recordFrame(state, frameCount);
        } else {
            // The boot room may draw nothing before it moves on: then the first game frame drawn is
            // the menu's own.
            if (!state.firstFrameNoted) {
                state.firstFrameNoted = true;
                state.results.add("first", std::to_string(nowTicks()));
            }
            if (inRoom(rm::ResolutionChooser)) {
                state.results.add("menu", std::to_string(nowTicks()));
                endRun();
            }
        }
    }
    return state.gameEvents(objectIndex, type, sub);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// A line of the missions table: "<room> <recorded log> <frame> [<start folder>]", paths from the
// table's folder, "-" for no log.
struct Mission
{
    int room = -1;
    std::filesystem::path log;
    int cut = 0;
    std::filesystem::path start;
};

// Every mission of the table, in its order; none (with a line) when it has none.
std::vector<Mission> readMissions(const std::string& missions)
{
    std::vector<Mission> found;
    std::ifstream table(missions);
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string log, start;
        Mission mission;
        if (line.empty() || line[0] == '#' || !(fields >> mission.room >> log >> mission.cut))
            continue;
        const std::filesystem::path folder = std::filesystem::path(missions).parent_path();
        mission.log = log == "-" ? "" : folder / log;
        mission.start = fields >> start ? folder / start : "";
        found.push_back(mission);
    }
    if (found.empty())
        std::fprintf(stderr, "vellmark-bench: no mission in %s\n", missions.c_str());
    return found;
}

// The road into the room as an input log in the run's folder: the recorded log's lines before the
// mission's frame, or the fixed step alone.
bool writeRoad(const Mission& mission, const std::string& runFolder)
{
    std::ofstream road(runFolder + "/road.log");
    if (mission.log.empty())
        return bool(road << "0:Timestep:0.016660\n");
    std::ifstream recorded(mission.log);
    for (std::string event; recorded && std::getline(recorded, event);) {
        int frame = 0;
        if (std::sscanf(event.c_str(), "%d:", &frame) == 1 && frame < mission.cut)
            road << event << "\n";
    }
    return recorded.eof() && bool(road.flush());
}

bool freshCopy(const std::string& game, const std::string& folder, const std::filesystem::path& start = {})
{
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    for (const char* file : kInstalledFiles)
        std::filesystem::copy(game + "/" + file, folder + "/" + file, std::filesystem::copy_options::recursive, error);
    for (const auto& entry : std::filesystem::directory_iterator(game, error))
        if (entry.path().extension() == ".wav")
            std::filesystem::copy(entry.path(), folder + "/" + entry.path().filename().string(), error);
    if (!start.empty())
        std::filesystem::copy(start, folder, std::filesystem::copy_options::recursive, error);
    if (error)
        std::fprintf(stderr, "vellmark-bench: the game's data in %s cannot be copied: %s\n", game.c_str(),
                     error.message().c_str());
    return !error;
}

// One phase process of the game in the folder, with the arguments after the program's; its
// results, the time it was started at and its peak resident memory.
bool runGamePhase(const std::string& folder, const PhaseParameters& parameters, const Mission& mission,
                  const std::vector<std::string>& arguments, Results& results, int64_t& started, long& peak)
{
    setPhaseEnvironment(parameters);
    setenv(kRoomVariable, std::to_string(mission.room).c_str(), 1);
    setenv(kFromVariable, std::to_string(mission.cut).c_str(), 1);
    // The window the roads were recorded in (the start folders' saved size): their clicks are
    // window positions, and at another size they miss and the room is never reached.
    std::vector<std::string> command{programPath(), "-msaa=0"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::string output = parameters.m_result + ".log";
    started = nowTicks();
    const int status = waitForExit(spawnIn(folder, command, output), kPhaseTimeLimitSeconds, &peak);
    unsetenv(kPhaseVariable);
    unsetenv(kRoomVariable);
    unsetenv(kFromVariable);
    if (status != 0 || !loadResults(folder + "/" + parameters.m_result, results)) {
        std::fprintf(stderr, "vellmark-bench: the %s phase failed with status %d; its output is in %s/%s\n",
                     parameters.m_phase.c_str(), status, folder.c_str(), output.c_str());
        return false;
    }
    return true;
}

// One mission room entered as a player does and measured: its line of figures; false when its
// phase failed.
bool measureMission(const std::string& work, const GameOptions& options, const Mission& mission,
                    PhaseParameters parameters)
{
    const std::string folder = work + "/game_mission_" + std::to_string(mission.room);
    if (!freshCopy(options.folder, folder, mission.start) || !writeRoad(mission, folder))
        return false;
    std::ofstream(folder + "/run.txt") << "InputSource(road.log)\nFrames(100000000)\nQuit()\n";
    Results measured;
    int64_t started = 0;
    long peak = 0;
    if (!runGamePhase(folder, parameters, mission, {"-script=run.txt"}, measured, started, peak))
        return false;
    std::vector<double> parts[3], totals;
    const auto [first, last] = measured.equal_range("split");
    for (auto entry = first; entry != last; ++entry) {
        std::istringstream values(entry->second);
        double drawing = 0, update = 0, composition = 0;
        values >> drawing >> update >> composition;
        parts[0].push_back(update / 1e6);
        parts[1].push_back(drawing / 1e6);
        parts[2].push_back(composition / 1e6);
        totals.push_back((drawing + update + composition) / 1e6);
    }
    // Restarting the room's peak restarts the run's too (the kernel keeps one): the run's is the
    // larger of the room's and the one before it.
    const auto mebibytes = [&measured](const char* key) {
        const auto found = measured.find(key);
        return found == measured.end() ? -1.0 : double(std::atol(found->second.c_str())) / 1024.0;
    };
    const double roomMiB = mebibytes("room_peak");
    const double runMiB = std::max({double(peak) / 1024.0, mebibytes("before_peak"), roomMiB});
    std::printf("%6d %6d %8zu %9.3f %8.3f %8.3f %8.3f %7s %9.1f %9.1f %7s\n", mission.room, mission.cut, totals.size(),
                median(totals), median(parts[0]), median(parts[1]), median(parts[2]),
                median(totals) < kFrameGoalMs ? "met" : "MISSED", runMiB, roomMiB,
                roomMiB >= 0.0 && roomMiB < kMemoryGoalMiB ? "met" : "MISSED");
    return !totals.empty() && roomMiB >= 0.0;
}

} // namespace

gml::GameExports gamePhaseExports()
{
    static const std::vector<game::GameModule> modules = gameModules();
    gml::GameExports exports = game::installGameModules(modules);
    recorder().gameEvents = exports.objectEvent;
    exports.objectEvent = &recordingEvent;
    return exports;
}

bool measureGame(const std::string& work, const GameOptions& options, int frames, int warmUp)
{
    if (options.missions.empty())
        return true;
    const std::vector<Mission> missions = readMissions(options.missions);
    const std::string menuFolder = work + "/game_menu";
    if (missions.empty() || !freshCopy(options.folder, menuFolder))
        return false;

    PhaseParameters parameters;
    parameters.m_phase = kGamePhase;
    parameters.m_frames = frames;
    parameters.m_warmUp = warmUp;
    parameters.m_result = "game.txt";
    std::printf("\n(game) every room of the missions table, entered as a player does from the boot, %d frames after %d "
                "of warm-up each, fixed step, the window the roads were recorded in, medians in ms; peak resident memory in "
                "MiB of the whole run from the boot (run) and of the room from its first frame (room)\n",
                frames, warmUp);
    std::printf("    goals: main thread < %.1f ms a frame, peak < %.0f MiB in every room\n", kFrameGoalMs,
                kMemoryGoalMiB);
    std::printf("%6s %6s %8s %9s %8s %8s %8s %7s %9s %9s %7s\n", "room", "from", "frames", "main", "step", "draw",
                "compose", "goal", "run MiB", "room MiB", "goal");
    bool good = true;
    for (const Mission& mission : missions)
        good = measureMission(work, options, mission, parameters) && good;

    parameters.m_phase = kMenuPhase;
    parameters.m_result = "menu.txt";
    Results menu;
    int64_t menuStarted = 0;
    long menuPeak = 0;
    const bool menuRan = runGamePhase(menuFolder, parameters, missions.front(), {}, menu, menuStarted, menuPeak);
    const auto since = [&](const char* key) {
        const auto found = menu.find(key);
        return found == menu.end() ? -1.0 : double(std::atoll(found->second.c_str()) - menuStarted) / 1e6;
    };
    if (menuRan)
        std::printf("    start to the menu's first frame (room %d, a plain start, the splash paced): %.1f ms; to the "
                    "first game frame drawn %.1f ms; peak %.1f MiB\n",
                    rm::ResolutionChooser, since("menu"), since("first"), double(menuPeak) / 1024.0);
    return good && menuRan;
}

} // namespace bench
