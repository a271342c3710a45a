// The MusicController's step in the running program: the layers that follow the Dedazirav view,
// the fades its alarms count down, the ambience that follows the Player's area, and its alarms.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/deferred_destroys.h"
#include "game/frontend/music.h"
#include "tests/game/frontend/music_run.h"

namespace {

using game::Self;
using game::Value;
using vtest::MusicRun;

Self controller()
{
    return game::first(obj::MusicController);
}

void setView(int32_t mode)
{
    game::with(obj::MenuController, [&](Self menu) { menu[var::view_mode] = mode; });
}

std::vector<std::string> groupLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> groups;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(groups),
                 [](const std::string& line) { return line.starts_with("group "); });
    return groups;
}

// Every track in turn: started outside the view, then into the Dedazirav view and out again,
// two steps in each; only two-layer tracks switch their groups, once per change.
TEST_F(MusicRun, TheLayersFollowTheDedaziravViewOncePerChange)
{
    struct Case
    {
        int32_t track; // -1: the empty value
        std::vector<std::string> intoView;
        std::vector<std::string> outOfView;
    };
    const std::vector<std::string> exchange = {"group 1 0", "group 3 0.4"};
    const std::vector<std::string> back = {"group 1 0.4", "group 3 0"};
    const Case cases[] = {
        {snd::TrackVazezeredaVuzevor, {"group 1 0.4", "group 3 0.4"}, back},
        {snd::TrackZevizedur, exchange, back},
        {snd::TrackColdHalls, exchange, back},
        {snd::TrackZevizedurLowKey, exchange, back},
        {snd::TrackSecurity, exchange, back},
        {snd::TrackTheme, {}, {}},
        {snd::TrackFiveFloorGoodbye, {}, {}},
        {-1, {}, {}},
    };
    constexpr int kFramesPerCase = 6;
    size_t mark = 0;
    ASSERT_TRUE(run(1 + kFramesPerCase * int(std::size(cases)), [&](int frame) {
        if (frame == 1) {
            makeController();
            setView(1);
        }
        const int step = (frame - 1) % kFramesPerCase;
        const Case& c = cases[std::min<size_t>((frame - 1) / kFramesPerCase, std::size(cases) - 1)];
        const std::vector<std::string> heard = groupLines(musicFrom(mark));
        mark = sounds.size();
        const std::string name = std::to_string(c.track) + " step " + std::to_string(step);
        switch (step) {
        case 0:
            frontend::music_set_track(c.track < 0 ? Value::none() : game::sound(c.track));
            return;
        case 1: // started: the base layer alone for a two-layer track
            EXPECT_EQ(heard, c.outOfView.empty() ? std::vector<std::string>{} : back) << name;
            setView(2);
            return;
        case 2:
            EXPECT_EQ(heard, c.intoView) << name;
            return;
        case 3:
            EXPECT_TRUE(heard.empty()) << name;
            setView(1);
            return;
        case 4:
            EXPECT_EQ(heard, c.outOfView) << name;
            return;
        default:
            EXPECT_TRUE(heard.empty()) << name;
        }
    }));
}

// A fade whose length is 0 holds its group at its end value while the alarm runs; a fade-out of
// two seconds is at half the music volume halfway.
TEST_F(MusicRun, TheFadesRunWhileTheirAlarmsCountDown)
{
    size_t mark = 0;
    ASSERT_TRUE(run(70, [&](int frame) {
        const std::vector<std::string> heard = groupLines(musicFrom(mark));
        mark = sounds.size();
        switch (frame) {
        case 1:
            makeController().alarm(frontend::kFadeOutAlarm) = 3;
            return;
        case 2:
        case 3:
            EXPECT_EQ(heard, std::vector<std::string>{"group 0 0"}) << frame;
            return;
        case 4:
            EXPECT_TRUE(heard.empty());
            controller().alarm(frontend::kFadeInAlarm) = 3;
            controller()[var::fade_in_group] = 3;
            return;
        case 5:
        case 6:
            EXPECT_EQ(heard, std::vector<std::string>{"group 3 0.4"}) << frame;
            return;
        case 7:
            EXPECT_TRUE(heard.empty());
            frontend::music_fade_out(Value::from_int(1), Value::from_int(2));
            EXPECT_EQ(controller().alarm(frontend::kFadeOutAlarm).integer(), 120);
            return;
        default:
            EXPECT_EQ(heard.size(), 1u) << frame;
            if (controller().alarm(frontend::kFadeOutAlarm).integer() == 60) {
                EXPECT_EQ(heard, std::vector<std::string>{"group 1 0.2"}) << frame;
            }
        }
    }));
}

// Ambience on: into a lighting zone, dark or lit, the indoor loop comes up and the outdoor one
// fades; out of it the reverse; each once. Ambience off: nothing.
TEST_F(MusicRun, TheAmbienceFollowsThePlayersAreaOncePerChange)
{
    size_t mark = 0;
    Value zone;
    const std::vector<std::string> indoors = {"fade 68 0 600", "volume 35 0.9"};
    const std::vector<std::string> outdoors = {"fade 68 0.85 300", "fade 35 0 200"};
    const auto ambience = [](const std::vector<std::string>& lines) {
        std::vector<std::string> kept;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept), [](const std::string& line) {
            return line.starts_with("fade ") || line.starts_with("volume ") || line.starts_with("loop ");
        });
        return kept;
    };
    const auto enter = [&](int32_t object) {
        const Self me = player();
        zone = gml::instance_create(me.real(game::builtin::x) - 32, me.real(game::builtin::y) - 32,
                                    gml::ObjectPointerTable[object]);
    };
    ASSERT_TRUE(run(12, [&](int frame) {
        const std::vector<std::string> heard = ambience(soundsFrom(mark));
        mark = sounds.size();
        switch (frame) {
        case 1: // off: the zone changes nothing
            makeController();
            enter(obj::LightingZone);
            return;
        case 2:
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(controller().integer(var::area_flag), 1);
            gml::destroyInstance(std::exchange(zone, Value::none()));
            frontend::ambience_loops_start();
            EXPECT_EQ(ambience(soundsFrom(mark)),
                      (std::vector<std::string>{"loop 68", "loop 35", "volume 68 0", "volume 35 0"}));
            mark = sounds.size();
            return;
        case 3:
            EXPECT_EQ(heard, outdoors);
            return;
        case 4:
            EXPECT_TRUE(heard.empty());
            enter(obj::LightingZone57);
            return;
        case 5:
            EXPECT_EQ(heard, indoors);
            return;
        case 6:
            EXPECT_TRUE(heard.empty());
            gml::destroyInstance(std::exchange(zone, Value::none()));
            return;
        case 7:
            EXPECT_EQ(heard, outdoors);
            enter(obj::LightingZone);
            return;
        case 8:
            EXPECT_EQ(heard, indoors);
            return;
        default:
            EXPECT_TRUE(heard.empty()) << frame;
            zone = Value::none(); // no value outlives the program's pools
        }
    }));
}

// Alarm 8 stops Theme; alarm 1 asks for a restart; alarm 0 is the shared body; the commentary
// plays once in its own group.
TEST_F(MusicRun, TheAlarmsAndTheCommentary)
{
    size_t mark = 0;
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            makeController().alarm(8) = 1;
            controller().alarm(frontend::kRestartAlarm) = 1;
            controller().alarm(0) = 1;
            mark = sounds.size();
            return;
        }
        if (frame == 2) {
            // Alarm 8 stops Theme; alarm 1's request is taken by the same frame's step.
            EXPECT_EQ(soundsFrom(mark), (std::vector<std::string>{"stop 112", "stop 68", "stop 35", "stop 111"}));
            EXPECT_EQ(controller().integer(var::track_changed), 0);
            EXPECT_EQ(controller().integer(var::shared_alarm_mark), 1);
            mark = sounds.size();
            frontend::commentary_play(controller(), Value::from_cstring(u".\\Music\\Shop.vmks"));
            EXPECT_EQ(soundsFrom(mark),
                      (std::vector<std::string>{"track add 1 .\\Music\\Shop.vmks", "track play 1"}));
            const TrackState state = trackState(1);
            EXPECT_EQ(state.group, frontend::kCommentaryGroup);
            EXPECT_FLOAT_EQ(state.maxVolume, 1.0f);
            EXPECT_FALSE(state.loop);
            EXPECT_TRUE(state.playing);
            EXPECT_EQ(game::global(glb::commentary_instance).integer(), 1);
        }
    }));
}

// Alarm 5 starts the track from ".ogg" files without a state file; the volume slider's script
// sets the base group to the music volume and silences the Dedazirav one.
TEST_F(MusicRun, AlarmFiveStartsTheOggLayersAndTheSliderAppliesTheMusicVolume)
{
    size_t mark = 0;
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame == 1) {
            makeController()[var::music_track] = game::sound(snd::TrackZevizedur);
            controller().alarm(5) = 1;
            mark = sounds.size();
            return;
        }
        EXPECT_EQ(musicFrom(mark), (std::vector<std::string>{"track add 1 .\\Music\\Zevizedur.ogg", "track loop 1",
                                                             "track add 2 .\\Music\\ZevizedurDedazirav.ogg",
                                                             "track loop 2", "group 1 0.4", "group 3 0"}));
        EXPECT_FALSE(std::filesystem::exists(kStateFile));
        EXPECT_TRUE(trackState(1).playing);
        mark = sounds.size();
        frontend::music_volume_apply();
        EXPECT_EQ(musicFrom(mark), (std::vector<std::string>{"group 1 0.4", "group 3 0"}));
    }));
}

} // namespace
