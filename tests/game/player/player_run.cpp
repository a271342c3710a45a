/*
 * Starts the whole program inside the test process and hands control to a case's function between
 * game frames. The constructor fills a scratch folder with the area's data and makes it the
 * working directory. changeData, which addRooms goes through, rewrites the archive there, so it
 * has to come before run. run passes the scenario to ScenarioApplication, whose animate counts the
 * frames, calls back and finally quits. The sounds heard on the way reach the fixture's list
 * through file-level pointers. These and the working directory belong to the process, so two runs
 * must not overlap.
 */
#include "tests/game/player/player_run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "app/application.h"
#include "app/objects/instance_builtins.h"
#include "app/rooms/room_manager.h"
#include "app/sound/sound_builtins.h"
#include "app/splash_screen.h"
#include "engine/framework/command_line_options.h"
#include "engine/framework/framework_main.h"
#include "engine/framework/input_injection.h"
#include "game/tables/entries.h"
#include "gml/crt.h"
#include "gml/globals.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "gml/simulation.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/data_source.h"
#include "tests/support/program_dir.h"

namespace vtest {

namespace fs = std::filesystem;

namespace {

// Points at the running fixture's `sounds`: run sets it and the destructor clears it, because the
// list dies with the fixture.
std::vector<std::string>* g_sounds = nullptr;
bool g_keepSlideLoopStops = false;

void recordSound(const std::string& line)
{
    if (!g_sounds)
        return;
    // The Player stops its slide loops on every step it does not slide: only the cases about those
    // loops want to see that.
    static const std::string wallSlide = "stop " + std::to_string(snd::WallSlideLoop);
    static const std::string floorSlide = "stop " + std::to_string(snd::FloorSlideLoop);
    if (!g_keepSlideLoopStops && (line == wallSlide || line == floorSlide))
        return;
    g_sounds->push_back(line);
}

// The application with the scenario's hook after its own animate, once the splash is over and
// the first game frame (which enters the first room) has run: the frame's render that follows
// is then the next game frame.
class ScenarioApplication : public shell::Application
{
public:
    ScenarioApplication(int frames, const std::function<void(int)>& scenario) : m_frames(frames), m_scenario(scenario)
    {
    }

    // With m_frames 1, the first call that passes the guard only marks the entry, the second calls
    // the scenario with 1 and the third quits. One more frame is therefore animated after the last
    // scenario call.
    Vudad::PResult animate() override
    {
        const Vudad::PResult result = shell::Application::animate();
        if (result || !shell::GetSplashScreen().IsFinished() || !IsInitializationDone())
            return result;
        if (!m_entered) {
            m_entered = true;
            return result;
        }
        if (m_frame == m_frames) {
            setQuit(1);
            return result;
        }
        // Incremented before the call, so the scenario counts from 1 and framesRun already
        // includes the frame being handled.
        m_scenario(++m_frame);
        return result;
    }

    int framesRun() const { return m_frame; }

private:
    int m_frames;
    int m_frame = 0;
    bool m_entered = false;
    // A reference, not a copy: the caller's function has to outlive the application, as run's
    // parameter does.
    const std::function<void(int)>& m_scenario;
};

} // namespace

PlayerRun::PlayerRun() : m_previous(fs::current_path())
{
    // A case may make values before its run; an earlier run's stop released the value pools.
    gml::GMLPools::Initialize();
    // The pause at each room's start only paces a player's machine: a run here waits for nothing.
    shell::RoomManager::SetStartRoomSleep(0);
    const fs::path built = vtest::fromProgram(VELLMARK_PLAYER_DATA);
    // The unpacked "data" folder is not among the names copied; changeData fetches it when a case
    // alters the records.
    for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
        const std::string name = entry.path().filename().string();
        if (name == "Vellmark.wad" || name == "Steam" || name == "Music" || name == "Scripts" ||
            entry.path().extension() == ".wav")
            fs::copy(entry.path(), m_folder.path() / entry.path().filename(), fs::copy_options::recursive);
    }
    // The area's sources are the same for every case of the process: parsed once (under the
    // sanitizers that was a sixteenth of each case), each case changing a copy.
    struct ParsedArea
    {
        Vudad::PResult result = Vudad::Result::Ok;
        Vellmark::DataKit::DataSet records;
    };
    static const ParsedArea parsed = [&built] {
        std::vector<std::string> sources;
        std::ifstream listed(built / "sources");
        for (std::string line; std::getline(listed, line);)
            if (!line.empty())
                sources.push_back(line);
        sources.push_back((built / "atlas_rows.txt").string());
        ParsedArea area;
        area.result = Vellmark::DataKit::readDataSources(sources, area.records);
        return area;
    }();
    // The result is kept along with the records, so a failed parse is reported by every later case
    // too, not just by the one that parsed.
    EXPECT_EQ(parsed.result, 0u);
    m_area = parsed.records;
    // From here on relative names such as "run.txt" and "Vellmark.wad" fall in the scratch folder.
    fs::current_path(m_folder.path());
}

PlayerRun::~PlayerRun()
{
    g_sounds = nullptr;
    // Leaves the scratch folder before m_folder, a member, is destroyed after this body.
    fs::current_path(m_previous);
}

Vellmark::DataKit::Room viewedRoom(int32_t index, int32_t width, int32_t height)
{
    Vellmark::DataKit::Room room{.m_index = index, .m_width = width, .m_height = height, .m_viewsEnabled = 1,
                                 .m_speed = 60};
    room.m_views[0] = {.m_visible = 1, .m_wView = width, .m_hView = height, .m_wPort = width, .m_hPort = height,
                       .m_hSpeed = -1, .m_vSpeed = -1, .m_object = -1};
    return room;
}

void placePiece(Vellmark::DataKit::Room& room, int32_t firstId, int32_t object, int32_t x, int32_t y)
{
    // With firstId 100000 the first piece gets 100001 and the next 100002. firstId no longer
    // counts once the room has an instance, and ids stay unique only while the last instance holds
    // the highest.
    const int32_t id = room.m_instances.empty() ? firstId + 1 : room.m_instances.back().m_id + 1;
    room.m_instances.push_back({.m_id = id, .m_object = object, .m_x = x, .m_y = y});
}

void PlayerRun::addRooms(const std::vector<Vellmark::DataKit::Room>& rooms)
{
    changeData([&](Vellmark::DataKit::DataSet& data) {
        for (const Vellmark::DataKit::Room& room : rooms) {
            data.m_rooms.m_rooms.push_back(room);
            // The order list holds the room's own index, not its position in m_rooms.
            data.m_rooms.m_order.push_back(room.m_index);
        }
    });
}

void PlayerRun::changeData(const std::function<void(Vellmark::DataKit::DataSet& data)>& change)
{
    // Changes add up: a second call starts from the records the first one left, and the archive is
    // built anew from all of them.
    change(m_area);
    fs::remove("Vellmark.wad");
    // fs::copy reports an error on a file that already exists, so an earlier call's folder has to
    // go first.
    fs::remove_all("data");
    fs::copy(fs::path(vtest::fromProgram(VELLMARK_PLAYER_DATA)) / "data", "data", fs::copy_options::recursive);
    // The records go over the fresh copy before it is packed. A failed ASSERT leaves only this
    // function, so the caller still goes on.
    ASSERT_EQ(Vellmark::DataKit::writeDataSet(m_area, "data/GL"), 0u);
    ASSERT_EQ(Vellmark::DataKit::packFolder("data", "Vellmark.wad"), 0u);
}

// Searches by m_index, since a record's position need not match it. The reference points into
// m_area, so a later change to the sprites can invalidate it.
const Vellmark::DataKit::Sprite& PlayerRun::spriteRecord(int32_t index) const
{
    const auto found = std::find_if(m_area.m_sprites.begin(), m_area.m_sprites.end(),
                                    [&](const Vellmark::DataKit::Sprite& sprite) { return sprite.m_index == index; });
    VUDAD_ASSERT(found != m_area.m_sprites.end());
    return *found;
}

bool PlayerRun::run(int frames, const std::function<void(int frame)>& scenario)
{
    {
        // The inner block closes the stream, so the script is fully written before the program
        // starts. Its frame count only has to exceed any case's, as ScenarioApplication quits
        // first.
        std::ofstream script("run.txt");
        script << "Frames(1000000)\nQuit()\n";
    }
    std::vector<std::string> arguments = {"vellmark", "-msaa=0", "-timestep=0.0166667", "-script=run.txt"};
    if (!commandLineSize.empty())
        arguments.push_back(commandLineSize);
    // Taken after the last push_back: a growing vector moves its strings, which could leave these
    // pointers dangling.
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    // The modules are installed once per process: every run of a test program installs the same.
    static const std::vector<game::GameModule> modules = areaModules();
    static const gml::GameExports exports = game::installGameModules(modules);
    gml::installGameExports(exports);
    game::clearStubReports();
    // The list is not emptied here, so a second run in one case appends to the first one's lines.
    g_sounds = &sounds;
    g_keepSlideLoopStops = keepSlideLoopStops;
    gml::installSoundObserver(&recordSound);
    ScenarioApplication application(frames, scenario);
    const int result = Vudad::PFramework::frameworkMain(int(pointers.size()), pointers.data());
    // The settings outlive the call; cleared so that this run's options do not carry over into the
    // next.
    Vudad::PFramework::commandLineSettings() = {};
    gml::installSoundObserver(nullptr);
    // A program that ends early with result 0 still counts as failed, because the frame counts
    // differ.
    return result == 0 && application.framesRun() == frames;
}

void PlayerRun::putInPose(game::Self me, const char16_t* state, int32_t sprite, double x, double y, double hspeed,
                     double vspeed, double facing)
{
    game::global(glb::player_state) = state;
    game::global(glb::player_move_state2) = u"None";
    game::global(glb::motion_enabled) = 1;
    game::global(glb::player_can_move) = 1;
    game::global(glb::player_can_act) = 1;
    game::global(glb::stuck_search) = 0;
    me[gml::builtin::sprite_index] = game::sprite(sprite);
    me[gml::builtin::image_index] = 0;
    me[gml::builtin::x] = x;
    me[gml::builtin::y] = y;
    me[gml::builtin::hspeed] = hspeed;
    me[gml::builtin::vspeed] = vspeed;
    me[var::wanted_hspeed] = 0;
    // A speed of -2 gives -1 and a speed of 3 gives 1; only at 0 does the argument decide.
    me[var::facing] = hspeed < 0 ? -1 : hspeed > 0 ? 1 : facing;
    // Compared as strings, since comparing the bare pointers would compare addresses.
    me[gml::builtin::gravity] = std::u16string(state) == u"None" ? game::global(glb::gravity_step).real() : 0.0;
}

game::Self PlayerRun::make(int32_t object, double x, double y)
{
    return game::Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

void PlayerRun::press(uint32_t keyValue, bool down)
{
    EXPECT_TRUE(Vudad::PFramework::injectKey(keyValue, down)) << keyValue;
}

void PlayerRun::runEvent(game::Self self, unsigned type, int sub)
{
    const EventFunction function = gml::objectEvent(self.object(), type, sub);
    ASSERT_NE(function, nullptr) << self.object() << " " << type << " " << sub;
    function(self.instance(), self.instance());
}

void PlayerRun::resetRandom()
{
    // Seed 1 is the state the C standard gives a generator that was never seeded.
    gml::crtSeed(1);
}

bool PlayerRun::runCasesIn(const Vellmark::DataKit::Room& room, int cases, int framesEach,
                           const std::function<void(int index, int at)>& scenario)
{
    // The room is entered at frame 2: the first case starts after frame 3.
    constexpr int kFirstCase = 3;
    addRooms({room});
    // Two cases of 5 frames run 12 frames: frame 3 is case 0 at 0, frame 7 case 0 at 4, frame 8
    // case 1 at 0 and frame 12 case 1 at 4. Nothing is reset between cases, so each finds what the
    // one before it left.
    return run(kFirstCase + cases * framesEach - 1, [&](int frame) {
        if (frame == 1)
            goToRoom(room.m_index);
        if (frame < kFirstCase)
            return;
        ASSERT_EQ(gml::BuiltinGlobals::room.to_int(), room.m_index);
        scenario((frame - kFirstCase) / framesEach, (frame - kFirstCase) % framesEach);
    });
}

void PlayerRun::goToRoom(int32_t room)
{
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
}

} // namespace vtest
