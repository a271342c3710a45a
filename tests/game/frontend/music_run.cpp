/*
 * Sets up and inspects the music cases: the constructor lays out the track files and the settings
 * folder, and makeController then sets the globals the music controller works from and makes it.
 * Afterwards a case reads results in two ways: from the recorded sound lines, cut by position, or
 * from the sound manager's own view of a track. File paths are relative, so everything here
 * depends on the working folder that is current when it runs.
 */
#include "tests/game/frontend/music_run.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/sound/sound_manager.h"
#include "game/demo/demo_module.h"
#include "game/frontend/music.h"
#include "game/devices/devices.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "gml/instance.h"
#include "tools/data_kit/sound_files.h"

namespace vtest {

namespace fs = std::filesystem;

namespace {

// Base names without folder or extension. The constructor compares them with "Theme" exactly to
// pick the short length.
constexpr const char* kTrackFiles[] = {"Zevizedur",         "ZevizedurDedazirav",         "ZevizedurLowKey",
                                       "ZevizedurLowKeyDedazirav", "ColdHalls",           "ColdHallsDedazirav",
                                       "VazezeredaVuzevor", "VazezeredaVuzevorDedazirav", "Security",
                                       "SecurityDedazirav", "Theme",                      "FiveFloorGoodbye",
                                       "Shop"};
constexpr uint32_t kRate = 22050;
// At 22050 samples a second one period is exactly 50 samples.
constexpr double kTone = 441.0;
// Long enough to outlast every case, except Theme, which is short so that it ends.
constexpr uint32_t kTrackFrames = kRate * 30;
// Integer division: 22050 / 4 = 5512 frames, a quarter of a second, against 661500 frames for the
// others.
constexpr uint32_t kThemeFrames = kRate / 4;

// Every track of a length is the same tone: it is encoded once a process, not once a file and case.
void writeTone(const fs::path& path, uint32_t frames)
{
    // Keyed by frame count, so two lengths mean two encodings however many files are written.
    static std::map<uint32_t, Vellmark::DataKit::Bytes> encoded;
    auto tone = encoded.find(frames);
    if (tone == encoded.end()) {
        Vellmark::DataKit::Bytes made;
        // A failed assertion leaves only this function: no file is written, nothing is cached, and
        // the constructor goes on to the next name.
        ASSERT_EQ(Vellmark::DataKit::writeOggVorbis(Vellmark::DataKit::sineSamples(1, kRate, kTone, frames), {}, made),
                  0u);
        tone = encoded.emplace(frames, std::move(made)).first;
    }
    const Vellmark::DataKit::Bytes& bytes = tone->second;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

// The music controller's events beside the probe's, in a module above the game's: the entry
// rows stay the front end's, whose module is not installed.
std::vector<game::GameModule> areaModules()
{
    return {game::playerModule(), game::devicesModule(), game::guardsModule(),
            {.name = "probe and music",
             .rank = game::Rank::Demo,
             .events = {demo::scenarioProbeEvents(), frontend::kMusicControllerEventList},
             .roomCodes = {}}};
}

MusicRun::MusicRun()
{
    fs::create_directories("Music");
    fs::create_directories("Settings");
    for (const char* name : kTrackFiles) {
        const uint32_t frames = std::string(name) == "Theme" ? kThemeFrames : kTrackFrames;
        writeTone(fs::path("Music") / (std::string(name) + ".vmks"), frames);
    }
    // Two of the tracks exist under the .ogg extension as well, with the same bytes as their .vmks
    // files.
    writeTone("Music/Zevizedur.ogg", kTrackFrames);
    writeTone("Music/ZevizedurDedazirav.ogg", kTrackFrames);
}

game::Self MusicRun::makeController()
{
    // Both globals are set before the make, so they already hold when the controller's create
    // event runs.
    game::global(glb::music_volume) = kMusicVolume;
    game::global(glb::music_state_file_path) = u"Settings\\Music.vmk";
    return make(obj::MusicController, 0, 0);
}

std::vector<std::string> MusicRun::soundsFrom(size_t n) const
{
    // Clamped so that a position past the end gives an empty list: with 3 lines, n = 5 starts at
    // 3, which is the end.
    return {sounds.begin() + std::ptrdiff_t(std::min(n, sounds.size())), sounds.end()};
}

std::vector<std::string> MusicRun::musicFrom(size_t n) const
{
    std::vector<std::string> music;
    for (const std::string& line : soundsFrom(n)) {
        if (line.starts_with("track ") || line.starts_with("group "))
            music.push_back(line);
    }
    return music;
}

std::string MusicRun::fileText(const std::string& relative)
{
    // A stream that did not open yields the end iterator at once, so a missing file and an empty
    // one look the same.
    std::ifstream in(relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void MusicRun::writeFile(const std::string& relative, const std::string& text)
{
    // Replaces what the file held. The folder must exist already, since a stream does not create
    // it.
    std::ofstream(relative, std::ios::binary) << text;
}

MusicRun::TrackState MusicRun::trackState(int32_t id)
{
    shell::SoundManager* manager = shell::SoundManager::GetInstance();
    TrackState state;
    if (!manager)
        return state;
    state.playing = manager->IsTrackPlaying(id);
    // The fields are copied out inside the callback, so no track pointer outlives the visit. For a
    // null track the defaults stay, with known false and group -1.
    manager->VisitTrack(id, [&](const shell::MusicTrack* track) {
        if (!track)
            return;
        state.known = true;
        state.group = track->group;
        state.maxVolume = track->maxVolume;
        state.loop = track->loop.load();
    });
    return state;
}

} // namespace vtest
