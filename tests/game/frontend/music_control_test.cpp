// The music scripts and the music controller in the running program: the controller made on
// room P1's first frame, tracks from short Ogg tones, ALSOFT's null device; what the game asked
// of the sound manager as the sound observer heard it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/frontend/music.h"
#include "gml/globals.h"
#include "tests/game/frontend/music_run.h"

namespace {

using game::Self;
using game::Value;
using vtest::MusicRun;

// Turns a sound index into the value that music_set_track takes, so the tests can name tracks by
// their snd constants.
Value trackValue(int32_t sound)
{
    return game::sound(sound);
}

// Looks the instance up on every call instead of holding it across frames; each test calls
// makeController in frame 1 before using it.
Self controller()
{
    return game::first(obj::MusicController);
}

// How many of the lines are the line.
int times(const std::vector<std::string>& lines, const std::string& line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

// Reads the log in binary, so its bytes arrive unchanged; a log that can't be opened gives an
// empty string, which fails the searches for a line.
std::string debugLog()
{
    std::ifstream in("debug.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A request only raises flags on the controller and the menu. The sound calls come from the
// controller's next step, so what frame 1 asks for is checked in frame 2.
TEST_F(MusicRun, ATrackRequestStartsBothLayersAtTheMusicVolumeOnTheNextStep)
{
    size_t mark = 0;
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            makeController();
            EXPECT_EQ(controller()[var::music_track].kind(), game::GMLVarKind::None);
            // The mark is the count of sounds heard so far; soundsFrom(mark) and musicFrom(mark)
            // then leave out whatever came before it.
            mark = sounds.size();
            frontend::music_set_track(trackValue(snd::TrackZevizedur));
            // Asking twice before the step must still give one start: frame 2 expects a single
            // pair of added streams.
            frontend::music_set_track(trackValue(snd::TrackZevizedur));
            EXPECT_EQ(controller().integer(var::track_changed), 1);
            EXPECT_EQ(game::first(obj::MenuController).integer(var::menu_track_changed), 1);
            EXPECT_TRUE(soundsFrom(mark).empty());
            return;
        }
        if (frame == 2) {
            // The whole list is compared, so the order counts too: the three stops come first,
            // then each layer is added and looped, then the group volumes are set. Ids follow the
            // order of adding, so the base layer is 1 and the Dedazirav layer 2.
            EXPECT_EQ(soundsFrom(mark),
                      (std::vector<std::string>{"stop 68", "stop 35", "stop 111",
                                                "track add 1 .\\Music\\Zevizedur.vmks", "track loop 1",
                                                "track add 2 .\\Music\\ZevizedurDedazirav.vmks", "track loop 2",
                                                "group 1 0.4", "group 3 0"}));
            // Both layers run from the start and carry the 0.4 maximum. The second is silenced
            // through its group 3, set to 0 above, and not by being stopped.
            for (const auto& [id, group] : {std::pair{1, 1}, std::pair{2, 3}}) {
                const TrackState state = trackState(id);
                EXPECT_TRUE(state.playing) << id;
                EXPECT_TRUE(state.loop) << id;
                EXPECT_EQ(state.group, group) << id;
                EXPECT_FLOAT_EQ(state.maxVolume, 0.4f) << id;
            }
            // The lines are the track's sound index, the base layer's id and the second layer's
            // id, with no line break after the last.
            EXPECT_EQ(fileText(kStateFile), "113\r\n1\r\n2");
            EXPECT_EQ(game::first(obj::MenuController).integer(var::menu_track_changed), 0);
            EXPECT_EQ(controller().integer(var::track_changed), 0);
            // The track already current asks for nothing.
            frontend::music_set_track(trackValue(snd::TrackZevizedur));
            EXPECT_EQ(controller().integer(var::track_changed), 0);
            mark = sounds.size();
            return;
        }
        EXPECT_TRUE(musicFrom(mark).empty());
    }));
    EXPECT_NE(debugLog().find("GAME_STUB: settings_load"), std::string::npos);
}

// Theme plays once and is left alone once it ended; Shop starts silent and fades in over two
// seconds, its last step at 119/120 of the music volume; the empty track only stops.
TEST_F(MusicRun, ThemeEndsShopFadesInAndTheEmptyTrackOnlyStops)
{
    constexpr int kShopFrame = 40;
    constexpr int kFadeSteps = 120;
    // Shop is asked for in frame 39 and starts in frame 40; the silence frame is 40 + 120 + 10 =
    // 170, which leaves ten frames to show that nothing follows the fade.
    constexpr int kSilenceFrame = kShopFrame + kFadeSteps + 10;
    size_t mark = 0;
    ASSERT_TRUE(run(kSilenceFrame + 1, [&](int frame) {
        if (frame == 1) {
            makeController();
            frontend::music_set_track(trackValue(snd::TrackTheme));
            mark = sounds.size();
        } else if (frame == 2) {
            // A track of one layer that doesn't loop gets "track play" in place of "track loop",
            // and no group volume is set.
            EXPECT_EQ(musicFrom(mark),
                      (std::vector<std::string>{"track add 1 .\\Music\\Theme.vmks", "track play 1"}));
            EXPECT_EQ(game::global(glb::music_dedazirav_instance).kind(), game::GMLVarKind::None);
            EXPECT_TRUE(trackState(1).playing);
            // With no second layer the third line stays empty, though the line break before it is
            // written.
            EXPECT_EQ(fileText(kStateFile), "112\r\n1\r\n");
        } else if (frame == kShopFrame - 1) {
            EXPECT_FALSE(trackState(1).playing);
            mark = sounds.size();
            // Stopping a stream that has already ended asks the sound manager for nothing, which
            // is also why frame 40's list has no stop for id 1.
            frontend::sound_instance_stop_free(controller(), Value::from_int(1));
            EXPECT_TRUE(soundsFrom(mark).empty());
            frontend::music_set_track(trackValue(snd::TrackShop));
            // This mark stays put until frame 169, so the lists checked up to then grow from
            // Shop's start.
            mark = sounds.size();
        } else if (frame == kShopFrame) {
            // Group 1 is set to 0 twice: once by the start and once by the fade's first step,
            // which is 0/120 of the volume.
            EXPECT_EQ(musicFrom(mark), (std::vector<std::string>{"track add 2 .\\Music\\Shop.vmks", "track loop 2",
                                                                 "group 1 0", "group 1 0"}));
            EXPECT_EQ(controller().alarm(frontend::kFadeInAlarm).integer(), kFadeSteps);
        } else if (frame == kShopFrame + 1) {
            // The second fade step: 0.4 * 1/120 = 0.00333333.
            EXPECT_EQ(musicFrom(mark).back(), "group 1 0.00333333");
        } else if (frame == kSilenceFrame - 1) {
            const std::vector<std::string> fade = musicFrom(mark);
            // The last step is 0.4 * 119/120 = 0.396667. It is heard once and nothing follows, so
            // the fade never sets the full 0.4.
            EXPECT_EQ(times(fade, "group 1 0.396667"), 1);
            EXPECT_EQ(fade.back(), "group 1 0.396667");
            // Two lines for add and loop, one for the starting volume and 120 fade steps make 123.
            EXPECT_EQ(fade.size(), size_t(2 + 1 + kFadeSteps));
            frontend::music_set_track(Value::none());
            mark = sounds.size();
        } else if (frame == kSilenceFrame) {
            EXPECT_EQ(musicFrom(mark), (std::vector<std::string>{"track stop 2", "track free 2"}));
        }
    }));
    EXPECT_NE(debugLog().find("GML_STUB_ASSERT: ext_FMODInstanceSetPosition"), std::string::npos);
}

// A loaded game keeps the music its state file names; the instances it names are stopped with
// the others when the track changes. Lines of the file are outside data.
TEST_F(MusicRun, TheStateFileKeepsTheRunningTrackAndNamesTheStreamsToStop)
{
    size_t mark = 0;
    ASSERT_TRUE(run(4, [&](int frame) {
        const Value zero = Value::from_int(0);
        if (frame == 1) {
            makeController();
            frontend::music_set_track(trackValue(snd::TrackZevizedur));
            return;
        }
        if (frame == 2) {
            // Zevizedur's layers took ids 1 and 2, so these five get 3 to 7. They give the state
            // file real streams to name.
            for (int id = 3; id <= 7; ++id) {
                const Value sound = frontend::sound_ext_sound_add(Value::from_cstring(u".\\Music\\Shop.vmks"), zero, zero);
                ASSERT_EQ(sound.to_int(), id);
                frontend::sound_ext_sound_loop(sound, zero);
            }
            // The same track as the one running, but with other ids, so the file's streams can be
            // told from the controller's own 1 and 2.
            writeFile(kStateFile, "113\r\n5\r\n7");
            EXPECT_EQ(frontend::music_state_file_read(controller()).to_int(), 1);
            EXPECT_EQ(controller().integer(var::test_result), 1);
            EXPECT_EQ(game::global(glb::music_state_instances).integer(), 5);
            EXPECT_EQ(game::global(glb::global1285).integer(), 7);
            // Raised by hand, because a request for the current track would leave the flag at 0.
            controller()[var::track_changed] = 1;
            mark = sounds.size();
            return;
        }
        if (frame == 3) {
            // The layers are set again for the view; nothing is added.
            EXPECT_EQ(musicFrom(mark), (std::vector<std::string>{"group 1 0.4", "group 3 0"}));
            EXPECT_EQ(fileText(kStateFile), "113\r\n5\r\n7");
            frontend::music_set_track(trackValue(snd::TrackColdHalls));
            mark = sounds.size();
            return;
        }
        // The controller's own streams go first, then the two from the file. Ids 3, 4 and 6 are
        // named by neither and are left alone; the new layers take 8 and 9.
        EXPECT_EQ(musicFrom(mark),
                  (std::vector<std::string>{"track stop 1", "track free 1", "track stop 2", "track free 2",
                                            "track stop 5", "track free 5", "track stop 7", "track free 7",
                                            "track add 8 .\\Music\\ColdHalls.vmks", "track loop 8",
                                            "track add 9 .\\Music\\ColdHallsDedazirav.vmks", "track loop 9",
                                            "group 1 0.4", "group 3 0"}));

        // Text reads 0; a negative or fractional id names no stream, even one it would round to.
        writeFile(kStateFile, "Zevizedur\r\n-8\r\n8.5");
        EXPECT_EQ(frontend::music_state_file_read(controller()).to_int(), 0);
        EXPECT_EQ(controller().real(var::music_state_track), 0.0);
        mark = sounds.size();
        frontend::sound_instance_stop_free(controller(), game::global(glb::music_state_instances).value());
        frontend::sound_instance_stop_free(controller(), game::global(glb::global1285).value());
        // No stream was ever given id 40.
        frontend::sound_instance_stop_free(controller(), Value::from_int(40));
        EXPECT_TRUE(soundsFrom(mark).empty());
        EXPECT_TRUE(trackState(8).playing);
    }));
}

// A state file path that a loaded save brought from elsewhere is refused: nothing is written or
// deleted outside the game's folder.
TEST_F(MusicRun, AStateFileOutsideTheGamesFolderIsNeitherWrittenNorDeleted)
{
    const std::filesystem::path outside = std::filesystem::current_path().parent_path() / "music_state_outside.vmk";
    // The file exists beforehand, so both a delete and an overwrite would show; the second path
    // names no file, so a newly created one would show.
    std::ofstream(outside) << "kept";
    ASSERT_TRUE(run(1, [&](int) {
        makeController();
        game::global(glb::music_state_file_path) = u"..\\music_state_outside.vmk";
        frontend::music_state_file_delete();
        frontend::music_state_file_write(controller());
        game::global(glb::music_state_file_path) = u"..\\music_state_written.vmk";
        frontend::music_state_file_write(controller());
    }));
    EXPECT_EQ(fileText(outside.string()), "kept");
    EXPECT_FALSE(std::filesystem::exists(outside.parent_path() / "music_state_written.vmk"));
    EXPECT_NE(debugLog().find("Refused the file name ..\\music_state_written.vmk"), std::string::npos);
    // It lies above the working folder, so the test removes it itself.
    std::filesystem::remove(outside);
}

// The restart stops the streams and deletes the state file at once, but leaves the new start to an
// alarm, so the track comes back a frame later.
TEST_F(MusicRun, ARestartStopsTheStreamsForgetsTheStateAndStartsTheTrackAgain)
{
    size_t mark = 0;
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            makeController();
            frontend::music_set_track(trackValue(snd::TrackZevizedur));
        } else if (frame == 2) {
            mark = sounds.size();
            frontend::sound_restart(Self()); // as a caller whose variables take no writes
            EXPECT_EQ(musicFrom(mark), (std::vector<std::string>{"track stop 1", "track free 1", "track stop 2",
                                                                 "track free 2"}));
            EXPECT_FALSE(std::filesystem::exists(kStateFile));
            // The alarm, not the flag, carries the restart here: it is set to 1 and runs out in
            // the next frame, while track_changed is still 0.
            EXPECT_EQ(controller().alarm(frontend::kRestartAlarm).integer(), 1);
            EXPECT_EQ(controller().integer(var::track_changed), 0);
            mark = sounds.size();
        } else {
            // The track starts as if newly requested; the freed ids 1 and 2 are not used again,
            // and the state file is written anew with 3 and 4.
            EXPECT_EQ(musicFrom(mark),
                      (std::vector<std::string>{"track add 3 .\\Music\\Zevizedur.vmks", "track loop 3",
                                                "track add 4 .\\Music\\ZevizedurDedazirav.vmks", "track loop 4",
                                                "group 1 0.4", "group 3 0"}));
            EXPECT_EQ(fileText(kStateFile), "113\r\n3\r\n4");
        }
    }));
}

} // namespace
