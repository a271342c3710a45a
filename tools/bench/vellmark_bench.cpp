// vellmark-bench: the shell's sprite throughput against SDL's own renderer, the main thread's
// cost per instance, the start time of `vellmark` and the read of a room's saved tiles, on this
// machine.
//
//   vellmark-bench [--frames=N] [--warm-up=N] [--sprites=N,...] [--small-sprites=N,...]
//                  [--instances=N] [--starts=N] [--sdl-blend=blend|add] [--work=FOLDER]
//                  [--demo=FOLDER] [--game=FOLDER] [--missions=FILE] [--keep]
//
// The parent writes the bench data into a scratch folder and runs each phase as a child process
// of this program started there (the folder goes at the end of a good run unless --keep or --work
// is given): the shell's Application is made at static initialisation, so its
// working folder must be right before main. Its figures are benchmark figures; only a play build
// (optimised, no sanitizers) gives figures that count.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/rooms/tile_layer_list.h"
#include "assets/byte_stream.h"
#include "engine/framework/framework_main.h"
#include "game/tables/module.h"
#include "gml/events.h"
#include "tools/bench/bench_common.h"
#include "tools/bench/bench_data.h"
#include "tools/bench/bench_game.h"
#include "tools/bench/phase_runner.h"
#include "tools/bench/sdl_renderer_side.h"

namespace {

// Made before main, as the shell expects, in a phase process of the shell only. It goes before
// main returns: the shell's own statics, which it uses until its end, may be gone after.
std::unique_ptr<shell::Application> g_application(
    bench::isPhaseProcess() && bench::phaseParameters().m_phase != "sdl" ? new shell::Application : nullptr);

constexpr char kEglLibrary[] = "libvellmark_bench_egl.so";

#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kPlayBuild = true;
#else
constexpr bool kPlayBuild = false;
#endif

struct Options
{
    int frames = 600;
    int warmUp = 60;
    std::vector<int> largeSprites{500, 2000, 10000};
    std::vector<int> smallSprites{20000};
    int instances = 300;
    int starts = 10;
    std::string sdlBlend = "blend";
    std::string work;
    std::string demo;
    bench::GameOptions game;
    bool keep = false;
};

// What the figures aim at on the reference machine: a ratio (SDL / shell) at least this for the
// sprite cases, the main thread's frame and the start below these.
struct SpriteGoal
{
    int sprite;
    int count;
    double ratio;
};
constexpr SpriteGoal kSpriteGoals[] = {
    {bench::kSpriteLarge, 500, 1.3},
    {bench::kSpriteLarge, 2000, 1.3},
    {bench::kSpriteLarge, 10000, 1.3},
    {bench::kSpriteSmall, 20000, 1.5},
};
constexpr double kMainThreadGoalMs = 1.0;
constexpr double kStartGoalMs = 100.0;
constexpr double kTileReadGoalMs = 1000.0;

std::string spriteGoal(int sprite, int count)
{
    for (const SpriteGoal& goal : kSpriteGoals)
        if (goal.sprite == sprite && goal.count == count) {
            char text[16];
            std::snprintf(text, sizeof(text), ">=%.2f", goal.ratio);
            return text;
        }
    return "-";
}

double mebibytes(long kilobytes)
{
    return double(kilobytes) / 1024.0;
}

std::vector<int> numberList(const std::string& text)
{
    std::vector<int> numbers;
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');)
        if (!item.empty())
            numbers.push_back(std::atoi(item.c_str()));
    return numbers;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
        if (name == "--frames")
            options.frames = std::atoi(value.c_str());
        else if (name == "--warm-up")
            options.warmUp = std::atoi(value.c_str());
        else if (name == "--sprites")
            options.largeSprites = numberList(value);
        else if (name == "--small-sprites")
            options.smallSprites = numberList(value);
        else if (name == "--instances")
            options.instances = std::atoi(value.c_str());
        else if (name == "--starts")
            options.starts = std::atoi(value.c_str());
        else if (name == "--sdl-blend" && (value == "blend" || value == "add"))
            options.sdlBlend = value;
        else if (name == "--work")
            options.work = value;
        else if (name == "--demo")
            options.demo = value;
        else if (name == "--game")
            options.game.folder = value;
        else if (name == "--missions")
            options.game.missions = value;
        else if (argument == "--keep")
            options.keep = true;
        else
            return false;
    }
    return options.frames > 0 && options.warmUp >= 0 && options.instances >= 0 && options.starts >= 0;
}

double mean(const std::vector<double>& values)
{
    double sum = 0.0;
    for (const double value : values)
        sum += value;
    return values.empty() ? 0.0 : sum / double(values.size());
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

std::vector<double> firstValues(const bench::Results& results, const std::string& key, size_t column = 0)
{
    std::vector<double> values;
    const auto [first, last] = results.equal_range(key);
    for (auto entry = first; entry != last; ++entry) {
        std::stringstream line(entry->second);
        double value = 0.0;
        for (size_t i = 0; i <= column; ++i)
            line >> value;
        values.push_back(value);
    }
    return values;
}

std::string firstText(const bench::Results& results, const std::string& key)
{
    const auto found = results.find(key);
    return found == results.end() ? "" : found->second;
}

// The main thread's time of each recorded frame without ring waits, and those waits.
struct MainThread
{
    std::vector<double> parts[4]; // drawing, update, composition, ring waits
    std::vector<double> totals;
};

MainThread mainThreadSplits(const bench::Results& results)
{
    MainThread main;
    for (size_t column = 0; column < 4; ++column)
        main.parts[column] = firstValues(results, "split", column);
    for (size_t frame = 0; frame < main.parts[0].size(); ++frame)
        main.totals.push_back(main.parts[0][frame] + main.parts[1][frame] + main.parts[2][frame]);
    return main;
}

// One phase process in the folder: the shell's under a script that runs frames until the phase
// ends the game, SDL's without one. Its results and peak resident memory, or false.
bool runPhase(const std::string& folder, const bench::PhaseParameters& parameters, bench::Results& results,
              long* peakKilobytes = nullptr)
{
    bench::setPhaseEnvironment(parameters);
    const std::string program = bench::programPath();
    // The phases draw through the counting EGL library beside this program; `vellmark`'s starts
    // do not.
    setenv(bench::kEglLibraryVariable, (std::filesystem::path(program).parent_path() / kEglLibrary).c_str(), 1);
    std::vector<std::string> arguments{program};
    if (parameters.m_phase != "sdl")
        arguments.insert(arguments.end(), {"-resolution=720p", "-msaa=0", "-script=run.txt"});
    std::filesystem::remove(folder + "/" + parameters.m_result);
    const std::string output = parameters.m_result + ".log";
    const int status = bench::waitForExit(bench::spawnIn(folder, arguments, output), 900.0, peakKilobytes);
    unsetenv(bench::kPhaseVariable);
    unsetenv(bench::kEglLibraryVariable);
    if (status != 0 || !bench::loadResults(folder + "/" + parameters.m_result, results)) {
        std::fprintf(stderr, "vellmark-bench: the %s phase failed with status %d; its output is in %s/%s\n",
                     parameters.m_phase.c_str(), status, folder.c_str(), output.c_str());
        return false;
    }
    return true;
}

// The two read-backs agree within 1 in every channel of every pixel; else the count of pixels
// that do not and the first of them.
bool sameImages(const std::string& shellFile, const std::string& sdlFile, std::string& verdict)
{
    std::ifstream shellIn(shellFile, std::ios::binary), sdlIn(sdlFile, std::ios::binary);
    const std::vector<char> shell{std::istreambuf_iterator<char>(shellIn), {}};
    const std::vector<char> sdl{std::istreambuf_iterator<char>(sdlIn), {}};
    const size_t expected = size_t(bench::kWindowWidth) * bench::kWindowHeight * 3;
    if (shell.size() != expected || sdl.size() != expected) {
        verdict = "missing read-back";
        return false;
    }
    size_t differing = 0, first = 0;
    for (size_t pixel = 0; pixel < expected / 3; ++pixel) {
        bool differs = false;
        for (size_t channel = 0; channel < 3; ++channel)
            differs |= std::abs(int(uint8_t(shell[pixel * 3 + channel])) - int(uint8_t(sdl[pixel * 3 + channel]))) > 1;
        if (differs && differing++ == 0)
            first = pixel;
    }
    if (differing == 0) {
        verdict = "equal";
        return true;
    }
    const auto rgb = [&](const std::vector<char>& image) {
        char text[32];
        std::snprintf(text, sizeof(text), "%d,%d,%d", uint8_t(image[first * 3]), uint8_t(image[first * 3 + 1]),
                      uint8_t(image[first * 3 + 2]));
        return std::string(text);
    };
    verdict = "DIFFERENT: " + std::to_string(differing) + " pixels, first (" +
              std::to_string(first % bench::kWindowWidth) + ", " + std::to_string(first / bench::kWindowWidth) +
              ") shell " + rgb(shell) + " SDL " + rgb(sdl);
    return false;
}

// (a) Each count drawn by the shell and by SDL's renderer, compared.
bool measureSprites(const std::string& folder, const Options& options, std::string& glRenderer)
{
    struct Case
    {
        int sprite;
        int count;
    };
    std::vector<Case> cases;
    for (const int count : options.largeSprites)
        cases.push_back({bench::kSpriteLarge, count});
    for (const int count : options.smallSprites)
        cases.push_back({bench::kSpriteSmall, count});

    bool good = true;
    // Frames may come in bursts (a present that does not wait lets one side run ahead, then stall):
    // sprites per second and the ratio are taken from the mean frame time, the throughput, with the
    // medians beside them.
    std::printf("\n(a) sprite throughput, %dx%d, %d frames after %d of warm-up; frame-to-frame times, sprites per "
                "second and ratio (SDL / shell) from the means\n",
                bench::kWindowWidth, bench::kWindowHeight, options.frames, options.warmUp);
    std::printf("%8s %6s %11s %11s %11s %11s %12s %12s %6s %6s %9s %8s %8s %9s %7s  %s\n", "sprites", "size",
                "shell med", "SDL med", "shell mean", "SDL mean", "shell spr/s", "SDL spr/s", "ratio", "goal", "draws",
                "main ms", "wait ms", "shell MiB", "SDL MiB", "images");
    for (const Case& spriteCase : cases) {
        const int side = bench::spriteSide(spriteCase.sprite);
        bench::Results results[2];
        long peaks[2] = {};
        const char* sides[2] = {"shell", "sdl"};
        bool ran = true;
        for (int i = 0; i < 2; ++i) {
            bench::PhaseParameters parameters;
            parameters.m_phase = sides[i];
            parameters.m_sprites = spriteCase.count;
            parameters.m_sprite = spriteCase.sprite;
            parameters.m_frames = options.frames;
            parameters.m_warmUp = options.warmUp;
            parameters.m_blend = options.sdlBlend;
            parameters.m_result = std::string(sides[i]) + "_" + std::to_string(side) + "_" +
                                  std::to_string(spriteCase.count) + ".txt";
            ran = runPhase(folder, parameters, results[i], &peaks[i]) && ran;
        }
        if (!ran) {
            good = false;
            continue;
        }
        if (glRenderer.empty())
            glRenderer = firstText(results[1], "renderer");
        const std::vector<double> shellTimes = firstValues(results[0], "interval");
        const std::vector<double> sdlTimes = firstValues(results[1], "interval");
        const double shell = mean(shellTimes) / 1e6, sdl = mean(sdlTimes) / 1e6;
        std::string verdict;
        const std::string base = folder + "/";
        good = sameImages(base + "shell_" + std::to_string(side) + "_" + std::to_string(spriteCase.count) + ".txt.rgb",
                          base + "sdl_" + std::to_string(side) + "_" + std::to_string(spriteCase.count) + ".txt.rgb",
                          verdict) &&
               good;
        const std::string draws = firstText(results[0], "draws") + "/" + firstText(results[1], "draws");
        // The shell's main thread in render (without ring waits) and its waits on the ring.
        const MainThread main = mainThreadSplits(results[0]);
        std::printf("%8d %3dx%-2d %11.3f %11.3f %11.3f %11.3f %12.0f %12.0f %6.2f %6s %9s %8.3f %8.3f %9.1f %7.1f  %s\n",
                    spriteCase.count, side, side, median(shellTimes) / 1e6, median(sdlTimes) / 1e6, shell, sdl,
                    spriteCase.count / shell * 1e3, spriteCase.count / sdl * 1e3, sdl / shell,
                    spriteGoal(spriteCase.sprite, spriteCase.count).c_str(), draws.c_str(), median(main.totals) / 1e6,
                    median(main.parts[3]) / 1e6, mebibytes(peaks[0]), mebibytes(peaks[1]), verdict.c_str());
        std::fflush(stdout);
    }
    return good;
}

// (b) The main thread's split over the room of movers.
bool measureMainThread(const std::string& folder, const Options& options)
{
    bench::PhaseParameters parameters;
    parameters.m_phase = "objects";
    parameters.m_frames = options.frames;
    parameters.m_warmUp = options.warmUp;
    parameters.m_result = "objects.txt";
    bench::Results results;
    long peak = 0;
    if (!runPhase(folder, parameters, results, &peak))
        return false;
    const MainThread main = mainThreadSplits(results);
    const std::vector<double>(&parts)[4] = main.parts;
    const std::vector<double>& totals = main.totals;
    const double total = median(totals);
    const int instances = std::max(options.instances, 1);
    std::printf("\n(b) main thread in render up to the limiter, %d instances of three objects, %zu frames, medians\n",
                options.instances, totals.size());
    std::printf("    per frame %.0f ns = drawing %.0f + update %.0f + composition %.0f (medians of each part); goal < %.0f ms\n",
                total, median(parts[0]), median(parts[1]), median(parts[2]), kMainThreadGoalMs);
    std::printf("    per instance %.0f ns (drawing %.0f, update %.0f)\n", total / instances, median(parts[0]) / instances,
                median(parts[1]) / instances);
    std::printf("    waits on a full command ring, not counted above: median %.0f ns a frame, largest %.0f ns\n",
                median(parts[3]), parts[3].empty() ? 0.0 : *std::max_element(parts[3].begin(), parts[3].end()));
    std::printf("    peak resident memory %.1f MiB\n", mebibytes(peak));
    return !totals.empty();
}

// (c) `vellmark` itself in a copy of the demo folder: the time from its start to a line of its
// log, or to its exit.
bool measureStarts(const std::string& folder, const Options& options)
{
    if (options.starts == 0)
        return true;
    struct StartKind
    {
        const char* what;
        const char* script; // null: a plain start
        const char* line;   // null: until the program exits
        double goalMs;      // 0: none
    };
    // The lines logged just before the window is made and just after the GL context is current:
    // between them lie the driver's loading and its start, which no code of the game shortens.
    static constexpr const char* kDriverStart[2] = {"Module set:", "GPU Info:"};
    static constexpr StartKind kKinds[] = {
        {"to \"Initialization Done!\" in debug.log", nullptr, "Initialization Done!", kStartGoalMs},
        {"to the exit of a run quitting after its first frame", "Frames(1)\nQuit()\n", nullptr, 0.0},
        {"to the first \"Loaded Room\" (splash frames unpaced)", "Frames(100000000)\nQuit()\n", "Loaded Room", 0.0},
    };
    const std::string program = std::filesystem::path(bench::programPath()).parent_path() / "vellmark";
    const std::string copy = folder + "/start";
    std::error_code error;
    std::filesystem::remove_all(copy, error);
    std::filesystem::copy(options.demo, copy, std::filesystem::copy_options::recursive, error);
    if (error) {
        std::fprintf(stderr, "vellmark-bench: the demo folder %s cannot be copied: %s\n", options.demo.c_str(),
                     error.message().c_str());
        return false;
    }
    std::printf("\n(c) start of vellmark in a copy of the demo folder, median of %d runs\n", options.starts);
    bool good = true;
    for (const StartKind& kind : kKinds) {
        std::vector<std::string> arguments{program};
        if (kind.script) {
            std::ofstream(copy + "/start.txt") << kind.script;
            arguments.push_back("-script=start.txt");
        }
        std::vector<double> times, driverTimes;
        long peak = 0;
        bool allReached = true;
        for (int run = 0; run < options.starts; ++run) {
            std::filesystem::remove(copy + "/debug.log", error);
            const int64_t start = bench::nowTicks();
            const pid_t child = bench::spawnIn(copy, arguments, "output.txt");
            bool reached = false;
            if (kind.line) {
                int64_t driverSeen[2] = {-1, -1};
                // The log is opened, written and closed for every line, so it is whole whenever read.
                while (!reached && bench::nowTicks() - start < int64_t(120e9)) {
                    std::ifstream log(copy + "/debug.log");
                    const std::string text{std::istreambuf_iterator<char>(log), {}};
                    for (int end = 0; end < 2; ++end)
                        if (driverSeen[end] < 0 && text.find(kDriverStart[end]) != std::string::npos)
                            driverSeen[end] = bench::nowTicks();
                    reached = text.find(kind.line) != std::string::npos;
                    if (!reached)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                times.push_back(double(bench::nowTicks() - start));
                if (driverSeen[0] >= 0 && driverSeen[1] >= 0)
                    driverTimes.push_back(double(driverSeen[1] - driverSeen[0]));
                long runPeak = 0;
                bench::stopChild(child, &runPeak);
                peak = std::max(peak, runPeak);
            } else {
                long runPeak = 0;
                reached = bench::waitForExit(child, 120.0, &runPeak) == 0;
                times.push_back(double(bench::nowTicks() - start));
                peak = std::max(peak, runPeak);
            }
            allReached = allReached && reached;
        }
        char goal[32] = "";
        if (kind.goalMs > 0.0)
            std::snprintf(goal, sizeof(goal), ", goal < %.0f ms", kind.goalMs);
        std::printf("    %-55s %8.1f ms%s, peak %.1f MiB%s\n", kind.what, median(times) / 1e6, goal, mebibytes(peak),
                    allReached ? "" : "  (not reached)");
        if (kind.goalMs > 0.0 && !driverTimes.empty())
            std::printf("      of which the window and the GL driver's start (\"%s\" to \"%s\") %.1f ms\n",
                        kDriverStart[0], kDriverStart[1], median(driverTimes) / 1e6);
        good = good && allReached;
    }
    return good;
}

// (d) A room's saved tiles read back: 50,000, half in one layer and half in a layer each, every
// layer going last. Each tile once went into its layer by a sort of the whole layer.
bool measureTileRead()
{
    constexpr int32_t kTiles = 50000;
    constexpr int kRuns = 5;
    shell::TileLayerList tiles;
    for (int32_t n = 0; n < kTiles; ++n)
        tiles.AddTile(n, 0, 0, 0, 0, 1, 1, n % 2 ? n : -1, 1.0f);
    ByteStream stream;
    if (stream.Allocate(0) != 0)
        return false;
    ByteStreamWriter out(stream);
    tiles.Write(out);
    stream.size = out.GetPosition();
    std::vector<double> times;
    bool good = true;
    for (int run = 0; run < kRuns; ++run) {
        stream.position = 0;
        ByteStreamReader in(stream);
        shell::TileLayerList read;
        const int64_t start = bench::nowTicks();
        good = read.Read(in) == 0 && read.allTiles().size() == size_t(kTiles) && good;
        times.push_back(double(bench::nowTicks() - start));
    }
    stream.Close();
    std::printf("\n(d) readers, median of %d runs\n", kRuns);
    std::printf("    %-55s %8.1f ms, goal < %.0f ms%s\n", "50,000 saved tiles read back into their layers",
                median(times) / 1e6, kTileReadGoalMs, good ? "" : "  (read failed)");
    return good;
}

// Runs with the arguments its parent gave it.
int runPhaseProcess(int argc, char** argv)
{
    const bench::PhaseParameters parameters = bench::phaseParameters();
    if (parameters.m_phase == "sdl")
        return bench::runSdlRendererSide(parameters);
    if (parameters.m_phase == bench::kGamePhase || parameters.m_phase == bench::kMenuPhase) {
        gml::installGameExports(bench::gamePhaseExports());
    } else {
        const game::GameModule modules[] = {benchModule()};
        gml::installGameExports(game::installGameModules(modules));
    }
    const int result = Vudad::PFramework::frameworkMain(argc, argv);
    const bool startFailed = g_application->HasStartFailed();
    g_application.reset();
    return result == 0 && startFailed ? 1 : result;
}

} // namespace

// SDL and Mesa keep allocations until exit that are not ours to free.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    if (bench::isPhaseProcess())
        return runPhaseProcess(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known

    Options options;
    const std::filesystem::path binary = std::filesystem::path(bench::programPath()).parent_path();
    options.demo = (binary.parent_path() / "demo").string();
    options.game.folder = (binary.parent_path() / "game").string();
    const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    if (help || !parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: vellmark-bench [--frames=N] [--warm-up=N] [--sprites=N,...] "
                             "[--small-sprites=N,...] [--instances=N] [--starts=N] [--sdl-blend=blend|add] "
                             "[--work=FOLDER] [--demo=FOLDER] [--game=FOLDER] [--missions=FILE] [--keep]\n");
        return help ? 0 : 2;
    }
    // Headless defaults, as the tests have them; whatever the caller set wins.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 0);

    std::string folder = options.work;
    const bool scratch = folder.empty();
    if (scratch) {
        char made[] = "/tmp/vellmark-bench-XXXXXX";
        if (!mkdtemp(made)) {
            std::perror("vellmark-bench: scratch folder");
            return 1;
        }
        folder = made;
    }
    std::filesystem::create_directories(folder);
    folder = std::filesystem::absolute(folder).string();
    if (!bench::writeBenchData(folder, options.demo, options.instances))
        return 1;
    std::ofstream(folder + "/run.txt") << "Frames(100000000)\nQuit()\n";

    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("vellmark-bench in %s%s\n", folder.c_str(),
                kPlayBuild ? " (play build)"
                           : "\nWARNING: not the play build (debug or sanitizer build): these figures do not count");
    std::string glRenderer;
    bool good = measureSprites(folder, options, glRenderer);
    good = measureMainThread(folder, options) && good;
    good = measureStarts(folder, options) && good;
    good = bench::measureGame(folder, options.game, options.frames, options.warmUp) && good;
    good = measureTileRead() && good;
    std::printf("\nmachine: %u cores, GL_RENDERER %s, LP_NUM_THREADS %s\n", std::thread::hardware_concurrency(),
                glRenderer.empty() ? "unknown" : glRenderer.c_str(), threads ? threads : "unset");
    if (!kPlayBuild)
        std::printf("WARNING: not the play build: these figures do not count\n");
    // A failed run keeps the phases' output for the reader.
    if (scratch && !options.keep && good) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    } else {
        std::printf("the bench's files stay in %s\n", folder.c_str());
    }
    return good ? 0 : 1;
}
