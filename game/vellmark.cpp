// The program's entry, at the top of every layer: it installs the game's registrations and the
// framework runs the one application object.
#include "app/application.h"
#include "engine/framework/framework_main.h"
#include "game/demo/demo_module.h"
#include "game/devices/devices.h"
#include "game/editor/editor.h"
#include "game/frontend/frontend.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "game/tables/module.h"

namespace {

// The game's own extras ship here; of all files, only these may be opened on the desktop.
constexpr char kExtrasFolder[] = "Extras";
constexpr int kReplayMismatchExitCode = 3;

// Built before main, as the shell expects: it opens the archive and starts the log.
shell::Application g_application;

} // namespace

// SDL and Mesa keep allocations until exit that are not ours to free: a sanitizer build
// reports real faults, not those. Without the sanitizer nothing reads this.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    // The game's modules, lowest first; each later issue adds its module's record here.
    const game::GameModule modules[] = {
        game::playerModule(), game::devicesModule(),  game::guardsModule(), frontend::frontendModule(),
        story::storyModule(), editor::editorModule(), demo::demoModule()};
    gml::GameExports exports = game::installGameModules(modules);
    exports.openableFilesFolder = kExtrasFolder;
    gml::installGameExports(exports);
    demo::installSoundLog();
    const int result = Vudad::PFramework::frameworkMain(argc, argv);
    // A start that failed (a missing table, no loading thread) ends the run with an error; a
    // replay whose state left the recorded one with its own code.
    if (result == 0 && g_application.HasStartFailed())
        return 1;
    return result == 0 && g_application.HasReplayMismatch() ? kReplayMismatchExitCode : result;
}
