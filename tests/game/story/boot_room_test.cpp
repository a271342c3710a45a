#include "app/save/game_save.h"
#include "game/tables/game.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "names/globals.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "names/sounds.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/payloads.h"
#include "gml/simulation.h"
#include "gml/object.h"
#include "tests/game/story/story_world.h"

namespace {

using gml::GMLVarKind;
using vtest::StoryWorld;

constexpr char kProgress[] = "Savegames/Progress.vmk";
constexpr char kResolution[] = "Settings/Resolution.txt";
constexpr char kResolutionText[] = "1280\r\n720\r\n0\r\n0";
constexpr char kMarker[] = "Settings/SkipResolution.txt";
constexpr char kLatest[] = "Savegames/Latest.vmk";
constexpr char kMusicState[] = "Settings/Music.vmk";

// What the boot finds in its folder decides where the run goes; a stale music state never
// survives it.
struct BootCase
{
    const char* name;
    std::vector<const char*> files;
    int32_t next; // the room requested; -1 none (the progress loader decides)
    const char* called; // a line the way in logs; null for none
    int32_t chosenWidth; // the display width the way in chose; 0 for none
    std::vector<const char*> kept;
    std::vector<const char*> gone;
};

void PrintTo(const BootCase& c, std::ostream* out)
{
    *out << c.name;
}

struct BootFolder : StoryWorld, testing::WithParamInterface<BootCase>
{
};

TEST_P(BootFolder, TheBootGoesWhereTheFolderSends)
{
    const BootCase& c = GetParam();
    for (const char* file : c.files)
        make(file, file == std::string(kResolution) ? kResolutionText : "1\n");
    make(kMusicState);

    ASSERT_TRUE(enter(rm::Boot));
    for (const char* folder : {"Savegames", "Settings", "Levels", "Levels/Autosaves"})
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    if (c.called) {
        EXPECT_EQ(timesLogged(c.called), 1);
    }
    if (c.chosenWidth != 0) {
        EXPECT_EQ(global(glb::chosen_width).to_int(), c.chosenWidth);
    }
    for (const char* file : c.kept)
        EXPECT_TRUE(exists(file)) << file;
    for (const char* file : c.gone)
        EXPECT_FALSE(exists(file)) << file;
    EXPECT_FALSE(exists(kMusicState));
    if (c.next < 0) {
        EXPECT_EQ(global(glb::workshop_item_id).type(), GMLVarKind::None);
        EXPECT_EQ(timesLogged("room_goto_scaled " + std::to_string(rm::Hub)), 1);
    } else {
        EXPECT_EQ(global(glb::workshop_item_id).as_string(), u"0");
        EXPECT_EQ(timesLogged("room_goto_scaled " + std::to_string(c.next)), 1);
        EXPECT_EQ(timesLogged("progress_load (least form)"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BootFolder,
    testing::Values(BootCase{"Empty", {}, rm::ResolutionChooser, nullptr, 1024, {}, {}},
                    // The temporaries of writes killed before their rename are cleared; the
                    // player's own files of that extension stay, one whose name differs from a
                    // temporary's only in case among them (no writer takes it for its own either).
                    BootCase{"KilledWrites",
                             {"Savegames/Save 17.vmk.tmp", "Savegames/Progress.vmk.tmp", "Settings/Resolution.txt.tmp",
                              "Savegames/notes.tmp", "Savegames/Save me.vmk.tmp", "Settings/Resolution.txt.old.tmp",
                              "Savegames/LATEST.VMK.TMP"},
                             rm::ResolutionChooser, nullptr, 1024,
                             {"Savegames/notes.tmp", "Savegames/Save me.vmk.tmp", "Settings/Resolution.txt.old.tmp",
                              "Savegames/LATEST.VMK.TMP"},
                             {"Savegames/Save 17.vmk.tmp", "Savegames/Progress.vmk.tmp", "Settings/Resolution.txt.tmp"}},
                    BootCase{"NewGame", {kResolution, kMarker}, rm::Intro, nullptr, 1280, {kResolution}, {kMarker}},
                    // A display chosen before is kept and the introduction begins; it was deleted
                    // and the chooser asked again.
                    BootCase{"ResolutionOnly", {kResolution}, rm::Intro, nullptr, 1280, {kResolution}, {}},
                    // A latest autosave the load refuses leaves the new game to begin.
                    BootCase{"RefusedLatestAutosave", {kResolution, kLatest}, rm::Intro,
                             "Refused the save .\\Savegames\\Latest.vmk at byte 0: it does not start with the begin marker",
                             1280, {kResolution, kLatest}, {}},
                    // The wipe's marker begins a new game even beside an autosave.
                    BootCase{"NewGameBesideAnAutosave", {kResolution, kMarker, kLatest}, rm::Intro, nullptr, 1280,
                             {kResolution}, {kMarker}},
                    // A progress file of one line is refused and put aside; the hub follows at the
                    // resolution file's display.
                    BootCase{"Progress", {kProgress, kResolution, kMarker}, -1,
                             "progress_load: .\\Savegames\\Progress.vmk refused at line 2: the head has fewer than 29 lines",
                             1280, {kResolution, kMarker, "Savegames/Progress.vmk.refused"}, {kProgress}}),
    [](const testing::TestParamInfo<BootCase>& info) { return std::string(info.param.name); });

// Quitting in the introduction autosaves before the hub ever wrote progress, and a rescued
// refused progress file writes none: without a progress file the latest autosave still holds
// the campaign. It resumes at the display chosen before, which stays; the boot changes no room
// (the loaded game brings its own).
TEST_F(StoryWorld, WithoutProgressTheLatestAutosaveResumesAndTheChosenDisplayStays)
{
    make(kResolution, kResolutionText);
    make(kMarker);
    ASSERT_TRUE(enter(rm::Boot));
    ASSERT_EQ(timesLogged("room_goto_scaled " + std::to_string(rm::Intro)), 1);
    ASSERT_EQ(gml::game_save(u".\\Savegames\\Latest.vmk"), 0u);

    story::BootRoomCode(game::Self(), game::Self());
    EXPECT_EQ(gml::BuiltinGlobals::game_load_request.type(), GMLVarKind::String);
    EXPECT_EQ(global(glb::game_load_failed).to_int(), 0);
    EXPECT_EQ(timesLogged("room_goto_scaled " + std::to_string(rm::Intro)), 1);
    EXPECT_EQ(timesLogged("room_goto_scaled " + std::to_string(rm::ResolutionChooser)), 0);
    EXPECT_EQ(global(glb::chosen_width).to_int(), 1280);
    EXPECT_TRUE(exists(kResolution));
    EXPECT_TRUE(exists(kLatest));
}

TEST_F(StoryWorld, TheBootGivesEveryGlobalItsStartValue)
{
    ASSERT_TRUE(enter(rm::Boot));
    EXPECT_EQ(global(glb::jump_charge_step).type(), GMLVarKind::Real);
    EXPECT_EQ(global(glb::jump_charge_step).to_real(), 0.13799999999999998);
    EXPECT_EQ(global(glb::jump_charge_time).to_real(), 0.7);
    EXPECT_EQ(global(glb::safe_landing_speed).to_int(), 12);
    EXPECT_EQ(global(glb::level_state_act_one_1).to_int(), 0);
    for (int32_t locked :
         {glb::level_state_intro, glb::level_state_act_one_2, glb::level_state_act_one_3, glb::level_state_act_one_4,
          glb::level_state_act_one_5, glb::level_state_act_two_1, glb::level_state_act_two_2,
          glb::level_state_act_two_3, glb::level_state_act_two_4, glb::level_state_corp_1, glb::level_state_corp_2,
          glb::level_state_corp_3, glb::level_state_corp_4, glb::level_state_corp_offer,
          glb::level_state_corp_client_offer, glb::level_state_police_1, glb::level_state_police_2,
          glb::level_state_police_3, glb::level_state_police_4, glb::level_state_police_5,
          glb::level_state_act_three_1, glb::level_state_act_three_2, glb::global1271})
        EXPECT_EQ(global(locked).to_int(), -1) << locked;
    EXPECT_EQ(global(glb::movement_scheme_name).as_string(), u"W, A, S, D");
    const gml::GMLColor* colour = global(glb::normal_background_color).as_color();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(*colour, gml::GMLColor::fromBytes(15, 21, 33));
    EXPECT_EQ(global(glb::step_time).to_real(), 1.0 / 60);
    ASSERT_EQ(global(glb::new_game_clock).array_length(), 3u);
    for (uint32_t n = 0; n < 3; ++n)
        EXPECT_EQ(global(glb::new_game_clock).element(n).to_int(), 0);
    const int32_t punches[] = {12, 14, 13, 2};
    ASSERT_EQ(global(glb::punch_sounds).array_length(), 4u);
    for (uint32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(global(glb::punch_sounds).element(n).type(), GMLVarKind::Sound);
        EXPECT_EQ(global(glb::punch_sounds).element(n).to_int(), punches[n]);
    }
    ASSERT_EQ(global(glb::circuit_boxes).array_length(), 5u);
    for (uint32_t n = 0; n < 5; ++n)
        EXPECT_EQ(global(glb::circuit_boxes).element(n).type(), GMLVarKind::None);
    EXPECT_EQ(global(glb::boot_room).to_int(), rm::Boot);
    EXPECT_EQ(global(glb::build_number).to_int(), 182);
    EXPECT_EQ(global(glb::steam_available).to_int(), 1);
    EXPECT_EQ(global(glb::cold_call_owned).to_int(), -1);
    for (int32_t zero : {glb::cold_call_level, glb::didudevora_level, glb::cold_call_uses})
        EXPECT_EQ(global(zero).to_int(), 0);

    // Every global the boot gives a value holds one, the undefined ones as the empty value.
    const int32_t undefinedOnes[] = {glb::music_base_sound, glb::music_dedazirav_sound, glb::music_base_instance,
                                     glb::music_dedazirav_instance, glb::music_state_instances, glb::global1285,
                                     glb::commentary_sound, glb::commentary_instance, glb::commentary_character,
                                     glb::link_undo_device, glb::link_undo_previous};
    for (int32_t n : undefinedOnes)
        EXPECT_EQ(global(n).type(), GMLVarKind::None) << n;
    const int32_t defined[] = {
        1270, 1153, 1216, 1279, 1228, 1131, 1235, 1129, 1148, 1253, 1246, 1218, 1219, 1220, 1269, 1232, 1198, 1168,
        1281, 1149, 1263, 1254, 1233, 1234, 1286, 1407, 108,  1215, 1243, 1267, 1266, 1268, 1256, 1181, 1221, 1199,
        1197, 1184, 1175, 1172, 1229, 1238, 1133, 1185, 1239, 1143, 1152, 1177, 1139, 1173, 1154, 1151, 1162, 1155,
        1275, 1278, 1277, 1276, 1166, 1132, 1140, 1189, 1146, 1171, 1161, 368,  613,  247,  1289, 1290, 1257, 1258,
        1265, 1282, 1178, 1227, 1249, 1200, 1150, 1259, 1201, 1260, 1273, 312,  327,  1230, 273,  1446, 1406, 86,
        1136, 1447, 433,  1287, 1242, 88,   94,   1448, 386,  1182, 1130, 1262, 1192, 1159, 1160, 1147, 58,   96,
        157,  1142, 1144, 1141, 1145, 1183, 1163, 147,  149,  105,  128,  265,  264,  266,  267,  1180};
    for (int32_t n : defined)
        EXPECT_NE(global(n).type(), GMLVarKind::None) << n;

    // The controllers of the run.
    ASSERT_EQ(count(obj::Player), 1);
    gml::GMLObjectInstance* player = gml::getOrCreateGMLObject(obj::Player)->firstInstance();
    EXPECT_EQ(player->instanceVar(gml::builtin::x)->to_real(), 300);
    EXPECT_EQ(player->instanceVar(gml::builtin::y)->to_real(), 300);
    EXPECT_FALSE(player->instanceVar(gml::builtin::visible)->is_true());
    EXPECT_EQ(count(obj::MissionResults), 1);
    EXPECT_EQ(count(obj::MusicController), 1);
}

// "Start a new game from scratch" enters the boot room again and its code runs again: the run's
// persistent music controller is the one it finds, not one more beside it.
TEST_F(StoryWorld, ANewGameEntersTheBootRoomAgainWithOneMusicController)
{
    ASSERT_TRUE(enter(rm::Boot));
    ASSERT_EQ(count(obj::MusicController), 1);
    const int32_t kept = gml::getOrCreateGMLObject(obj::MusicController)->firstInstance()->id();
    story::BootRoomCode(game::Self(), game::Self());
    EXPECT_EQ(count(obj::MusicController), 1);
    EXPECT_EQ(gml::getOrCreateGMLObject(obj::MusicController)->firstInstance()->id(), kept);
}

} // namespace

namespace {

// The resolution file is the player's to break: a size no window can have (a missing line or a
// word reads as 0) gives the defaults, as a missing file does.
TEST_F(StoryWorld, AResolutionFileWithoutAUsableSizeGivesTheDefaults)
{
    struct Case
    {
        const char* file; // null: none
        int32_t width, height, full;
    };
    const Case cases[] = {
        {"800\n480\n1\n1\n", 800, 480, 1},
        {"800\n", 1024, 600, 0},
        {"wide\n\n\xff\xfe\n", 1024, 600, 0},
        {" 640\nx\n1\n", 1024, 600, 0},
        {"", 1024, 600, 0},
        {nullptr, 1024, 600, 0},
    };
    ASSERT_TRUE(enter(rm::Boot));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(none)");
        std::filesystem::remove("Settings/Resolution.txt");
        if (c.file)
            make("Settings/Resolution.txt", c.file);
        global(glb::chosen_width).assign_int(1600);
        global(glb::chosen_height).assign_int(900);
        global(glb::full_screen).assign_int(1);
        story::display_settings_load();
        EXPECT_EQ(global(glb::chosen_width).to_int(), c.width);
        EXPECT_EQ(global(glb::chosen_height).to_int(), c.height);
        EXPECT_EQ(global(glb::full_screen).to_int(), c.full);
        EXPECT_EQ(global(glb::screen_width).to_int(), c.full ? c.width : global(glb::display_width).to_int());
    }
}

} // namespace
