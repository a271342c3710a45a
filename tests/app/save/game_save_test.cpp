#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/objects/object_manager.h"
#include "app/rooms/room_instance.h"
#include "app/rooms/room_manager.h"
#include "app/save/game_save.h"
#include "assets/byte_stream.h"
#include "assets/file_manager.h"
#include "gml/alarms.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "tests/app/support/installed_asset_tables.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/save_dump.h"
#include "tools/fuzz/save_world.h"

namespace {

namespace fs = std::filesystem;
namespace kit = Vellmark::DataKit;
using Bytes = std::vector<uint8_t>;
using gml::GMLVarKind;

constexpr char kBegin[] = "__VELLMARK__182__SAVE__BEGIN__";
constexpr char kEnd[] = "__VELLMARK__182__SAVE__END__";
constexpr int32_t kLoadFailed = 1426;
constexpr int32_t kMarkedVariable = 1000;
constexpr int32_t kMark = 0x5A5A5A5A;

vtest::InstalledAssetTables::Tables saveTables()
{
    vtest::InstalledAssetTables::Tables tables;
    EXPECT_EQ(kit::writeObjects(SaveWorld::objects(), tables.objects), 0u);
    EXPECT_EQ(kit::writeRooms(SaveWorld::rooms(), tables.rooms), 0u);
    return tables;
}

// Surfaces that are only sizes: a slot number per acquisition.
struct SurfaceSizes : gml::ISurfaceSlots
{
    std::map<int32_t, std::pair<int32_t, int32_t>> sizes;
    int32_t acquired = 0;
    void ReleaseSurface(int32_t) override {}
    void GetSurfaceSize(int32_t slot, int32_t& width, int32_t& height) override
    {
        std::tie(width, height) = sizes[slot];
    }
    int32_t AcquireSurface(int32_t width, int32_t height) override
    {
        sizes[acquired] = {width, height};
        return acquired++;
    }
};

gml::GMLVarHandle& global(int32_t n)
{
    return *gml::globalVar(n);
}

// The offset of the first place the words stand at, byte by byte (the rooms' flags put words
// off four-byte boundaries).
size_t find(const Bytes& bytes, const std::vector<int32_t>& words)
{
    const size_t length = words.size() * 4;
    for (size_t at = 0; at + length <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, words.data(), length) == 0)
            return at;
    ADD_FAILURE() << "the words are not in the save";
    return 0;
}

void patch(Bytes& bytes, size_t at, int32_t word)
{
    std::memcpy(bytes.data() + at, &word, 4);
}

// The objects and rooms of the shared save world with their managers, a file manager over a
// temporary working directory, sized surfaces, and fresh globals.
struct SaveGame : testing::Test
{
    SaveGame() : assets(saveTables())
    {
        shell::RoomManager::SetStartRoomSleep(0);
        gml::shellServices().objects = objects.get();
        rooms->SetObjectManager(objects.get());
        shell::installSaveGameManagers({rooms.get(), objects.get(), &files});
        gml::shellServices().surfaces = &surfaces;
        fs::current_path(dir.path());
        gml::createGlobalVariableTable();
        gml::BuiltinGlobals::game_restart_request.assign_int(0);
        gml::BuiltinGlobals::room_persistent.assign_int(0);
        gml::GMLVar none;
        gml::BuiltinGlobals::game_load_request.assign_value(none);
    }
    ~SaveGame() override
    {
        gml::processDeferredDestroys();
        shell::installSaveGameManagers({});
        rooms->ReleaseOtherRooms();
        objects.reset();
        rooms.reset();
        gml::shellServices().objects = nullptr;
        gml::freeObjectTable();
        gml::shellServices().surfaces = nullptr;
        fs::current_path(previous);
        gml::createGlobalVariableTable();
    }

    bool enter(int32_t room)
    {
        gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
        return rooms->LoadRoom();
    }
    static gml::GMLObjectInstance* live(int32_t id) { return gml::findLiveInstance(id); }
    static Bytes contents(const std::string& name)
    {
        const std::string text = vtest::readFileContents(name);
        return Bytes(text.begin(), text.end());
    }
    static void write(const std::string& name, const Bytes& bytes)
    {
        vtest::writeFileContents(fs::absolute(name).string(), std::string(bytes.begin(), bytes.end()));
    }
    // With VELLMARK_SAVE_CORPUS set, each save of at most 64 kB and each forged fixture is also
    // put there: the fuzz corpus of the save check is made so.
    static void keepInCorpus(const std::string& name, const Bytes& bytes)
    {
        const char* corpus = std::getenv("VELLMARK_SAVE_CORPUS");
        if (!corpus)
            return;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        vtest::writeFileContents((fs::path(corpus) / (std::string(test->name()) + "-" + name)).string(),
                                 std::string(bytes.begin(), bytes.end()));
    }
    Bytes save(const std::string& name)
    {
        gml::game_save(std::u16string(name.begin(), name.end()));
        Bytes bytes = contents(name);
        if (bytes.size() <= 65536)
            keepInCorpus(name, bytes);
        return bytes;
    }
    std::vector<int32_t> liveIds() const
    {
        std::vector<int32_t> ids;
        for (const InstanceRecord* record : objects->updateList())
            ids.push_back(record->id);
        return ids;
    }
    static uint32_t instanceBlocks() { return gml::GMLPools::pool(gml::GMLPools::Instances)->inUse(); }

    // Room 20 left (kept, with its instance and tiles) for room 21, whose instance 100002 holds
    // a marked variable, a text and alarm 3 at 7; globals of every saved kind, an instance value
    // among them; the display 1024 x 600 as room 21's view 0.
    void buildState()
    {
        ASSERT_TRUE(enter(20));
        ASSERT_TRUE(enter(21));
        gml::GMLObjectInstance* marked = live(100002);
        ASSERT_NE(marked, nullptr);
        marked->instanceVar(kMarkedVariable)->assign_int(kMark);
        marked->instanceVar(kMarkedVariable + 1)->assign_string(u"caf\u00e9");
        marked->instanceVar(gml::builtin::alarm)->as_alarms()->alarm(3)->setCounter(7);

        global(5).assign_int(77);
        global(6).assign_real(2.5);
        global(7).assign_string(u"caf\u00e9");
        global(8).element(0).assign_int(1);
        global(8).element(1).assign_string(u"x");
        global(8).element(2).element(0).assign_real(-3.0);
        const gml::GMLColor colour{0.25, 0.5, 1.0};
        global(9).assign_color(&colour);
        global(10).assign_room(gml::GetRoomRef(20));
        gml::ResourceHandle* sprite = gml::NewSpriteHandle(900);
        global(11).assign_sprite(sprite);
        sprite->release();
        global(12).assign_surface(new gml::IndexRecord{surfaces.AcquireSurface(64, 32)});
        *static_cast<gml::GMLVar*>(global(13).value()) = gml::GMLVar(live(100003));
        global(1216).assign_int(1);
        global(1445).assign_int(1);
        global(1158).assign_int(1024);
        global(1165).assign_int(600);
    }

    // A fixture, refused by game_load: one line, global 1426 set, and the game as it was.
    // Returns the line.
    std::string expectRefused(const Bytes& bytes, const std::string& what)
    {
        SCOPED_TRACE(what);
        write("bad.sav", bytes);
        const std::vector<int32_t> ids = liveIds();
        const uint32_t blocks = instanceBlocks();
        const int32_t surfacesBefore = surfaces.acquired;
        global(kLoadFailed).assign_int(7);
        vtest::LogCapture log;
        gml::game_load(u"bad.sav");
        EXPECT_EQ(global(kLoadFailed).to_int(), 1);
        EXPECT_EQ(gml::BuiltinGlobals::game_load_request.type(), GMLVarKind::None);
        EXPECT_EQ(rooms->GetCurrentRoomIndex(), 21);
        EXPECT_EQ(liveIds(), ids);
        EXPECT_EQ(global(5).to_int(), 77);
        EXPECT_EQ(instanceBlocks(), blocks);
        EXPECT_EQ(surfaces.acquired, surfacesBefore);
        if (log.lines.size() != 1u) {
            ADD_FAILURE() << log.lines.size() << " log lines" << (log.lines.empty() ? "" : ", first: " + log.lines[0].second);
            return {};
        }
        EXPECT_EQ(log.lines[0].second.rfind("Refused the save bad.sav at byte ", 0), 0u) << log.lines[0].second;
        return log.lines[0].second;
    }

    // The save of room 21 as the current room with count instances: its second instance copied
    // with ids from 100003 on.
    Bytes withInstances(const Bytes& saved, int32_t count)
    {
        const size_t first = find(saved, {10, 100002});
        const size_t second = find(saved, {10, 100003});
        const size_t roomsEnd = saved.size() - 29 - 4;
        Bytes bytes(saved.begin(), saved.begin() + second);
        for (int32_t id = 100003; id < 100002 + count; ++id) {
            const size_t at = bytes.size();
            bytes.insert(bytes.end(), saved.begin() + second, saved.begin() + roomsEnd);
            patch(bytes, at + 4, id);  // the record's id
            patch(bytes, at + 16, id); // the instance's
        }
        bytes.insert(bytes.end(), saved.begin() + roomsEnd, saved.end());
        patch(bytes, first - 4, count);
        return bytes;
    }

    vtest::InstalledAssetTables assets;
    std::unique_ptr<shell::RoomManager> rooms = std::make_unique<shell::RoomManager>();
    std::unique_ptr<shell::ObjectManager> objects = std::make_unique<shell::ObjectManager>(rooms.get());
    FileManager files;
    SurfaceSizes surfaces;
    fs::path previous = fs::current_path();
    vtest::TempDir dir;
};

TEST_F(SaveGame, WithNoGlobalSetTheFileIsTheMarkerThenTheGlobalsEndAndItEndsWithTheEndMarker)
{
    ASSERT_TRUE(enter(21));
    vtest::LogCapture log;
    const Bytes bytes = save("game.sav");
    ASSERT_GT(bytes.size(), 31u + 4u + 29u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 31), std::string(kBegin, 31));
    EXPECT_EQ(Bytes(bytes.begin() + 31, bytes.begin() + 35), (Bytes{0xEF, 0xBE, 0xAD, 0xDE}));
    EXPECT_EQ(std::string(bytes.end() - 29, bytes.end()), std::string(kEnd, 29));
    char line[160];
    std::snprintf(line, sizeof line,
                  "Saving File: game.sav - start: 0x0 - end: 0x%zx - room 21 - first 1163288415\n", bytes.size());
    EXPECT_TRUE(log.contains(Vudad::MessageTrace, line));
    EXPECT_FALSE(fs::exists("game.sav.tmp"));
}

// The data kit's dump, written from the byte layout alone, reads a small saved state field by
// field as expected here by hand: two globals, the persistent room 20 left with its instance and
// three tiles, the current room 21 with its two instances, one holding alarm 3 at 7.
TEST_F(SaveGame, TheDataKitsDumpReadsASmallSaveFieldByField)
{
    ASSERT_TRUE(enter(20));
    ASSERT_TRUE(enter(21));
    global(5).assign_int(77);
    global(7).assign_string(u"caf\u00e9");
    live(100002)->instanceVar(gml::builtin::alarm)->as_alarms()->alarm(3)->setCounter(7);
    const Bytes bytes = save("game.sav");
    std::string text;
    ASSERT_EQ(kit::dumpSaveGame(bytes, text), 0u) << text;
    const std::vector<std::string> expected = {
        "marker/begin at=0 text=\"__VELLMARK__182__SAVE__BEGIN__\"",
        "global/5 kind=1 int=77",
        "global/7 kind=3 units=4 text=\"caf\u00e9\"",
        "globals count=2",
        "builtin/room_width kind=1 int=1024",
        "builtin/room_height kind=1 int=600",
        "builtin/room kind=11 room=21",
        "counter value=" + std::to_string(objects->nextId()),
        "rooms current=21",
        "room/20 index=20 persistent=1 firstvisit=0 length=32768",
        "room/20/tiles count=3 nextid=3",
        "room/20/layers count=2",
        "room/20/instances count=1",
        "room/20/instances/0/record id=100001 object=10",
        "room/21 index=21 persistent=0 firstvisit=0 length=",
        "room/21/instances count=2",
        "room/21/instances/0/record id=100002 object=10",
        "room/21/instances/0/var/0 kind=21 owner=100002",
        "room/21/instances/0/var/0/3 counter=7",
        "room/21/instances/0/var/46 builtin=x real=10",
        "room/21/instances/1/record id=100003 object=10",
        "rooms count=2",
        "marker/end at=" + std::to_string(bytes.size() - 29) + " text=\"__VELLMARK__182__SAVE__END__\"",
    };
    // Each expected line begins a line of the dump, in this order.
    const std::string lines = "\n" + text;
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = lines.find("\n" + line, at);
        ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after byte " << at << ":\n" << text;
        at = found + 1;
    }
}

TEST_F(SaveGame, ALoadedGameSavesToTheSameBytesWithItsInstancesTilesAndRoomValuesBack)
{
    buildState();
    const Bytes saved = save("game.sav");
    const int32_t counter = objects->nextId();

    // Everything changes before the load: globals, the room, the instances.
    global(5).assign_int(1);
    global(7).assign_string(u"other");
    ASSERT_TRUE(enter(22));
    gml::getOrCreateGMLObject(10)->createInstance(-1);
    ASSERT_EQ(live(100002), nullptr);

    const int32_t surfacesBefore = surfaces.acquired;
    gml::game_load(u"\\game.sav");
    EXPECT_EQ(global(kLoadFailed).to_int(), 0);
    EXPECT_EQ(gml::BuiltinGlobals::game_load_request.as_string(), u"game.sav");
    // Only checked so far.
    EXPECT_EQ(rooms->GetCurrentRoomIndex(), 22);
    EXPECT_EQ(surfaces.acquired, surfacesBefore);

    gml::processDeferredGameLoad();
    EXPECT_EQ(gml::BuiltinGlobals::game_load_request.type(), GMLVarKind::None);
    EXPECT_EQ(rooms->GetCurrentRoomIndex(), 21);
    EXPECT_EQ(gml::BuiltinGlobals::room.to_int(), 21);
    EXPECT_EQ(objects->nextId(), counter);
    EXPECT_EQ(liveIds(), (std::vector<int32_t>{100002, 100003}));
    gml::GMLObjectInstance* marked = live(100002);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->instanceVar(kMarkedVariable)->to_int(), kMark);
    EXPECT_EQ(marked->instanceVar(kMarkedVariable + 1)->as_string(), u"caf\u00e9");
    EXPECT_EQ(marked->instanceVar(gml::builtin::alarm)->as_alarms()->at(3)->counter(), 7);
    EXPECT_DOUBLE_EQ(marked->instanceVar(gml::builtin::x)->to_real(), 10.0);
    EXPECT_EQ(global(5).to_int(), 77);
    EXPECT_EQ(global(7).as_string(), u"caf\u00e9");
    EXPECT_EQ(global(8).element(2).element(0).to_real(), -3.0);
    EXPECT_EQ(global(11).as_sprite()->index, 900);
    EXPECT_EQ(surfaces.acquired, surfacesBefore + 1);
    EXPECT_EQ(surfaces.sizes[global(12).as_surface()->index], std::make_pair(64, 32));
    // The instance value designates the live instance of its id again.
    EXPECT_EQ(global(13).type(), GMLVarKind::Instance);
    EXPECT_EQ(global(13).as_instance(), live(100003));
    EXPECT_EQ(gml::BuiltinGlobals::view_wview.element(0).to_int(), 1024);
    EXPECT_EQ(gml::BuiltinGlobals::room_width.to_int(), 1024);
    shell::RoomInstance* kept = rooms->GetRoom(20);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->tileLayers.allTiles().size(), 3u);
    EXPECT_EQ(rooms->GetBuffersInUse(), 2);

    EXPECT_EQ(save("again.sav"), saved);
    // The independent reader reads every kind of the save to its end.
    std::string dump;
    EXPECT_EQ(kit::dumpSaveGame(saved, dump), 0u) << dump;
    // The kept room comes back with its instance when entered.
    ASSERT_TRUE(enter(20));
    EXPECT_NE(live(100001), nullptr);
    EXPECT_EQ(rooms->GetCurrentRoom()->tileLayers.allTiles().size(), 3u);
}

// Each instance holds the next in a chain of 1,000: the save loads, every link designating its
// instance again.
TEST_F(SaveGame, AChainOfAThousandInstancesSavesAndLoads)
{
    constexpr int32_t kLinks = 1000;
    constexpr int32_t kNext = 300;
    ASSERT_TRUE(enter(21));
    std::vector<int32_t> chain;
    gml::GMLObjectInstance* previous = nullptr;
    for (int32_t i = 0; i < kLinks; ++i) {
        gml::GMLObjectInstance* link = gml::getOrCreateGMLObject(10)->createInstance(-1);
        ASSERT_NE(link, nullptr) << i;
        if (previous)
            *previous->instanceVar(kNext) = gml::GMLVarHandle::from_instance(link);
        chain.push_back(link->id());
        previous = link;
    }
    save("chain.sav");
    ASSERT_TRUE(enter(22));
    gml::game_load(u"chain.sav");
    ASSERT_EQ(global(kLoadFailed).to_int(), 0);
    gml::processDeferredGameLoad();
    ASSERT_EQ(rooms->GetCurrentRoomIndex(), 21);
    for (int32_t i = 0; i + 1 < kLinks; ++i) {
        gml::GMLObjectInstance* link = live(chain[size_t(i)]);
        ASSERT_NE(link, nullptr) << i;
        ASSERT_EQ(link->instanceVar(kNext)->type(), GMLVarKind::Instance) << i;
        ASSERT_EQ(link->instanceVar(kNext)->as_instance(), live(chain[size_t(i) + 1])) << i;
    }
}

// A persistent room of 1,000 more tiles has a state over its 32768-byte area: it keeps the whole
// state for its return, and only a save that would hold it, kept or current, is refused with a
// line, the old save kept.
TEST_F(SaveGame, ARoomOfAThousandTilesKeepsThemForItsReturnAndOnlyItsSaveIsRefused)
{
    constexpr int32_t kTiles = 1000;
    ASSERT_TRUE(enter(21));
    const Bytes old = save("game.sav");
    ASSERT_TRUE(enter(20));
    shell::RoomInstance* room = rooms->GetCurrentRoom();
    const size_t before = room->tileLayers.allTiles().size();
    for (int32_t i = 0; i < kTiles; ++i)
        ASSERT_GE(room->tileLayers.AddTileId(i, i, 0, 0, 0, 8, 8, 9, 1.0f), 0);
    const size_t tiles = before + kTiles;
    {
        vtest::LogCapture log;
        ASSERT_TRUE(enter(21));
        EXPECT_TRUE(room->HasLargeState());
        const auto kept = std::find_if(log.lines.begin(), log.lines.end(), [](const auto& line) {
            return line.second.rfind("Room 20: its state of ", 0) == 0 &&
                   line.second.find(" bytes is over its 32768-byte area: kept in memory\n") != std::string::npos;
        });
        EXPECT_NE(kept, log.lines.end());
    }
    const auto refused = [&] {
        vtest::LogCapture log;
        gml::game_save(u"game.sav");
        EXPECT_EQ(contents("game.sav"), old);
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_EQ(log.lines[0].second, "Room 20: its state does not fit its 32768-byte area in a save\n");
        EXPECT_EQ(log.lines[1].second, "game_save: game.sav is not saved: a room does not fit the save\n");
    };
    refused(); // the room kept
    ASSERT_TRUE(enter(20));
    EXPECT_EQ(rooms->GetCurrentRoom(), room);
    EXPECT_EQ(room->tileLayers.allTiles().size(), tiles);
    refused(); // the room current
    EXPECT_EQ(fs::directory_iterator(dir.path())->path().filename(), "game.sav");
}

// A load reads the current room's instances into the room's instance area: a game whose instances
// take more is not written (one line each, the old save kept), as a load would refuse it; one
// byte of text less a side, it saves and loads.
TEST_F(SaveGame, ARoomWhoseInstancesPassTheirAreaIsNotSavedAndOneWithinItLoads)
{
    constexpr int32_t kText = 300;
    ASSERT_TRUE(enter(21));
    const Bytes old = save("game.sav");
    // Two instances whose text takes the area but for a margin the rest of each instance fills.
    const auto fill = [](int32_t bytesEach) {
        for (int32_t i = 0; i < 2; ++i) {
            gml::GMLObjectInstance* instance = gml::getOrCreateGMLObject(10)->createInstance(-1);
            ASSERT_NE(instance, nullptr);
            instance->instanceVar(kText)->assign_string(std::u16string(size_t(bytesEach) / 2, u'a'));
        }
    };
    fill(shell::RoomManager::kInstanceAreaBytes / 2);
    {
        vtest::LogCapture log;
        gml::game_save(u"game.sav");
        EXPECT_EQ(contents("game.sav"), old);
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_EQ(log.lines[0].second.rfind("Room 21: its instances (", 0), 0u) << log.lines[0].second;
        EXPECT_NE(log.lines[0].second.find(" bytes) do not fit their 1015808-byte area in a save\n"), std::string::npos);
        EXPECT_EQ(log.lines[1].second, "game_save: game.sav is not saved: a room does not fit the save\n");
    }
    ASSERT_TRUE(enter(22));
    ASSERT_TRUE(enter(21));
    fill(shell::RoomManager::kInstanceAreaBytes / 2 - 4096);
    save("game.sav");
    ASSERT_TRUE(enter(22));
    gml::game_load(u"game.sav");
    EXPECT_EQ(global(kLoadFailed).to_int(), 0);
    gml::processDeferredGameLoad();
    EXPECT_EQ(rooms->GetCurrentRoomIndex(), 21);
}

// A save holds the game, not the window: the running game's display settings (size, full screen,
// vertical sync) stay over the save's, so that the rooms entered after the load, and the next
// save, have the window's size; view 0 and its port take that size. A view whose size changed is
// placed as entering the room places it, centred over the smaller room 21 (1024 x 600) or moved
// inside it; a view of the same size stays where the save had it.
TEST_F(SaveGame, ALoadKeepsTheRunningDisplaySettingsAndFitsView0ToTheWindow)
{
    constexpr int32_t kWidth = 1158, kHeight = 1165, kFullScreen = 1164, kVerticalSync = 1221;
    struct Case
    {
        const char* what;
        int32_t savedWidth, savedHeight;
        double savedX, savedY;
        int32_t width, height;
        double x, y;
    };
    const Case cases[] = {
        {"1024 x 600 loaded at 1280 x 720", 1024, 600, 0, 0, 1280, 720, -128, -60},
        {"1024 x 600 loaded at 1920 x 1080", 1024, 600, 0, 0, 1920, 1080, -448, -240},
        {"1920 x 1080 loaded at 1024 x 600", 1920, 1080, -448, -240, 1024, 600, 0, 0},
        {"800 x 480 loaded at 900 x 560", 800, 480, 200, 100, 900, 560, 124, 40},
        {"800 x 480 loaded at 640 x 400", 800, 480, 200, 100, 640, 400, 200, 100},
        {"800 x 480 loaded at 800 x 480", 800, 480, 200, 100, 800, 480, 200, 100},
    };
    namespace builtins = gml::BuiltinGlobals;
    const auto view0 = [](gml::GMLVarHandle& array) { return array.element(0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(enter(21));
        global(kWidth).assign_int(c.savedWidth);
        global(kHeight).assign_int(c.savedHeight);
        global(kFullScreen).assign_int(0);
        global(kVerticalSync).assign_int(0);
        view0(builtins::view_xview).assign_real(c.savedX);
        view0(builtins::view_yview).assign_real(c.savedY);
        for (gml::GMLVarHandle* size : {&builtins::view_wview, &builtins::view_wport})
            view0(*size).assign_int(c.savedWidth);
        for (gml::GMLVarHandle* size : {&builtins::view_hview, &builtins::view_hport})
            view0(*size).assign_int(c.savedHeight);
        save("game.sav");
        ASSERT_TRUE(enter(22));

        global(kWidth).assign_int(c.width);
        global(kHeight).assign_int(c.height);
        global(kFullScreen).assign_int(1);
        global(kVerticalSync).assign_int(1);
        gml::game_load(u"game.sav");
        gml::processDeferredGameLoad();
        ASSERT_EQ(rooms->GetCurrentRoomIndex(), 21);
        EXPECT_EQ(global(kWidth).to_int(), c.width);
        EXPECT_EQ(global(kHeight).to_int(), c.height);
        EXPECT_EQ(global(kFullScreen).to_int(), 1);
        EXPECT_EQ(global(kVerticalSync).to_int(), 1);
        for (gml::GMLVarHandle* size : {&builtins::view_wview, &builtins::view_wport})
            EXPECT_EQ(view0(*size).to_int(), c.width);
        for (gml::GMLVarHandle* size : {&builtins::view_hview, &builtins::view_hport})
            EXPECT_EQ(view0(*size).to_int(), c.height);
        EXPECT_EQ(view0(builtins::view_xview).to_real(), c.x);
        EXPECT_EQ(view0(builtins::view_yview).to_real(), c.y);
        ASSERT_TRUE(enter(22));
    }
}

TEST_F(SaveGame, DamagedSavesAreRefusedWithOneLineAndTheGameAsItWas)
{
    buildState();
    const Bytes saved = save("game.sav");
    const size_t firstGlobal = find(saved, {5, 1, 77});
    Bytes nested(saved.begin(), saved.begin() + firstGlobal + 4);
    for (int level = 0; level < 10000; ++level)
        nested.insert(nested.end(), {4, 0, 0, 0, 1, 0, 0, 0});
    nested.insert(nested.end(), saved.begin() + firstGlobal + 4, saved.end());

    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> edit;
    };
    const Case cases[] = {
        {"the begin marker and its 0 only", [](Bytes& b) { b.resize(31); }},
        {"a begin marker without its 0", [](Bytes& b) { b[30] = 'X'; }},
        {"global 1449", [](Bytes& b) { patch(b, find(b, {5, 1, 77}), 1449); }},
        {"kind 23", [](Bytes& b) { patch(b, find(b, {5, 1, 77}) + 4, 23); }},
        {"a string count of 2^31", [](Bytes& b) { patch(b, find(b, {7, 3, 4}) + 8, int32_t(0x80000000)); }},
        {"10,000 nested arrays", [&](Bytes& b) { b = nested; }},
        {"variable 1128", [](Bytes& b) { patch(b, find(b, {kMarkedVariable, 1, kMark}), 1128); }},
        {"object 700", [](Bytes& b) { patch(b, find(b, {10, 100002}), 700); }},
        {"room 164", [](Bytes& b) { patch(b, find(b, {21, 21}), 164); }},
        {"a state length of 40000", [](Bytes& b) { patch(b, find(b, {20, 20}) + 10, 40000); }},
        {"the current room absent", [&](Bytes& b) { patch(b, find(b, {objects->nextId(), 21, 20}) + 4, 22); }},
        {"an instance id twice", [](Bytes& b) { patch(b, find(b, {10, 100003}) + 4, 100002); }},
        {"an instance-id counter below a saved id",
         [&](Bytes& b) { patch(b, find(b, {objects->nextId(), 21, 20}), 100002); }},
        {"an instance-id counter below the first id", [&](Bytes& b) { patch(b, find(b, {objects->nextId(), 21, 20}), -1); }},
        {"a byte between the rooms and the end marker",
         [](Bytes& b) { b.insert(b.end() - 29, uint8_t(0)); }},
        {"cut before the end marker", [](Bytes& b) { b.erase(b.end() - 40, b.end() - 29); }},
    };
    for (const Case& fixture : cases) {
        Bytes bytes = saved;
        fixture.edit(bytes);
        expectRefused(bytes, fixture.what);
    }
}

TEST_F(SaveGame, ElevenRoomsAreRefused)
{
    ASSERT_TRUE(enter(20));
    for (int32_t room = 23; room <= 30; ++room)
        ASSERT_TRUE(enter(room));
    ASSERT_TRUE(enter(21));
    ASSERT_EQ(rooms->GetBuffersInUse(), 10);
    global(5).assign_int(77);
    const Bytes saved = save("game.sav");
    // An empty kept room takes 32798 bytes: slot, index, flags, length, state area, no tiles,
    // no instances. Room 31's goes after room 30's.
    const size_t room30 = find(saved, {30, 30});
    Bytes eleven(saved.begin(), saved.begin() + room30 + 32798);
    eleven.insert(eleven.end(), saved.begin() + room30, saved.begin() + room30 + 32798);
    patch(eleven, room30 + 32798, 31);
    patch(eleven, room30 + 32798 + 4, 31);
    eleven.insert(eleven.end(), saved.begin() + room30 + 32798, saved.end());
    expectRefused(eleven, "eleven rooms");
}

TEST_F(SaveGame, ASaveCutAtAnyByteIsRefusedWithTheOffsetOfTheCut)
{
    ASSERT_TRUE(enter(21));
    live(100002)->instanceVar(gml::builtin::alarm)->as_alarms()->alarm(1)->setCounter(4);
    global(5).assign_string(u"text");
    const Bytes saved = save("game.sav");
    ASSERT_EQ(shell::CheckSaveFile(saved.data(), int32_t(saved.size())).result, 0u);
    const size_t layoutEnd = saved.size() - 29;
    for (size_t cut = 0; cut < saved.size(); ++cut) {
        // Cut alone, and cut with the end marker put back so that the walk meets the cut.
        Bytes bytes(saved.begin(), saved.begin() + cut);
        EXPECT_NE(shell::CheckSaveFile(bytes.data(), int32_t(bytes.size())).result, 0u) << cut;
        if (cut < 31 || cut >= layoutEnd)
            continue;
        bytes.insert(bytes.end(), saved.end() - 29, saved.end());
        const shell::SaveCheck check = shell::CheckSaveFile(bytes.data(), int32_t(bytes.size()));
        ASSERT_NE(check.result, 0u) << cut;
        EXPECT_LE(check.offset, int32_t(bytes.size())) << cut;
    }
}

TEST_F(SaveGame, AFileDamagedDuringThePauseIsRefusedByTheDeferredLoad)
{
    buildState();
    const Bytes saved = save("game.sav");
    gml::game_load(u"game.sav");
    ASSERT_EQ(global(kLoadFailed).to_int(), 0);
    Bytes damaged = saved;
    patch(damaged, find(damaged, {10, 100002}), 700);
    write("game.sav", damaged);
    const std::vector<int32_t> ids = liveIds();
    vtest::LogCapture log;
    gml::processDeferredGameLoad();
    EXPECT_EQ(global(kLoadFailed).to_int(), 1);
    EXPECT_EQ(gml::BuiltinGlobals::game_load_request.type(), GMLVarKind::None);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("game.sav at byte"), std::string::npos);
    EXPECT_NE(log.lines[0].second.find("object"), std::string::npos);
    EXPECT_EQ(liveIds(), ids);
    EXPECT_EQ(rooms->GetCurrentRoomIndex(), 21);
}

TEST_F(SaveGame, EmptyAndRefusedNamesSaveAndLoadNothing)
{
    ASSERT_TRUE(enter(21));
    for (const std::u16string name : {u"", u"../game.sav", u"/tmp/game.sav"}) {
        vtest::LogCapture log;
        gml::game_save(name);
        global(kLoadFailed).assign_int(0);
        gml::game_load(name);
        EXPECT_EQ(global(kLoadFailed).to_int(), 1);
        EXPECT_EQ(gml::BuiltinGlobals::game_load_request.type(), GMLVarKind::None);
        EXPECT_FALSE(log.lines.empty());
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Folders that refuse writing do not stop root, so the writes are made to fail in ways that
// hold for root too: a file size limit. A folder where the temporary file would go is moved aside.
TEST_F(SaveGame, ASaveThatCannotBeWrittenKeepsTheOldSaveAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(enter(21));
    const Bytes old = save("game.sav");
    global(5).assign_int(5);
    struct Case
    {
        const char* what;
        std::function<void()> before;
        std::function<void()> after;
    };
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const Case cases[] = {
        {"a file size limit",
         [&] {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = limit;
             small.rlim_cur = 64;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] { setrlimit(RLIMIT_FSIZE, &limit); }},
    };
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.what);
        failure.before();
        vtest::LogCapture log;
        gml::game_save(u"game.sav");
        failure.after();
        EXPECT_EQ(contents("game.sav"), old);
        EXPECT_FALSE(fs::exists("game.sav.tmp"));
        bool logged = false;
        for (const auto& [level, text] : log.lines)
            logged |= level == Vudad::MessageError && text.rfind("game_save: game.sav cannot be written", 0) == 0;
        EXPECT_TRUE(logged);
    }
    // A folder at the temporary's name refused every save there; it is moved aside and the save made.
    fs::create_directory("game.sav.tmp");
    gml::game_save(u"game.sav");
    EXPECT_NE(contents("game.sav"), old);
    EXPECT_TRUE(fs::is_directory("game.sav.tmp.aside"));
    EXPECT_FALSE(fs::exists("game.sav.tmp"));

    // A folder at the save's own name was read as no save and refused every save there, each said
    // as a save kept; it is moved aside, whole, and the save made. One that cannot be moved (every
    // name beside it taken) is said as what it is.
    fs::remove("game.sav");
    fs::create_directory("game.sav");
    write("game.sav/inside.txt", Bytes{'k'});
    gml::game_save(u"game.sav");
    EXPECT_TRUE(fs::is_regular_file("game.sav"));
    EXPECT_EQ(contents("game.sav.aside/inside.txt"), Bytes{'k'});
    fs::remove("game.sav");
    fs::create_directory("game.sav");
    for (int taken = 2; taken < 100; ++taken)
        fs::create_directory("game.sav.aside" + std::to_string(taken));
    vtest::LogCapture log;
    EXPECT_EQ(gml::game_save(u"game.sav"), Vudad::Result::WrongType);
    EXPECT_TRUE(fs::is_directory("game.sav"));
    EXPECT_FALSE(fs::exists("game.sav.tmp"));
    EXPECT_TRUE(log.contains(Vudad::MessageError,
                             "game.sav is not a file (a pipe, a device or a folder in the way): not opened\n"));
    EXPECT_TRUE(log.contains(Vudad::MessageError, "game_save: game.sav is not saved: a folder stands at its name\n"));
    EXPECT_EQ(log.countContaining("the save there is kept"), 0u);
}

// A save is read whole before it is checked, so its size is bounded by the largest save the game
// writes: a larger file (sparse here, so it costs no disk) is refused by its size without its
// bytes being held, and so is one past 4 GiB whose length would wrap to a small one. A game whose
// save would pass the bound is not written, so writer and reader agree.
TEST_F(SaveGame, ASaveLargerThanTheGameWritesIsNeitherReadNorWritten)
{
    ASSERT_TRUE(enter(21));
    global(5).assign_int(77);
    const Bytes saved = save("game.sav");
    struct Case
    {
        const char* what;
        uintmax_t size;
    };
    const Case cases[] = {
        {"one byte over the bound", uintmax_t(shell::kMostSaveBytes) + 1},
        {"1,900 MiB", uintmax_t(1900) << 20},
        {"4 GiB and a save's size", (uintmax_t(1) << 32) + saved.size()},
    };
    for (const Case& large : cases) {
        SCOPED_TRACE(large.what);
        write("large.sav", saved);
        fs::resize_file("large.sav", large.size);
        global(kLoadFailed).assign_int(0);
        vtest::LogCapture log;
        gml::game_load(u"large.sav");
        EXPECT_EQ(global(kLoadFailed).to_int(), 1);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].second,
                  "Refused the save large.sav at byte 0: it is larger than any save the game writes (64 MiB)\n");
        EXPECT_EQ(gml::BuiltinGlobals::game_load_request.type(), GMLVarKind::None);
    }
    fs::remove("large.sav");
    global(6).assign_string(std::u16string(size_t(shell::kMostSaveBytes), u'x'));
    vtest::LogCapture log;
    EXPECT_EQ(gml::game_save(u"game.sav"), Vudad::Result::OutOfRange);
    global(6).assign_int(0);
    EXPECT_EQ(contents("game.sav"), saved);
    EXPECT_FALSE(fs::exists("game.sav.tmp"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second.rfind("game_save: game.sav is not saved: its ", 0), 0u) << log.lines[0].second;
}

TEST_F(SaveGame, TheLoadFailedGlobalOfASaveIsNotTakenOverByTheGameThatLoadsIt)
{
    ASSERT_TRUE(enter(21));
    global(kLoadFailed).assign_int(1); // as after a refused load
    save("game.sav");
    gml::game_load(u"game.sav");
    ASSERT_EQ(global(kLoadFailed).to_int(), 0);
    gml::processDeferredGameLoad();
    EXPECT_EQ(global(kLoadFailed).to_int(), 0);
    EXPECT_EQ(rooms->GetCurrentRoomIndex(), 21);
}

// A save written in the step a quit asked the game to end does not hold that request (every later
// start resumed it and ended at once, saying nothing), and the game goes on with its quit. A save
// that holds it, written before, loads into a game that goes on.
TEST_F(SaveGame, NoSaveHoldsTheGamesEndAndALoadedOneNeverEndsTheGame)
{
    ASSERT_TRUE(enter(21));
    gml::BuiltinGlobals::game_end_request.assign_int(1);
    const Bytes quitting = save("quitting.sav");
    EXPECT_EQ(gml::BuiltinGlobals::game_end_request.to_int(), 1) << "the quit goes on";
    gml::BuiltinGlobals::game_end_request.assign_int(0);
    EXPECT_EQ(quitting, save("playing.sav"));

    gml::BuiltinGlobals::game_end_request.assign_int(1);
    ByteStream ending;
    ASSERT_EQ(shell::WriteGameState(ending), Vudad::Result::Ok);
    write("ending.sav", Bytes(ending.data, ending.data + ending.position));
    ending.Close();
    gml::BuiltinGlobals::game_end_request.assign_int(0);
    gml::game_load(u"ending.sav");
    gml::processDeferredGameLoad();
    ASSERT_EQ(global(kLoadFailed).to_int(), 0);
    EXPECT_EQ(gml::BuiltinGlobals::game_end_request.to_int(), 0);
    EXPECT_EQ(rooms->GetCurrentRoomIndex(), 21);
}

// The counter is the id handed out last: at the largest id it loads, and the next instance is
// refused instead of taking a negative id.
TEST_F(SaveGame, AnInstanceIdCounterAtTheLargestIdLoadsAndNoLaterIdWraps)
{
    ASSERT_TRUE(enter(21));
    Bytes bytes = save("game.sav");
    patch(bytes, find(bytes, {objects->nextId(), 21, 21}), INT32_MAX);
    write("last.sav", bytes);
    keepInCorpus("last.sav", bytes);
    gml::game_load(u"last.sav");
    gml::processDeferredGameLoad();
    ASSERT_EQ(global(kLoadFailed).to_int(), 0);
    EXPECT_EQ(objects->nextId(), INT32_MAX);
    vtest::LogCapture log;
    EXPECT_EQ(gml::getOrCreateGMLObject(10)->createInstance(-1), nullptr);
    EXPECT_TRUE(log.contains(Vudad::MessageError,
                             "ObjectManager: no instance id is left, an instance of object 10 is not made\n"));
    EXPECT_EQ(liveIds(), (std::vector<int32_t>{100002, 100003}));
    EXPECT_EQ(objects->nextId(), INT32_MAX);
}

// The fake surfaces are only sizes: 32 of the largest texture would be 32 GiB.
TEST_F(SaveGame, SurfacesOverTheBudgetAreRefusedBeforeAnyIsMade)
{
    ASSERT_TRUE(enter(21));
    global(5).assign_int(77);
    // Two of 8192 x 8192 make the budget exactly.
    for (int32_t n = 0; n < 2; ++n)
        global(20).element(n).assign_surface(new gml::IndexRecord{surfaces.AcquireSurface(8192, 8192)});
    const Bytes budget = save("budget.sav");
    const shell::SaveCheck check = shell::CheckSaveFile(budget.data(), int32_t(budget.size()));
    EXPECT_EQ(check.result, 0u) << check.reason;
    constexpr int32_t kLargest = gml::ISurfaceSlots::kGuaranteedSide;
    for (int32_t n = 0; n < 32; ++n)
        global(21).element(n).assign_surface(new gml::IndexRecord{surfaces.AcquireSurface(kLargest, kLargest)});
    const Bytes bytes = save("game.sav");
    keepInCorpus("surfaces.sav", bytes);
    EXPECT_NE(expectRefused(bytes, "32 surfaces of the largest size").find("its surfaces together are over 512 MiB"),
              std::string::npos);
}

// Each saved tile once went into its layer by a sort of the whole layer: 50,000 took minutes.
// No room holds more tiles than its state area of 32768 bytes: the count is refused before a tile
// is read.
TEST_F(SaveGame, FiftyThousandSavedTilesAreRefusedByTheirCount)
{
    ASSERT_TRUE(enter(20));
    ASSERT_TRUE(enter(21));
    global(5).assign_int(77);
    const Bytes saved = save("game.sav");
    // Room 20's tiles follow its slot, index, flags, length and state area: 3 tiles, 2 layers.
    const size_t tilesAt = find(saved, {20, 20}) + 4 + 4 + 2 + 4 + 32768;
    ASSERT_EQ(Bytes(saved.begin() + tilesAt, saved.begin() + tilesAt + 8), (Bytes{3, 0, 0, 0, 3, 0, 0, 0}));
    const size_t tilesEnd = tilesAt + 8 + 3 * 40 + 4 + 2 * 5;
    constexpr int32_t kTiles = 50000;
    std::vector<int32_t> words = {kTiles, kTiles};
    for (int32_t n = 0; n < kTiles; ++n) {
        const float alpha = 1.0f;
        int32_t alphaWord;
        std::memcpy(&alphaWord, &alpha, 4);
        words.insert(words.end(), {n, n, 0, 0, 0, 0, 1, 1, n, alphaWord});
    }
    words.push_back(0);
    Bytes bytes(saved.begin(), saved.begin() + tilesAt);
    const auto* wordBytes = reinterpret_cast<const uint8_t*>(words.data());
    bytes.insert(bytes.end(), wordBytes, wordBytes + words.size() * 4);
    bytes.insert(bytes.end(), saved.begin() + tilesEnd, saved.end());
    keepInCorpus("tiles.sav", bytes);
    EXPECT_NE(expectRefused(bytes, "50,000 tiles").find("a tile count is over what a room holds"), std::string::npos);
}

// The runtime's pools hold 2,048 instances and 800,000 values, and an empty global table takes
// 1,449 values. Such saves once passed the check and failed half-way through the load, after
// the running game was released, reporting success and leaking the room they made.
TEST_F(SaveGame, ASaveThatNeedsMoreThanThePoolsHoldIsRefusedAndAGoodSaveStillLoads)
{
    ASSERT_TRUE(enter(21));
    global(5).assign_int(77);
    const Bytes good = save("good.sav");
    const Bytes instances = withInstances(good, 2100);
    keepInCorpus("instances.sav", instances);
    Bytes tables(good.begin(), good.begin() + 31);
    for (int32_t n = 100; n < 700; ++n) {
        const int32_t entry[] = {n, int32_t(GMLVarKind::Globals), int32_t(0xDEADBEEF)};
        tables.insert(tables.end(), reinterpret_cast<const uint8_t*>(entry), reinterpret_cast<const uint8_t*>(entry + 3));
    }
    tables.insert(tables.end(), good.begin() + 31, good.end());
    keepInCorpus("tables.sav", tables);

    for (int round = 0; round < 10; ++round) {
        const std::string many = expectRefused(instances, "2,100 instances");
        EXPECT_NE(many.find("more instances than the runtime holds"), std::string::npos) << many;
        const std::string empty = expectRefused(tables, "600 empty global tables");
        EXPECT_NE(empty.find("more values than the runtime holds"), std::string::npos) << empty;
    }
    gml::game_load(u"good.sav");
    gml::processDeferredGameLoad();
    EXPECT_EQ(global(kLoadFailed).to_int(), 0);
    EXPECT_EQ(liveIds(), (std::vector<int32_t>{100002, 100003}));
    EXPECT_EQ(rooms->GetBuffersInUse(), 1);
}

// What the pools hold besides the running game is only known once it is released: a save that
// fits the pools but not what is free then is refused, releases what it made, and the game
// enters rooms again, at the window's size.
TEST_F(SaveGame, ASaveThatNeedsMoreThanIsFreeAtTheLoadIsRefusedAndTheGameGoesOn)
{
    constexpr int32_t kWidth = 1158;
    ASSERT_TRUE(enter(21));
    global(kWidth).assign_int(1920);
    const Bytes good = save("good.sav");
    write("many.sav", withInstances(good, 1100));
    std::vector<void*> held;
    for (int n = 0; n < 1000; ++n)
        held.push_back(gml::GMLPools::allocInstance());
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        gml::game_load(u"many.sav");
        ASSERT_EQ(global(kLoadFailed).to_int(), 0);
        vtest::LogCapture log;
        gml::processDeferredGameLoad();
        EXPECT_EQ(global(kLoadFailed).to_int(), 1);
        EXPECT_TRUE(log.contains(Vudad::MessageError, "Refused the save many.sav: its game needs 1100 instances and "
                                                      "1048 are free\n"));
        EXPECT_EQ(rooms->GetBuffersInUse(), 0);
        EXPECT_EQ(global(kWidth).to_int(), 1920);
        ASSERT_TRUE(enter(21));
        EXPECT_EQ(liveIds(), (std::vector<int32_t>{100002, 100003}));
    }
    for (void* block : held)
        gml::GMLPools::freeInstance(block);
    gml::game_load(u"many.sav");
    gml::processDeferredGameLoad();
    EXPECT_EQ(global(kLoadFailed).to_int(), 0);
    EXPECT_EQ(liveIds().size(), 1100u);
    gml::game_load(u"good.sav");
    gml::processDeferredGameLoad();
    EXPECT_EQ(global(kLoadFailed).to_int(), 0);
    EXPECT_EQ(liveIds(), (std::vector<int32_t>{100002, 100003}));
    EXPECT_EQ(rooms->GetBuffersInUse(), 1);
}

// U+4E00 narrowed to its low byte was a 0 byte: the save went to "save".
TEST_F(SaveGame, ASaveNamedWithWideCharactersIsWrittenAndLoadedUnderItsWholeName)
{
    ASSERT_TRUE(enter(21));
    gml::game_save(u"save\u4E001.sav");
    EXPECT_TRUE(fs::exists("save\xE4\xB8\x80" "1.sav"));
    EXPECT_FALSE(fs::exists("save"));
    gml::game_load(u"save\u4E001.sav");
    ASSERT_EQ(global(kLoadFailed).to_int(), 0);
    gml::processDeferredGameLoad();
    EXPECT_EQ(global(kLoadFailed).to_int(), 0);
    EXPECT_EQ(liveIds(), (std::vector<int32_t>{100002, 100003}));
}

} // namespace
