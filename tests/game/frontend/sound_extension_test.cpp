// The sound extension's facade in the running program: its set-up and release, and the wrappers
// over the native stand-ins, with ALSOFT's null device.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/frontend/music.h"
#include "tests/game/frontend/music_run.h"
#include "tests/support/log_capture.h"

namespace {

using game::Value;
using vtest::LogCapture;
using vtest::MusicRun;

constexpr int kTrace = 0; // the stubs' lines stay in debug.log

// Counts trace lines equal to the whole text, its closing newline included. Lines at other levels
// are left out.
int said(const LogCapture& log, const std::string& line)
{
    int n = 0;
    for (const auto& [level, text] : log.lines)
        n += level == kTrace && text == line;
    return n;
}

// The globals of the definitions, as the library's functions sort without regard to case.
TEST_F(MusicRun, TheSetUpDefinesEveryFunctionIntoItsGlobalAndShowsAMissingLibraryOnce)
{
    ASSERT_TRUE(run(1, [&](int) {
        struct Row
        {
            const char16_t* name;
            int32_t global;
        };
        const Row written[] = {{u"FMODAllStop", 1294},    {u"FMODBlockerAdd", 1295},       {u"FMODEncryptFile", 1306},
                               {u"FMODfree", 1307},       {u"FMODGroupSetVolume", 1329},   {u"FMODinit", 1331},
                               {u"FMODInstanceSetPaused", 1360}, {u"FMODSoundAdd", 1376}, {u"FMODSoundLoop", 1389},
                               {u"FMODUpdate", 1402},     {u"FMODUpdateTakeOverWhileLocked", 1404}};
        const auto definitions = frontend::soundExtensionDefinitions();
        // One definition for each global from 1294 to 1404: 1404 - 1294 + 1 = 111.
        ASSERT_EQ(definitions.size(), 111u);
        for (const Row& row : written) {
            int found = 0;
            for (const frontend::ExtensionDefinition& definition : definitions)
                found += std::u16string(definition.name) == row.name && definition.global == row.global;
            EXPECT_EQ(found, 1) << row.global;
        }
        // The list keeps its own order, not that of the globals: the first entry is FMODfree,
        // whose global is 1307 and not 1294.
        EXPECT_EQ(std::u16string(definitions.front().name), u"FMODfree");
        EXPECT_EQ(std::string(definitions[11].arguments), "srr");

        // Filled with a value first, so that finding none afterwards proves the set-up wrote to
        // each of these globals itself.
        for (int32_t n = 1294; n <= 1404; ++n)
            game::global(n) = 1;
        // The message comes once per set-up, not once per run or once per function: the second
        // pass must show it again.
        for (int pass = 0; pass < 2; ++pass) {
            LogCapture log;
            frontend::sound_ext_define_all();
            EXPECT_EQ(said(log, "GML_STUB_ASSERT: show_message\n"), 1) << pass;
            for (int32_t n = 1294; n <= 1404; ++n)
                EXPECT_EQ(game::global(n).kind(), game::GMLVarKind::None) << n;
        }
        // An empty file of that name in the working directory is enough to keep the message away.
        std::ofstream("GMFMODSimple.dll").close();
        LogCapture log;
        frontend::sound_ext_define_all();
        EXPECT_EQ(said(log, "GML_STUB_ASSERT: show_message\n"), 0);
    }));
}

TEST_F(MusicRun, TheWrappersNumberStreamsForTheWholeRunAndOnlyStubsSpeak)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        const Value zero = Value::from_int(0);
        const Value file = Value::from_cstring(u".\\Music\\Zevizedur.vmks");
        if (frame == 1) {
            EXPECT_EQ(frontend::sound_ext_sound_add(file, zero, zero).to_int(), 1);
            EXPECT_EQ(frontend::sound_ext_sound_add(file, zero, zero).to_int(), 2);
            return;
        }
        // The numbering goes on from the previous frame's 1 and 2, although the file is the same
        // each time.
        EXPECT_EQ(frontend::sound_ext_sound_add(file, zero, zero).to_int(), 3);
        // An instance and its sound share one number, so the argument comes straight back, even
        // for 5, which no stream has.
        EXPECT_EQ(frontend::sound_ext_instance_get_sound(Value::from_int(5)).to_int(), 5);
        EXPECT_EQ(frontend::sound_ext_sound_loop(Value::from_real(1.0), Value::from_int(1)).to_int(), 1);
        EXPECT_EQ(frontend::sound_ext_sound_play(Value::from_int(2), Value::from_int(1)).to_int(), 2);
        EXPECT_EQ(frontend::sound_ext_instance_is_playing(Value::from_int(1)).to_int(), 1);
        // Stream 3 was added but not started, unlike 1, which loops, and 2, which plays once.
        EXPECT_EQ(frontend::sound_ext_instance_is_playing(Value::from_int(3)).to_int(), 0);

        struct Call
        {
            const char* name;
            // Lambdas that capture nothing turn into plain function pointers, so calls of
            // different shapes fit one table. SoundExtensionFree gives no value, hence the 0 added
            // in its row.
            Value (*call)();
            const char* line; // "" when it says nothing
        };
        const Call calls[] = {
            {"paused", [] { return frontend::sound_ext_instance_set_paused(Value::from_int(1), Value::from_int(1)); },
             "GML_STUB_ASSERT: ext_FMODInstanceSetPaused\n"},
            {"unpaused",
             [] { return frontend::sound_ext_instance_set_paused(Value::from_int(1), Value::from_int(0)); }, ""},
            {"position",
             [] { return frontend::sound_ext_instance_set_position(Value::from_int(1), Value::from_real(0.5)); },
             "GML_STUB_ASSERT: ext_FMODInstanceSetPosition\n"},
            {"free", [] { return frontend::sound_ext_free(); }, "GML_STUB_ASSERT: ext_FMODfree\n"},
            {"release", [] { frontend::SoundExtensionFree(); return Value::from_int(0); },
             "GML_STUB_ASSERT: external_free\n"},
            {"update", [] { return frontend::sound_ext_update(); }, ""},
            {"init", [] { return frontend::sound_ext_init(Value::from_int(100), Value::none()); }, ""},
        };
        for (const Call& c : calls) {
            // A new capture for each call, so the size check below counts that call's lines alone.
            // A wrapper that logged a second line would fail even if the expected one is there.
            LogCapture log;
            EXPECT_EQ(c.call().to_int(), 0) << c.name;
            if (*c.line) {
                EXPECT_EQ(said(log, c.line), 1) << c.name;
                EXPECT_EQ(log.lines.size(), 1u) << c.name;
            } else {
                EXPECT_TRUE(log.lines.empty()) << c.name;
            }
        }

        // Real numbers are cut to whole ones: 1.7 means stream 1, where rounding would pick 2, and
        // 3.2 means group 3.
        frontend::sound_ext_sound_set_group(Value::from_real(1.7), Value::from_real(3.2));
        frontend::sound_ext_sound_set_max_volume(Value::from_int(1), Value::from_int(1));
        frontend::sound_ext_group_set_volume(Value::from_int(3), Value::from_real(0.25));
        // The stream is still known and looping after the free and release calls above, which did
        // nothing but log their line.
        const TrackState first = trackState(1);
        EXPECT_EQ(first.group, 3);
        EXPECT_FLOAT_EQ(first.maxVolume, 1.0f);
        EXPECT_TRUE(first.loop);
        EXPECT_FALSE(trackState(2).loop);

        frontend::sound_ext_instance_stop(Value::from_int(1));
        EXPECT_FALSE(trackState(1).playing);
        frontend::sound_ext_sound_free(Value::from_int(1));
        EXPECT_FALSE(trackState(1).known);
        // Stream 2 is still playing here, since the stop before named stream 1 alone.
        frontend::sound_ext_all_stop();
        EXPECT_FALSE(trackState(2).playing);
        // The list from its start. Pausing, moving, grouping, the maximum volume and the final
        // stop of everything leave no line in it, so it ends with the freeing of stream 1.
        EXPECT_EQ(musicFrom(0), (std::vector<std::string>{
                                     "track add 1 .\\Music\\Zevizedur.vmks", "track add 2 .\\Music\\Zevizedur.vmks",
                                     "track add 3 .\\Music\\Zevizedur.vmks", "track loop 1", "track play 2",
                                     "group 3 0.25", "track stop 1", "track free 1"}));
    }));
}

} // namespace
