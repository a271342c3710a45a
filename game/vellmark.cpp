// The program's entry, at the top of every layer: it installs the game's registrations and the
// framework runs the one application object.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "assets/archive_manager.h"
#include "engine/core/log.h"
#include "engine/framework/command_line_options.h"
#include "engine/framework/framework_main.h"
#include "game/demo/demo_module.h"
#include "game/game_modules.h"
#include "game/tables/module.h"
#include "game/watch/watch.h"

namespace {

// The game's own extras ship here; of all files, only these may be opened on the desktop.
constexpr char kExtrasFolder[] = "Extras";
constexpr int kReplayMismatchExitCode = 3;
constexpr int kWatchBreachExitCode = 4;

// Built before main, as the shell expects: it opens the archive and starts the log.
shell::Application g_application;

// The archive entry by which the data kit marks demo and test data, and its two texts.
constexpr char kDataSetEntry[] = "DataSet";
constexpr std::string_view kDemoDataSet = "demo";
constexpr std::string_view kTestDataSet = "test";

// The modules the archive's data asks for, lowest first: the demo's in place of the game's for
// demo data (its objects and rooms are not the game's), the game's with the scenario probe for
// test data, the game's alone otherwise.
std::vector<game::GameModule> moduleSet(ArchiveManager& archive, std::string& setName)
{
    std::vector<game::GameModule> game = gameModules();
    setName = "game";
    if (!archive.Contains(kDataSetEntry))
        return game;
    const ArchiveEntryHandle entry = archive.GetEntry(kDataSetEntry, true);
    const std::string mark(reinterpret_cast<const char*>(entry.data), entry.size);
    archive.ReleaseEntry(entry);
    if (mark == kDemoDataSet) {
        setName = mark;
        return {demo::demoModule()};
    }
    if (mark == kTestDataSet) {
        setName = mark;
        game.push_back(demo::scenarioProbeModule());
        return game;
    }
    Vudad::printMessage(Vudad::MessageWarning, "The archive's data set \"%.32s\" is unknown: the game's modules run\n",
                        mark.c_str());
    return game;
}

// The watch as the program runs it (-watch=1): a breach is one line in the log and ends the run,
// which then fails with its own exit code. Its memory of the last step is the program's.
class WatchedSteps final : public shell::IStepCheck
{
public:
    void stepped(int frame, bool roomEntered, bool gameLoaded) override
    {
        const game::WatchStep step{frame, roomEntered, gameLoaded, where(frame)};
        const std::span<const game::WatchBreach> breaches = m_watch.check(step);
        for (const game::WatchBreach& breach : breaches)
            Vudad::printMessage(Vudad::MessageError, "%s\n", breach.line.c_str());
        if (!breaches.empty())
            g_application.setQuit(1);
    }

    void placingBegins() override { m_watch.placingBegins(); }
    void placingEnds() override { m_watch.placingEnds(); }

    bool breached() const { return !m_watch.breaches().empty(); }

private:
    // The file that plays or records the step, by the option that named it.
    static std::string where(int frame)
    {
        const Vudad::PFramework::PCommandLineSettings& settings = Vudad::PFramework::commandLineSettings();
        const auto at = [frame](const char* option, const char* file) {
            return "frame " + std::to_string(frame) + " of " + option + file;
        };
        if (settings.m_playbackFileName)
            return at("-input=", settings.m_playbackFileName);
        if (settings.m_inputLogFileName)
            return at("-log=", settings.m_inputLogFileName);
        if (settings.m_scriptFileName)
            return at("-script=", settings.m_scriptFileName);
        return "";
    }

    game::Watch m_watch;
};

} // namespace

// SDL and Mesa keep allocations until exit that are not ours to free: a sanitizer build
// reports real faults, not those. Freed memory stays with the process: handing it back to the
// system after each frame's driver allocations costs a run seconds of page faults and flushes
// and finds nothing. Without the sanitizer nothing reads this.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:allocator_release_to_os_interval_ms=-1";
}

int main(int argc, char** argv)
{
    // Each later issue adds its module's record to the game's set in moduleSet.
    std::string setName;
    const std::vector<game::GameModule> modules = moduleSet(*g_application.GetArchiveManager(), setName);
    std::string names;
    for (const game::GameModule& module : modules)
        names += (names.empty() ? "" : ", ") + std::string(module.name);
    Vudad::printMessage(Vudad::MessageInfo, "Module set: %s (%s)\n", setName.c_str(), names.c_str());
    gml::GameExports exports = game::installGameModules(modules);
    exports.openableFilesFolder = kExtrasFolder;
    gml::installGameExports(exports);
    if (setName != "game")
        demo::installSoundLog();
    WatchedSteps watch;
    g_application.SetStepCheck(&watch);
    const int result = Vudad::PFramework::frameworkMain(argc, argv);
    g_application.SetStepCheck(nullptr);
    // A start that failed (a missing table, no loading thread) ends the run with an error; a
    // replay whose state left the recorded one, and a watched run that saw a breach, with their
    // own codes.
    if (result == 0 && g_application.HasStartFailed())
        return 1;
    if (result == 0 && g_application.HasReplayMismatch())
        return kReplayMismatchExitCode;
    return result == 0 && watch.breached() ? kWatchBreachExitCode : result;
}
