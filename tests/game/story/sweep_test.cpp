#include <set>
#include <string>

#include "game/tables/game.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "gml/events.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "tests/game/story/story_world.h"

namespace {

using gml::GMLVarKind;
using vtest::StoryWorld;

// The rooms' tables as the campaign gives them, written out here on their own, apart from the
// code's rows: room, next room, police seconds, objective kind ("" none), statistics entry,
// own state global, the state globals it opens.
struct Level
{
    int32_t room, next, police;
    const char16_t* kind;
    int32_t stat, played;
    std::vector<int32_t> opens;
};
const Level kLevels[] = {
    {49, 41, 25, u"", 20, 1204, {1205}},
    {91, 39, 16, u"", 24, 1205, {1206}},
    {92, 39, 14, u"", 28, 1206, {1207}},
    {79, 39, 16, u"", 32, 1207, {1208}},
    {53, 108, 48, u"", 36, 1208, {1209}},
    {59, 112, 25, u"Laptops", 40, 1209, {1210, 1212}},
    {74, 114, 38, u"Violence", 44, 1210, {1211}},
    {76, 116, 50, u"Violence", 48, 1211, {1222}},
    {61, 118, 36, u"Laptops", 52, 1156, {1195}},
    {60, 123, 60, u"None", 112, 1195, {1196}}, // the client's side, as the boot leaves it
    {87, 152, 45, u"", 116, 1196, {}},
    {62, 135, 30, u"Witnesses", 56, 1212, {1213}},
    {65, 137, 60, u"Laptops", 60, 1213, {1214}},
    {66, 139, 60, u"Witnesses", 64, 1214, {1193}},
    {67, 141, 60, u"Laptops", 68, 1193, {1237}}, // global 1220 false, as the boot leaves it
    {158, 125, 45, u"Violence", 76, 1222, {1223}},
    {81, 127, 55, u"Laptops", 80, 1223, {1224}},
    {63, 129, 53, u"Violence", 84, 1224, {1225}},
    {159, 131, 35, u"Laptops", 88, 1225, {1194}},
    {84, 133, 50, u"Violence", 92, 1194, {}},
};

// Trial levels: room, whether the way back is the exit's, statistics entry (-1 none).
struct Trial
{
    int32_t room;
    bool throughExit;
    int32_t stat;
};
const Trial kTrials[] = {{94, true, -1}, {95, true, -1}, {100, true, -1}, {101, false, 100},
                         {97, false, 108}, {98, false, 96},  {99, false, 104}};

// Call rooms: room, next room, conversation script (the story's own names left out).
struct Call
{
    int32_t room, next;
    const char16_t* script;
};
const Call kCalls[] = {
    {109, 39, u"IntroDebrief.vmc"},        {103, 49, u"ActOne1Brief.vmc"},
    {41, 39, u"ActOne1Debrief.vmc"},       {106, 91, u"ActOne2Brief.vmc"},
    {107, 92, u"ActOne3Brief.vmc"},        {157, 53, u"ActOne5Brief.vmc"},
    {108, 39, u"ActOne5Debrief.vmc"},      {111, 59, u"ActTwo1Brief.vmc"},
    {112, 39, u"ActTwo1Debrief.vmc"},      {113, 74, u"ActTwo2Brief.vmc"},
    {114, 39, u"ActTwo2Debrief.vmc"},      {115, 76, u"ActTwo3Brief.vmc"},
    {116, 39, u"ActTwo3Debrief.vmc"},      {117, 61, u"ActTwo4Brief.vmc"},
    {118, 119, u"ActTwo4Debrief.vmc"},     {119, 120, nullptr},
    {120, 39, u"ActThreeMarloIntro.vmc"},  {122, 39, nullptr},
    {123, 39, u"ActThreeMarloDebrief.vmc"}, {124, 158, u"ActPolice1Brief.vmc"},
    {125, 39, u"ActPolice1Debrief.vmc"},   {126, 81, u"ActPolice2Brief.vmc"},
    {127, 39, u"ActPolice2Debrief.vmc"},   {128, 63, u"ActPolice3Brief.vmc"},
    {129, 39, u"ActPolice3Debrief.vmc"},   {130, 159, u"ActPolice4Brief.vmc"},
    {131, 39, u"ActPolice4Debrief.vmc"},   {132, 84, u"ActPolice5Brief.vmc"},
    {133, 39, u"ActPolice5DebriefUnseen.vmc"}, {134, 62, u"ActCorp1Brief.vmc"},
    {135, 39, u"ActCorp1Debrief.vmc"},     {136, 65, u"ActCorp2Brief.vmc"},
    {137, 39, u"ActCorp2Debrief.vmc"},     {138, 66, u"ActCorp3Brief.vmc"},
    {139, 39, u"ActCorp3Debrief.vmc"},     {142, 67, u"ActCorp4Brief.vmc"},
    {141, 39, u"ActCorp4Debrief.vmc"},     {145, 144, nullptr},
    {144, 39, nullptr},                    {146, 39, u"CorpMarloBrief.vmc"},
    {105, 39, u"Epilogue.vmc"},
};

// Rooms whose effects other tests check: the boot, the front rooms, the introduction and the scenes.
const std::set<int32_t> kOthers = {16, 162, 102, 39, 104, 88, 150, 152, 161, 154, 155, 156};

template <class Rows> auto rowOf(const Rows& rows, int32_t room) -> decltype(&rows[0])
{
    for (const auto& row : rows)
        if (row.room == room)
            return &row;
    return nullptr;
}

// Eighty rooms have code, seventy-nine codes: the two story scenes share theirs.
TEST(RoomCodes, EightyRoomsHoldSeventyNineCodes)
{
    const std::set<int32_t> rooms = {
        16,  39,  41,  49,  53,  59,  60,  61,  62,  63,  65,  66,  67,  74,  76,  79,  81,  84,  87,  88,
        91,  92,  94,  95,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 111, 112, 113,
        114, 115, 116, 117, 118, 119, 120, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134,
        135, 136, 137, 138, 139, 141, 142, 144, 145, 146, 150, 152, 154, 155, 156, 157, 158, 159, 161, 162};
    std::set<EventFunction> distinct;
    for (int32_t room = -1; room <= rm::kCapacity; ++room) {
        const EventFunction code = gml::roomCreationCode(room);
        EXPECT_EQ(code != nullptr, rooms.count(room) == 1) << room;
        if (code)
            distinct.insert(code);
        for (int32_t id : {-1, 0, 100000, 100001, INT32_MAX})
            EXPECT_EQ(gml::instanceCreationCode(room, id), nullptr) << room << " " << id;
    }
    EXPECT_EQ(distinct.size(), 79u);
    EXPECT_EQ(gml::roomCreationCode(rm::StoryScene), gml::roomCreationCode(rm::StoryScene2));
}

// Every room with code, once, from one boot: what each sets against the tables above.
TEST_F(StoryWorld, EveryCodedRoomSetsWhatTheCampaignTablesSay)
{
    ASSERT_TRUE(enter(rm::Boot));
    std::set<int32_t> checked;
    for (int32_t room : vtest::codedRooms()) {
        if (kOthers.count(room))
            continue;
        SCOPED_TRACE(room);
        std::vector<int32_t> before(1449);
        for (int32_t n = 0; n < 1449; ++n)
            before[n] = gml::globalVar(n)->to_int();
        log.lines.clear();
        ASSERT_TRUE(enter(rm::Results));
        ASSERT_TRUE(enter(room));
        const int32_t next = value(obj::MenuController, var::next_room).to_int();
        if (const Level* level = rowOf(kLevels, room)) {
            EXPECT_EQ(next, level->next);
            EXPECT_EQ(value(obj::MissionResults, var::police_response_time).to_int(), level->police);
            if (*level->kind) {
                EXPECT_EQ(value(obj::MissionResults, var::optional_objective).as_string(), level->kind);
            }
            EXPECT_EQ(timesLogged("stat_log_level_start " + std::to_string(level->stat) + " (least form)"), 1);
            EXPECT_EQ(gml::globalVar(level->played)->to_int(), 1);
            for (int32_t opened : level->opens)
                EXPECT_EQ(gml::globalVar(opened)->to_int(), before[opened] == -1 ? 0 : before[opened]) << opened;
            // Every level gives one of the two commentators a clip.
            EXPECT_TRUE(value(obj::CommentatorA, var::commentary_clip).type() == GMLVarKind::String ||
                        value(obj::CommentatorB, var::commentary_clip).type() == GMLVarKind::String);
        } else if (const Trial* trial = rowOf(kTrials, room)) {
            const int32_t back = trial->throughExit ? value(obj::LevelExit, var::exit_room).to_int() : next;
            EXPECT_EQ(back, 39);
            EXPECT_EQ(value(obj::Player, var::trial_run).to_int(), 1);
            if (trial->stat >= 0) {
                EXPECT_EQ(timesLogged("stat_log_level_start " + std::to_string(trial->stat) + " (least form)"), 1);
            }
        } else if (const Call* call = rowOf(kCalls, room)) {
            EXPECT_EQ(next, call->next);
            const std::u16string script = value(obj::Player, var::call_script).as_string();
            if (call->script) {
                EXPECT_EQ(script, call->script);
            } else {
                ASSERT_GT(script.size(), 4u);
                EXPECT_EQ(script.substr(script.size() - 4), u".vmc");
            }
            EXPECT_EQ(count(obj::PhoneCallScreen), 1);
        } else {
            ADD_FAILURE() << "room " << room << " has code but no table row";
        }
        checked.insert(room);
    }
    EXPECT_EQ(checked.size(), std::size(kLevels) + std::size(kTrials) + std::size(kCalls));
}

} // namespace

namespace {

// Without the boot no controller exists: every room's writes to them are lost, its reads give the
// empty value, and nothing fails.
TEST_F(StoryWorld, EveryRoomRunsWithoutTheRunsControllers)
{
    for (int32_t room : vtest::codedRooms()) {
        if (room == rm::Boot)
            continue;
        SCOPED_TRACE(room);
        ASSERT_TRUE(enter(room));
        ASSERT_EQ(count(obj::MenuController), 0);
        EXPECT_EQ(value(obj::MenuController, var::next_room).type(), GMLVarKind::None);
    }
}

} // namespace
