#include "tests/app/input/input_run.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "app/application.h"
#include "app/objects/instance_builtins.h"
#include "app/rooms/room_manager.h"
#include "app/splash_screen.h"
#include "engine/framework/command_line_options.h"
#include "engine/framework/framework_main.h"
#include "gml/globals.h"
#include "gml/object.h"
#include "gml/pools.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/byte_emitter.h"
#include "tests/support/program_dir.h"

namespace vtest {

namespace {

// The application with the scenario's hook after its own animate, once the splash is over: the
// frame's render that follows is then a game frame.
class ScenarioApplication : public shell::Application
{
public:
    ScenarioApplication(int frames, const std::function<void(int)>& scenario, GameEvents& events,
                        std::vector<std::vector<std::string>>& eventsOfFrame)
        : m_frames(frames), m_scenario(scenario), m_events(events), m_eventsOfFrame(eventsOfFrame)
    {
    }

    Vudad::PResult animate() override
    {
        const Vudad::PResult result = shell::Application::animate();
        if (result || !shell::GetSplashScreen().IsFinished() || !IsInitializationDone())
            return result;
        if (m_frame > 0)
            m_eventsOfFrame.push_back(m_events.take());
        if (m_frame == m_frames) {
            setQuit(1);
            return result;
        }
        m_scenario(m_frame++);
        return result;
    }

    int framesRun() const { return m_frame; }

private:
    int m_frames;
    int m_frame = 0;
    const std::function<void(int)>& m_scenario;
    GameEvents& m_events;
    std::vector<std::vector<std::string>>& m_eventsOfFrame;
};

} // namespace

InputRun::InputRun() : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(m_folder.path());
    // The pause at each room's start only paces a player's machine: a run here waits for nothing.
    shell::RoomManager::SetStartRoomSleep(0);
    // The demo data with its object 0 colliding, so its instances have bodies the cursor can meet.
    std::filesystem::copy(vtest::fromProgram(VELLMARK_DEMO_DIR "/data"), "data", std::filesystem::copy_options::recursive);
    Vellmark::DataKit::Object object;
    object.m_sprite = 0;
    object.m_collision = 1;
    Vellmark::DataKit::Bytes table;
    EXPECT_EQ(Vellmark::DataKit::writeObjects({object}, table), 0u);
    EXPECT_EQ(Vellmark::DataKit::saveFile(std::string("data/GL/") + Vellmark::DataKit::kObjectsFile, table), 0u);
    EXPECT_EQ(Vellmark::DataKit::packFolder("data", "Vellmark.wad"), 0u);
}

InputRun::~InputRun()
{
    std::filesystem::current_path(m_previous);
}

bool InputRun::run(int frames, const std::function<void(int frame)>& scenario)
{
    // A script drives the frames, so they are not paced: the run ends when the scenario is done.
    {
        std::ofstream script("run.txt");
        script << "Frames(1000000)\nQuit()\n";
    }
    std::vector<std::string> arguments = {"vellmark", "-resolution=720p", "-msaa=0", "-timestep=0.125",
                                          "-script=run.txt"};
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    ScenarioApplication application(frames, scenario, events, eventsOfFrame);
    const int result = Vudad::PFramework::frameworkMain(int(pointers.size()), pointers.data());
    Vudad::PFramework::commandLineSettings() = {};
    // The program's stop released the runtime's value pools and built-in globals; the tests after
    // this one in the process find them as a fresh process has them.
    gml::GMLPools::Initialize();
    gml::remakeReleasedGlobals();
    // What ran after the last hook.
    if (application.framesRun() < frames)
        eventsOfFrame.push_back(events.take());
    return result == 0 && application.framesRun() == frames;
}

gml::GMLObjectInstance* InputRun::createDemoInstance(double x, double y)
{
    return gml::instance_create(x, y, gml::getOrCreateGMLObject(0)).as_instance();
}

void InputRun::setView(double x, double y, double width, double height)
{
    gml::BuiltinGlobals::view_xview.element(0).assign_real(x);
    gml::BuiltinGlobals::view_yview.element(0).assign_real(y);
    gml::BuiltinGlobals::view_wview.element(0).assign_real(width);
    gml::BuiltinGlobals::view_hview.element(0).assign_real(height);
}

} // namespace vtest
