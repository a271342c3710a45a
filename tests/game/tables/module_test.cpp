// Module records and the entry table: the look-ups built from a list of modules, the rows each
// module fills, and what an unfilled row does.
#include "engine/platform/assertion.h"
#include "game/tables/game.h"
#include "gml/events.h"
#include "tests/support/log_capture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace game;

template <int N> void body(gml::GMLObjectInstance*, gml::GMLObjectInstance*) {}

// Shared rows that the tests combine into modules. The low and high lists have no key in common,
// so they can be installed together.
const ObjectEvent kLowEvents[] = {{10, EventType::Create, 0, body<1>}, {10, EventType::Alarm, 2, body<2>}};
const ObjectEvent kHighEvents[] = {{11, EventType::Step, EventSub::EndStep, body<3>}};
// Repeats object 10's alarm 2 from kLowEvents with a different function: two rows clash by object,
// type and sub-number, whatever function they name.
const ObjectEvent kClashEvents[] = {{10, EventType::Alarm, 2, body<4>}};
const RoomCode kLowRooms[] = {{rm::Hub, body<5>}};
const RoomCode kHighRooms[] = {{rm::Boot, body<6>}, {rm::Results, body<7>}};
const RoomCode kClashRooms[] = {{rm::Hub, body<8>}};

void musicSetTrack(const Value&) {}
void gamePause(Self, Self) {}
void progressSave(Self) {}

// Fills just two of the front end's rows, which is what lets a test see an installed module that
// is not complete.
void fillFrontend(Entries& table)
{
    table.music_set_track = musicSetTrack;
    table.game_pause = gamePause;
}
// Used with a module of rank Story to write a row that belongs to another rank.
void fillStoryWithFrontendRow(Entries& table)
{
    table.music_set_track = musicSetTrack;
}
void fillStory(Entries& table)
{
    table.progress_save = progressSave;
}

// Builds a module from the parts a test cares about. Without a fill function the module sets no
// entry rows, and the rank decides both its place in the list and the rows it may fill.
GameModule module(Rank rank, std::vector<ObjectEventList> events, std::vector<RoomCodeList> rooms,
                  void (*fill)(Entries&) = nullptr)
{
    return {.name = "test", .rank = rank, .events = std::move(events), .roomCodes = std::move(rooms), .fillEntries = fill};
}

TEST(GameModules, TheLookUpsHoldEveryModulesRows)
{
    // Player stands before Story because the modules have to be listed from the lowest rank up.
    const GameModule modules[] = {module(Rank::Player, {kLowEvents}, {kLowRooms}),
                                  module(Rank::Story, {kHighEvents}, {kHighRooms}, fillStory)};
    const GameInstall install(modules);
    EXPECT_EQ(install.event(10, EventType::Create, 0), body<1>);
    EXPECT_EQ(install.event(10, EventType::Alarm, 2), body<2>);
    EXPECT_EQ(install.event(11, EventType::Step, EventSub::EndStep), body<3>);
    EXPECT_EQ(install.event(11, EventType::Create, 0), nullptr);
    EXPECT_EQ(install.roomCode(rm::Hub), body<5>);
    EXPECT_EQ(install.roomCode(rm::Results), body<7>);
    // A room that no list names, then one number below the range and the first one above it.
    for (int room : {rm::Intro, -1, rm::kCapacity})
        EXPECT_EQ(install.roomCode(room), nullptr) << room;
    EXPECT_TRUE(install.entries().filled(EntryRow::progress_save));
    EXPECT_FALSE(install.entries().filled(EntryRow::game_pause));
}

// Rows stay stubs while their owner is not installed; an installed module leaving one of its
// rows unfilled is what the program's start asserts against.
TEST(GameModules, OwnRowsAreFilledOnlyByTheirModule)
{
    const GameModule withoutOwners[] = {module(Rank::Demo, {}, {})};
    // This module fills nothing and the check still passes, so rows whose owner is absent do not
    // count against it.
    EXPECT_TRUE(GameInstall(withoutOwners).ownRowsFilled());
    const GameModule partly[] = {module(Rank::Frontend, {}, {}, fillFrontend)};
    const GameInstall install(partly);
    EXPECT_TRUE(install.entries().filled(EntryRow::music_set_track));
    EXPECT_EQ(install.entries().music_set_track, musicSetTrack);
    EXPECT_FALSE(install.ownRowsFilled()); // the front end's other rows
}

TEST(GameModulesDeathTest, ListsThatBreakTheRulesAreProgrammingErrors)
{
    if (!VUDAD_ASSERTS_ENABLED)
        GTEST_SKIP() << "asserts are compiled out of this build";
    // Each list from here on breaks one rule and keeps the others. Here the ranks rise from Player
    // to Guards, so the repeated alarm is what stops the install, and the expected message proves
    // which check fired.
    const GameModule twiceEvent[] = {module(Rank::Player, {kLowEvents}, {}), module(Rank::Guards, {kClashEvents}, {})};
    EXPECT_DEATH(GameInstall{twiceEvent}, "an event listed twice");
    const GameModule twiceRoom[] = {module(Rank::Player, {}, {kLowRooms}), module(Rank::Story, {}, {kClashRooms})};
    EXPECT_DEATH(GameInstall{twiceRoom}, "a room's code listed twice");
    const GameModule highestFirst[] = {module(Rank::Story, {}, {}), module(Rank::Player, {}, {})};
    EXPECT_DEATH(GameInstall{highestFirst}, "modules are listed lowest first");
    const GameModule foreignRow[] = {module(Rank::Story, {}, {}, fillStoryWithFrontendRow)};
    EXPECT_DEATH(GameInstall{foreignRow}, "a module fills only the entry rows it owns");
}

TEST(EntryTable, AnUnfilledRowSaysSoOnceAndDoesNothing)
{
    vtest::LogCapture log;
    // The two calls pass different values and still log one line between them, so the notice is
    // given per row and not per call.
    entries().music_set_track(Value::from_int(3));
    entries().music_set_track(Value::from_int(4));
    const Value filtered = entries().swear_filter(Self(), Value::from_cstring(u"text"));
    // A stub whose row returns a value hands back an empty one, so a caller gets None and not the
    // text it passed in.
    EXPECT_EQ(filtered.type(), GMLVarKind::None);
    const auto said = [&](const char* line) {
        return std::count(log.lines.begin(), log.lines.end(), std::make_pair(int(Vudad::MessageWarning), std::string(line)));
    };
    EXPECT_EQ(said("GAME_STUB: music_set_track\n"), 1);
    EXPECT_EQ(said("GAME_STUB: swear_filter\n"), 1);
    // One line for each of the two rows touched; the total shows that nothing else was logged.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(EntryTable, EveryRowHasItsNameAndOwner)
{
    // The rows stand in the order of the enumerators, with Count last, so an enumerator serves as
    // the index of its row.
    ASSERT_EQ(entryRows().size(), size_t(EntryRow::Count));
    EXPECT_STREQ(entryRows()[size_t(EntryRow::phone_call_start)].name, "phone_call_start");
    EXPECT_EQ(entryRows()[size_t(EntryRow::phone_call_start)].owner, Rank::Story);
    EXPECT_EQ(entryRows()[size_t(EntryRow::link_undo_forget)].owner, Rank::Devices);
}

// The program's one install: the runtime asks the installed modules through the exports.
TEST(GameModules, InstallingMakesThemTheRuntimesLookUps)
{
    // Static because the exports stay installed in the runtime after this test returns, so the
    // modules behind them have to live as long.
    static const std::vector<GameModule> modules = {module(Rank::Demo, {kLowEvents}, {kLowRooms})};
    const gml::GameExports exports = installGameModules(modules);
    EXPECT_NE(exports.registrations, nullptr);
    // From this call on the gml look-ups below answer from the modules, so it has to come first.
    gml::installGameExports(exports);
    EXPECT_EQ(gml::objectEvent(10, EventType::Alarm, 2), body<2>);
    EXPECT_EQ(gml::roomCreationCode(rm::Hub), body<5>);
    EXPECT_EQ(gml::instanceCreationCode(rm::Hub, 100001), nullptr);
}

} // namespace
