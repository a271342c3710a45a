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
#include "names/objects.h"
#include "names/rooms.h"
#include "tools/bench/bench_common.h"
#include "tools/bench/phase_runner.h"

namespace bench {

namespace {

constexpr char kRoomVariable[] = "VELLMARK_BENCH_ROOM";
constexpr double kFrameGoalMs = 2.0;
constexpr double kMemoryGoalMiB = 200.0 * 1e6 / (1024.0 * 1024.0);
constexpr double kPhaseTimeLimitSeconds = 900.0;
// What a fresh installation holds: the game writes the rest (saves, settings, levels, logs).
constexpr const char* kInstalledFiles[] = {"Vellmark.wad", "Music", "Scripts", "Steam"};

// What the phase process records: the game's own event look-up, which it wraps, and the figures.
struct Recorder
{
    PhaseParameters parameters = phaseParameters();
    int room = std::atoi(std::getenv(kRoomVariable) ? std::getenv(kRoomVariable) : "-1");
    gml::ObjectEventLookup gameEvents = nullptr;
    EventFunction playerBeginStep = nullptr;
    std::vector<shell::Application::FrameSplit> splits;
    ResultWriter results;
    int frame = 0;
    bool ended = false;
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

void endRun()
{
    Recorder& state = recorder();
    state.ended = true;
    if (!state.results.save(state.parameters.m_result))
        Vudad::printMessage(Vudad::MessageError, "bench: %s cannot be written\n", state.parameters.m_result.c_str());
    gml::BuiltinGlobals::game_end_request.assign_int(1);
}

// Once a frame in the mission room, before the Player's own begin step: the split of the frame
// before, after the warm-up; the run ends after the measured frames.
void recordingBeginStep(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
    Recorder& state = recorder();
    if (!state.ended && inRoom(state.room)) {
        const int frame = state.frame++;
        const int measuredEnd = state.parameters.m_warmUp + state.parameters.m_frames;
        if (frame > state.parameters.m_warmUp && frame <= measuredEnd)
            state.splits.push_back(shell::Application::GetInstance()->GetLastFrameSplit());
        if (frame == measuredEnd) {
            for (const shell::Application::FrameSplit& split : state.splits)
                state.results.add("split", std::to_string(split.m_drawing) + " " + std::to_string(split.m_update) +
                                               " " + std::to_string(split.m_composition) + " " +
                                               std::to_string(split.m_ringWait));
            endRun();
        }
    }
    if (state.playerBeginStep)
        state.playerBeginStep(self, other);
}

// The game's events, with the recorder before the Player's begin step in the game phase; in the
// menu phase the first draw in the menu's room marks its first frame and ends the run.
EventFunction recordingEvent(int objectIndex, unsigned type, int sub)
{
    Recorder& state = recorder();
    const EventFunction event = state.gameEvents(objectIndex, type, sub);
    if (state.parameters.m_phase == kGamePhase && objectIndex == obj::Player && type == EventType::Step &&
        sub == EventSub::BeginStep) {
        state.playerBeginStep = event;
        return recordingBeginStep;
    }
    if (state.parameters.m_phase == kMenuPhase && !state.ended && type == EventType::Draw &&
        inRoom(rm::ResolutionChooser)) {
        state.results.add("menu", std::to_string(nowTicks()));
        endRun();
    }
    return event;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The first mission of the table: its room, and the road into it written as an input log into the
// run's folder.
bool writeRoad(const std::string& missions, const std::string& runFolder, int& room)
{
    std::ifstream table(missions);
    std::string line, log;
    int cut = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        if (line.empty() || line[0] == '#' || !(fields >> room >> log >> cut))
            continue;
        std::ifstream recorded(std::filesystem::path(missions).parent_path() / log);
        std::ofstream road(runFolder + "/road.log");
        for (std::string event; recorded && std::getline(recorded, event);) {
            int frame = 0;
            if (std::sscanf(event.c_str(), "%d:", &frame) == 1 && frame < cut)
                road << event << "\n";
        }
        return recorded.eof() && bool(road.flush());
    }
    std::fprintf(stderr, "vellmark-bench: no mission in %s\n", missions.c_str());
    return false;
}

bool freshCopy(const std::string& game, const std::string& folder)
{
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    for (const char* file : kInstalledFiles)
        std::filesystem::copy(game + "/" + file, folder + "/" + file, std::filesystem::copy_options::recursive, error);
    for (const auto& entry : std::filesystem::directory_iterator(game, error))
        if (entry.path().extension() == ".wav")
            std::filesystem::copy(entry.path(), folder + "/" + entry.path().filename().string(), error);
    if (error)
        std::fprintf(stderr, "vellmark-bench: the game's data in %s cannot be copied: %s\n", game.c_str(),
                     error.message().c_str());
    return !error;
}

// One phase process of the game in the folder, with the arguments after the program's; its
// results, the time it was started at and its peak resident memory.
bool runGamePhase(const std::string& folder, const PhaseParameters& parameters, int room,
                  const std::vector<std::string>& arguments, Results& results, int64_t& started, long& peak)
{
    setPhaseEnvironment(parameters);
    setenv(kRoomVariable, std::to_string(room).c_str(), 1);
    std::vector<std::string> command{programPath(), "-resolution=720p", "-msaa=0"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::string output = parameters.m_result + ".log";
    started = nowTicks();
    const int status = waitForExit(spawnIn(folder, command, output), kPhaseTimeLimitSeconds, &peak);
    unsetenv(kPhaseVariable);
    unsetenv(kRoomVariable);
    if (status != 0 || !loadResults(folder + "/" + parameters.m_result, results)) {
        std::fprintf(stderr, "vellmark-bench: the %s phase failed with status %d; its output is in %s/%s\n",
                     parameters.m_phase.c_str(), status, folder.c_str(), output.c_str());
        return false;
    }
    return true;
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
    const std::string missionFolder = work + "/game_mission", menuFolder = work + "/game_menu";
    int room = -1;
    if (!freshCopy(options.folder, missionFolder) || !freshCopy(options.folder, menuFolder) ||
        !writeRoad(options.missions, missionFolder, room))
        return false;
    std::ofstream(missionFolder + "/run.txt") << "InputSource(road.log)\nFrames(100000000)\nQuit()\n";

    PhaseParameters parameters;
    parameters.m_phase = kGamePhase;
    parameters.m_frames = frames;
    parameters.m_warmUp = warmUp;
    parameters.m_result = "game.txt";
    Results mission, menu;
    int64_t started = 0, menuStarted = 0;
    long peak = 0, menuPeak = 0;
    if (!runGamePhase(missionFolder, parameters, room, {"-script=run.txt"}, mission, started, peak))
        return false;
    parameters.m_phase = kMenuPhase;
    parameters.m_result = "menu.txt";
    const bool menuRan = runGamePhase(menuFolder, parameters, room, {}, menu, menuStarted, menuPeak);

    std::vector<double> parts[3], totals;
    const auto [first, last] = mission.equal_range("split");
    for (auto entry = first; entry != last; ++entry) {
        std::istringstream values(entry->second);
        double drawing = 0, update = 0, composition = 0;
        values >> drawing >> update >> composition;
        parts[0].push_back(update / 1e6);
        parts[1].push_back(drawing / 1e6);
        parts[2].push_back(composition / 1e6);
        totals.push_back((drawing + update + composition) / 1e6);
    }
    std::printf("\n(d) the game: its first mission room (room %d), %zu frames after %d of warm-up, fixed step, medians\n",
                room, totals.size(), warmUp);
    std::printf("    main thread per frame %.3f ms = step %.3f + draw %.3f + composition %.3f; goal < %.0f ms\n",
                median(totals), median(parts[0]), median(parts[1]), median(parts[2]), kFrameGoalMs);
    std::printf("    peak resident memory %.1f MiB over the run from the boot; goal < %.1f MiB (200 MB)\n",
                double(peak) / 1024.0, kMemoryGoalMiB);
    const auto menuFrame = menu.find("menu");
    if (menuRan && menuFrame != menu.end())
        std::printf("    start to the menu's first frame (room %d, a plain start, the splash paced): %.1f ms\n",
                    rm::ResolutionChooser, double(std::atoll(menuFrame->second.c_str()) - menuStarted) / 1e6);
    return !totals.empty() && menuRan;
}

} // namespace bench
