/*
 * Drives a room manager and an object manager through room changes over small tables built for the
 * tests, and checks what runs, what survives and what is refused. A test usually names a room
 * through the GML room global or a request, and the next LoadRoom call enters it. Events and room
 * codes append to one log, which take() hands over and empties, so each expected list covers just
 * the steps since the last take. The fixture wires the managers, tables and code hooks into
 * process-wide GML state and unwires them again, so one world must be gone before another is made.
 * Later tests damage a stored instance stream, follow views with worked positions and break the
 * room order.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "app/objects/object_manager.h"
#include "app/rooms/room_instance.h"
#include "app/rooms/room_manager.h"
#include "assets/byte_stream.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "tests/app/support/game_events.h"
#include "tests/app/support/installed_asset_tables.h"
#include "tests/support/log_capture.h"
#include "tools/data_kit/asset_tables.h"

namespace {

namespace kit = Vellmark::DataKit;
using Lines = std::vector<std::string>;

// Objects: 10 plain, 30 persistent. Rooms: 20 persistent (1000 x 1000, instance 100001 of 10,
// tiles of depths 5, 5 and 7); 21 (100002 and 100003 of 10, 100004 of 30); 22 empty; 39, a
// front-end room (100005 of 10); 23..31 persistent and empty; 32 with 1100 instances of 10. The
// order is 21, 20, 22, 39.
kit::RoomTable worldRooms()
{
    kit::RoomTable rooms;
    kit::Room persistent{.m_index = 20, .m_width = 1000, .m_height = 1000, .m_persistent = 1};
    persistent.m_instances = {{.m_id = 100001, .m_object = 10, .m_x = 5, .m_y = 5}};
    persistent.m_tiles = {{.m_depth = 5}, {.m_depth = 5}, {.m_depth = 7}};
    rooms.m_rooms.push_back(persistent);
    rooms.m_rooms.push_back({.m_index = 21,
                             .m_width = 320,
                             .m_height = 240,
                             .m_instances = {{.m_id = 100002, .m_object = 10},
                                             {.m_id = 100003, .m_object = 10},
                                             {.m_id = 100004, .m_object = 30}}});
    rooms.m_rooms.push_back({.m_index = 22, .m_width = 320, .m_height = 240});
    rooms.m_rooms.push_back(
        {.m_index = 39, .m_width = 320, .m_height = 240, .m_instances = {{.m_id = 100005, .m_object = 10}}});
    // These nine rooms and room 20 are all persistent, so each keeps its buffer after it is left;
    // together they fill the ten buffers.
    for (int32_t index = 23; index <= 31; ++index)
        rooms.m_rooms.push_back({.m_index = index, .m_width = 64, .m_height = 64, .m_persistent = 1});
    kit::Room crowded{.m_index = 32, .m_width = 64, .m_height = 64};
    // The ids start at 200000, clear of 100001 to 100005, since live() looks an instance up by id
    // alone.
    for (int32_t n = 0; n < 1100; ++n)
        crowded.m_instances.push_back({.m_id = 200000 + n, .m_object = 10});
    rooms.m_rooms.push_back(crowded);
    // Rooms 21 and 20 stand here against their index order, so a next room found by index instead
    // of by this list would show. Rooms 23 to 32 are in the table but not in the order.
    rooms.m_order = {21, 20, 22, 39};
    return rooms;
}

// Writes the object and room tables as the bytes the application reads. With forge set the writer
// lets through an order entry that names no room, which the order tests need.
vtest::InstalledAssetTables::Tables worldTables(const kit::RoomTable& rooms, bool forge = false)
{
    vtest::InstalledAssetTables::Tables tables;
    EXPECT_EQ(kit::writeObjects({{.m_index = 10, .m_visible = 1}, {.m_index = 30, .m_persistent = 1}}, tables.objects),
              0u);
    kit::WriteOptions options;
    options.m_forge = forge;
    EXPECT_EQ(kit::writeRooms(rooms, tables.rooms, options), 0u);
    return tables;
}

// Room code is a plain function without a context argument, so it reaches the current fixture's
// log and actions through these two pointers. The fixture's constructor sets them before a room
// can be entered.
std::vector<std::string>* g_trace = nullptr;
std::map<int32_t, std::function<void()>>* g_codeActions = nullptr;

// Every room has code: it logs "code <room>" and runs the room's action.
void roomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
    // Room code runs on live instances, but its self has the id -1 and so is none of the placed
    // ones.
    EXPECT_TRUE(self->alive() && other->alive());
    EXPECT_EQ(self->id(), -1);
    // The room global already names the new room when its code runs; the log line and the choice
    // of action both depend on that.
    const int32_t room = gml::BuiltinGlobals::room.to_int();
    g_trace->push_back("code " + std::to_string(room));
    if (auto found = g_codeActions->find(room); found != g_codeActions->end())
        found->second();
}

EventFunction roomCodeOf(int)
{
    return &roomCode;
}

// Answers no creation code for any placed instance, so the log holds only events and room codes.
EventFunction noInstanceCode(int, int)
{
    return nullptr;
}

// The rooms above with their object manager and room manager, every room-start (7,4), room-end
// (7,5), other-7 (7,7) and create event of both objects traced, with the rooms' codes.
struct RoomWorld : testing::Test
{
    // All set-up is in the constructor and all clean-up in the destructor, not in SetUp and
    // TearDown, so a derived world can also be made as a plain local variable.
    explicit RoomWorld(const kit::RoomTable& table = worldRooms(), bool forge = false)
        : assets(worldTables(table, forge))
    {
        shell::RoomManager::SetStartRoomSleep(0);
        // The two managers need each other: the object manager was constructed with the room
        // manager, and the room manager gets the object manager here, before the first room is
        // entered.
        gml::shellServices().objects = &objects;
        rooms.SetObjectManager(&objects);
        for (int32_t object : {10, 30})
            for (int sub : {EventSub::RoomStart, EventSub::RoomEnd, EventSub::AnimationEnd})
                events.define(object, EventType::Other, sub);
        events.define(10, EventType::Create, 0);
        events.define(30, EventType::Create, 0);
        g_trace = &events.log;
        g_codeActions = &codeActions;
        gml::gameExports().roomCode = &roomCodeOf;
        gml::gameExports().instanceCode = &noInstanceCode;
        // GML globals outlive a fixture, so a restart request or a persistence flag left by an
        // earlier test is cleared here.
        gml::BuiltinGlobals::game_restart_request.assign_int(0);
        gml::BuiltinGlobals::room_persistent.assign_int(0);
    }
    // Takes the world down from the instances outwards: pending destroys first, then stored rooms,
    // the object manager, the room manager, and last the object table that instances and views
    // refer to.
    ~RoomWorld() override
    {
        gml::processDeferredDestroys();
        gml::gameExports().roomCode = nullptr;
        gml::gameExports().instanceCode = nullptr;
        // The instances go before their objects.
        rooms.ReleaseOtherRooms();
        // The object manager goes first because it was constructed with a pointer to the room
        // manager.
        objectsOwned.reset();
        roomsOwned.reset();
        gml::shellServices().objects = nullptr;
        // A view left following one of the objects would name it after the table is freed.
        for (int32_t view = 0; view < shell::RoomManager::kViewCount; ++view)
            gml::BuiltinGlobals::view_object.element(uint32_t(view)).assign_int(-1);
        gml::freeObjectTable();
    }

    // `room` names the room, as GML assigns it; the next update enters it.
    bool enter(int32_t room)
    {
        // Only the global changes here. LoadRoom notices the new value and answers true when it
        // has entered a room, false when it refused or had nothing to enter.
        gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
        return rooms.LoadRoom();
    }
    static gml::GMLObjectInstance* live(int32_t id) { return gml::findLiveInstance(id); }

    // Members are built in this order: the tables before the managers that read them, the room
    // manager before the object manager that takes its pointer, and the references after the
    // objects they bind to.
    vtest::InstalledAssetTables assets;
    vtest::GameEvents events;
    std::map<int32_t, std::function<void()>> codeActions;
    std::unique_ptr<shell::RoomManager> roomsOwned = std::make_unique<shell::RoomManager>();
    std::unique_ptr<shell::ObjectManager> objectsOwned =
        std::make_unique<shell::ObjectManager>(roomsOwned.get());
    shell::RoomManager& rooms = *roomsOwned;
    shell::ObjectManager& objects = *objectsOwned;
};

// Checks the order of a change in full: all creates, then all other-7 events, then the room's
// code, then all room starts. Each step finishes for every instance before the next one begins.
TEST_F(RoomWorld, AChangeRunsTheRoomEndThenCreatesOtherSevenTheCodeAndTheRoomStart)
{
    vtest::LogCapture log;
    ASSERT_TRUE(enter(21));
    EXPECT_EQ(events.take(), (Lines{"100002 0,0", "100003 0,0", "100004 0,0", "100002 7,7", "100003 7,7", "100004 7,7",
                                    "code 21", "100002 7,4", "100003 7,4", "100004 7,4"}));
    // A room asked for by the room's own events waits for the next update.
    events.define(30, EventType::Other, EventSub::RoomStart, [&](auto, auto) { rooms.RequestRoom(20); });
    ASSERT_TRUE(enter(22));
    // Other-7 only for the first room of a run; the persistent instance keeps its id and moves.
    EXPECT_EQ(events.take(), (Lines{"100002 7,5", "100003 7,5", "100004 7,5", "code 22", "100004 7,4"}));
    // The request made by the room-start event did not cut the entry short: room 22 is current and
    // 20 merely waits.
    EXPECT_EQ(rooms.GetCurrentRoomIndex(), 22);
    EXPECT_EQ(rooms.GetPendingRoom(), 20);
    EXPECT_EQ(live(100002), nullptr);
    ASSERT_NE(live(100004), nullptr);
    // The persistent instance's record must point at the new room, as the room it came from is
    // gone.
    EXPECT_EQ(live(100004)->record()->room, rooms.GetCurrentRoom());
    // The pending request is enough to enter room 20; the room global was not assigned by the
    // test.
    EXPECT_TRUE(rooms.LoadRoom());
    EXPECT_EQ(rooms.GetCurrentRoomIndex(), 20);
    EXPECT_FALSE(rooms.LoadRoom());

    int loaded = 0;
    for (const auto& [level, text] : log.lines)
        loaded += text == "Loaded Room 21\n";
    EXPECT_EQ(loaded, 1);
}

// The room's code creates one instance per entry, so the ids in made tell the entries apart: a
// second entry must give a new id and leave the old one dead.
TEST_F(RoomWorld, ANonPersistentRoomEnteredAgainIsBuiltAfresh)
{
    std::vector<int32_t> made;
    codeActions[21] = [&] {
        made.push_back(gml::instance_create(0, 0, gml::getOrCreateGMLObject(10)).as_instance()->id());
    };
    ASSERT_TRUE(enter(21));
    ASSERT_TRUE(enter(22));
    events.take();
    ASSERT_TRUE(enter(21));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(live(made[0]), nullptr);
    EXPECT_NE(live(made[1]), nullptr);
    const Lines afresh = events.take();
    // The placed instance runs its create event again, which a room brought back from storage
    // would not do.
    EXPECT_NE(std::find(afresh.begin(), afresh.end(), "100002 0,0"), afresh.end());

    // room_goto(room): left and built again over one buffer.
    rooms.RequestRoom(21);
    ASSERT_TRUE(rooms.LoadRoom());
    EXPECT_EQ(made.size(), 3u);
    EXPECT_EQ(live(made[1]), nullptr);
    // Leaving the room frees its buffer before the new build takes one, so a change from a room to
    // itself never holds two.
    EXPECT_EQ(rooms.GetBuffersInUse(), 1);
    // A room that is not persistent is not kept among the stored rooms, so looking up 21 finds
    // nothing even while it is the current room.
    EXPECT_EQ(rooms.GetRoom(21), nullptr);
}

TEST_F(RoomWorld, APersistentRoomComesBackWithItsInstancesValuesAndTiles)
{
    ASSERT_TRUE(enter(20));
    shell::RoomInstance* room = rooms.GetCurrentRoom();
    gml::GMLObjectInstance* placed = live(100001);
    ASSERT_NE(placed, nullptr);
    // Three kinds of state are marked before leaving, each kept in a different place: an instance
    // variable, a view global and a tile layer.
    placed->instanceVar(300)->assign_int(42);
    gml::BuiltinGlobals::view_xview.element(0).assign_int(100);
    // The three placed tiles have taken the ids 0 to 2, so the added one gets 3. It makes a new
    // layer at depth 9, which is then hidden.
    EXPECT_EQ(room->tileLayers.AddTileId(1, 2, 0, 0, 0, 8, 8, 9, 1.0f), 3);
    room->tileLayers.HideLayer(9);

    ASSERT_TRUE(enter(22));
    EXPECT_EQ(rooms.GetRoom(20), room);
    EXPECT_EQ(live(100001), nullptr);
    // View globals belong to the current room: room 22 starts with 0, and the 100 set in room 20
    // must come back with that room.
    EXPECT_EQ(gml::BuiltinGlobals::view_xview.element(0).to_int(), 0);
    events.take();

    ASSERT_TRUE(enter(20));
    // Only the room start runs on the way back. A create event or the room's code here would mean
    // the room had been rebuilt and its state lost.
    EXPECT_EQ(events.take(), (Lines{"100001 7,4"}));
    EXPECT_EQ(rooms.GetCurrentRoom(), room);
    ASSERT_NE(live(100001), nullptr);
    EXPECT_EQ(live(100001)->instanceVar(300)->to_int(), 42);
    EXPECT_EQ(gml::BuiltinGlobals::view_xview.element(0).to_int(), 100);
    ASSERT_EQ(room->tileLayers.allTiles().size(), 4u);
    // The id counter is restored too; had it started over, the next tile would share an id with an
    // existing one.
    EXPECT_EQ(room->tileLayers.nextTileId(), 4);
    // Layers run from the deepest to the nearest: 9 in front of the list, 5 at its end.
    EXPECT_EQ(room->tileLayers.layers().back()->depth, 5);
    EXPECT_EQ(room->tileLayers.layers().front()->depth, 9);
    EXPECT_EQ(room->tileLayers.layers().front()->hidden, 1);
    // Room 22 gave its buffer back when it was left, so only room 20 holds one.
    EXPECT_EQ(rooms.GetBuffersInUse(), 1);

    // room_goto(room) of a persistent room: set aside and brought back, the same room.
    live(100001)->instanceVar(300)->assign_int(43);
    rooms.RequestRoom(20);
    ASSERT_TRUE(rooms.LoadRoom());
    EXPECT_EQ(events.take(), (Lines{"100001 7,5", "100001 7,4"}));
    EXPECT_EQ(rooms.GetCurrentRoom(), room);
    ASSERT_NE(live(100001), nullptr);
    EXPECT_EQ(live(100001)->instanceVar(300)->to_int(), 43);
    EXPECT_EQ(rooms.GetBuffersInUse(), 1);
}

// Room 20 is stored when 22 is entered and would normally wait for a return. Entering 39 drops it,
// so its buffer and state are gone and only 39 holds a buffer.
TEST_F(RoomWorld, AFrontEndRoomReleasesTheStoredRooms)
{
    ASSERT_TRUE(enter(20));
    ASSERT_TRUE(enter(22));
    vtest::LogCapture log;
    ASSERT_TRUE(enter(39));
    EXPECT_TRUE(log.contains(Vudad::MessageInfo, "Releasing room 20\n"));
    EXPECT_EQ(rooms.GetRoom(20), nullptr);
    EXPECT_EQ(rooms.GetBuffersInUse(), 1);
}

// Each room's buffer is made for it: bytes a released room left are not seen by the next.
TEST_F(RoomWorld, ARoomTakesAZeroedBufferWhereAReleasedRoomWrote)
{
    ASSERT_TRUE(enter(20));
    shell::RoomInstance* released = rooms.GetCurrentRoom();
    const int32_t number = released->bufferIndex;
    // Fills the whole buffer with a nonzero byte, so anything left over from room 20 would be seen
    // in the next room.
    std::memset(released->buffer, 0xAB, size_t(released->bufferSize));
    ASSERT_TRUE(enter(39)); // a front-end room releases the stored room 20
    ASSERT_EQ(rooms.GetRoom(20), nullptr);
    ASSERT_TRUE(enter(21));
    const shell::RoomInstance* taker = rooms.GetCurrentRoom();
    // The check below proves something only if room 21 got the very buffer number that room 20
    // had.
    ASSERT_EQ(taker->bufferIndex, number);
    // The room's own state fills the first kStateBytes and is rightly not zero, so the search
    // starts behind it.
    const uint8_t* tail = taker->buffer + shell::RoomInstance::kStateBytes;
    const uint8_t* end = taker->buffer + taker->bufferSize;
    EXPECT_TRUE(std::all_of(tail, end, [](uint8_t byte) { return byte == 0; }));
}

// Ten persistent rooms hold all ten buffers. Room 20 must keep its own when left, so entering 21
// would need an eleventh.
TEST_F(RoomWorld, TheEleventhRoomIsRefusedAndPlayGoesOn)
{
    for (int32_t room = 23; room <= 31; ++room)
        ASSERT_TRUE(enter(room));
    ASSERT_TRUE(enter(20));
    EXPECT_EQ(rooms.GetBuffersInUse(), 10);
    vtest::LogCapture log;
    EXPECT_FALSE(enter(21));
    EXPECT_TRUE(log.contains(Vudad::MessageError, "RoomManager: room 21 is not entered from room 20: all room "
                                                  "buffers are in use\n"));
    EXPECT_EQ(rooms.GetCurrentRoomIndex(), 20);
    // A refusal also sets the room global back to 20 and leaves nothing pending; otherwise the
    // next update would try the same change again.
    EXPECT_EQ(gml::BuiltinGlobals::room.to_int(), 20);
    EXPECT_FALSE(rooms.IsRoomChangePending());
    EXPECT_FALSE(objects.ShouldStopUpdate());
}

// Tries indexes above the table's rooms and a negative one other than -1. Each must be refused
// with the same message, without stopping the game.
TEST_F(RoomWorld, ARoomValueTheTableLacksIsRefusedAndTheRoomNamedAgain)
{
    ASSERT_TRUE(enter(22));
    for (int32_t room : {40, 164, 500, -2}) {
        vtest::LogCapture log;
        // A room value that no room table entry or room record stands behind.
        gml::IndexRecord forged{room};
        gml::BuiltinGlobals::room.assign_room(&forged);
        EXPECT_FALSE(rooms.LoadRoom()) << room;
        EXPECT_TRUE(log.contains(Vudad::MessageError, "RoomManager: room " + std::to_string(room) +
                                                          " is not entered from room 22: the room table has no "
                                                          "such room\n"))
            << room;
        // The global must name room 22 again before the pass ends, because the forged record it
        // was given lives only for this pass.
        EXPECT_EQ(gml::BuiltinGlobals::room.to_int(), 22);
        EXPECT_FALSE(objects.ShouldStopUpdate());
    }
}

// Room 39 is last in the order 21, 20, 22, 39, so its next room is 21, and the one after that is
// 20.
TEST_F(RoomWorld, TheNextRoomAfterTheLastOfTheOrderIsTheFirst)
{
    ASSERT_TRUE(enter(39));
    rooms.GotoNextRoom();
    EXPECT_EQ(rooms.GetPendingRoom(), 21);
    ASSERT_TRUE(rooms.LoadRoom());
    rooms.GotoNextRoom();
    EXPECT_EQ(rooms.GetPendingRoom(), 20);
}

// A restart must not store the persistent room it leaves. The first pass goes on to room 21, the
// first of the order; the second asks for room 20 itself, which must still be released and built
// anew.
TEST_F(RoomWorld, AfterARestartThePersistentRoomLeftIsReleasedAndBuiltAgain)
{
    for (bool intoItself : {false, true}) {
        ASSERT_TRUE(enter(20));
        events.take();
        vtest::LogCapture log;
        rooms.Restart();
        EXPECT_EQ(rooms.GetPendingRoom(), 21);
        // The later request replaces the pending room 21 that the restart had set.
        if (intoItself)
            rooms.RequestRoom(20);
        ASSERT_TRUE(rooms.LoadRoom());
        EXPECT_TRUE(log.contains(Vudad::MessageInfo, "Releasing room 20\n")) << intoItself;
        EXPECT_EQ(rooms.GetBuffersInUse(), 1);
        if (!intoItself) {
            EXPECT_EQ(rooms.GetRoom(20), nullptr);
            events.take();
            ASSERT_TRUE(enter(20));
        }
        const Lines lines = events.take();
        // The create event and the room's code are the proof of a new build, as neither runs when
        // a stored room comes back.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "100001 0,0"), lines.end()) << intoItself;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "code 20"), lines.end()) << intoItself;
        // Leaves room 20 stored, so the second pass starts by bringing it back from storage, not
        // by building it.
        ASSERT_TRUE(enter(22));
    }
}

TEST_F(RoomWorld, EveryPlacedInstanceIsMadeBeyondAThousand)
{
    ASSERT_TRUE(enter(32));
    // An exact count, so both a cut at some fixed limit and an instance made twice would fail.
    EXPECT_EQ(objects.updateList().size(), 1100u);
}

// The stored instances read from a damaged stream: nothing kept, every block given back.
TEST_F(RoomWorld, StoredInstancesFromACutOrDamagedStreamAreAllDropped)
{
    ASSERT_TRUE(enter(20));
    shell::RoomInstance* room = rooms.GetCurrentRoom();
    // Moves the room's one live instance into its stored list, from which StoreInstances then
    // writes the buffer.
    objects.StashRoomInstances(room, room->storedInstances);
    ASSERT_EQ(room->storedInstances.size(), 1u);
    ASSERT_EQ(room->StoreInstances(), 0u);
    const int32_t count = 1;
    int32_t written = 0;
    // The stream begins right behind the room's state: four bytes of count, then the records, each
    // starting with its object index. The forged forms below rely on these offsets.
    std::memcpy(&written, room->buffer + shell::RoomInstance::kStateBytes, 4);
    ASSERT_EQ(written, count);
    // The record's bytes, then forged forms of them.
    std::vector<uint8_t> saved(room->buffer + shell::RoomInstance::kStateBytes,
                               room->buffer + shell::RoomInstance::kStateBytes + 4096);
    // Takes the bytes by value, so each read works on its own copy. The size is passed apart from
    // them, which lets a cut be made without shortening the data.
    const auto load = [&](std::vector<uint8_t> bytes, size_t size) {
        ByteStream stream{int32_t(size), 0, bytes.data(), 1, 0};
        ByteStreamReader in(stream);
        return room->LoadStoredInstances(in);
    };
    EXPECT_EQ(load(saved, saved.size()), 0u);
    // The intact stream gives one instance, not two: reading replaces the list and does not add to
    // it.
    EXPECT_EQ(room->storedInstances.size(), 1u);

    std::vector<uint8_t> two = saved;
    two[0] = 2; // a second record that is not there
    EXPECT_NE(load(two, saved.size()), 0u);
    EXPECT_TRUE(room->storedInstances.empty());
    std::vector<uint8_t> huge = saved;
    // Byte 3 is the highest of the little-endian count, so 1 becomes 0x7f000001, over two thousand
    // million records. It must be rejected against the size of the stream.
    huge[3] = 0x7f; // a count beyond the bytes
    EXPECT_EQ(load(huge, saved.size()), Vudad::Result::CorruptData);
    // Overwrites the first record's object index at offset 4. Only 10 and 30 exist, so 11 is a
    // plausible index that is still wrong, while -1 and 700 are far outside.
    for (int32_t object : {-1, 700, 11}) {
        std::vector<uint8_t> forged = saved;
        std::memcpy(forged.data() + 4, &object, 4);
        EXPECT_EQ(load(forged, saved.size()), Vudad::Result::CorruptData) << object;
        EXPECT_TRUE(room->storedInstances.empty());
    }
    // The cuts at 0 and 3 end inside the count, 9 ends one byte after the object index, and 40
    // ends further into the record.
    for (size_t cut : {size_t(0), size_t(3), size_t(9), size_t(40)}) {
        EXPECT_NE(load(saved, cut), 0u) << cut;
        EXPECT_TRUE(room->storedInstances.empty());
    }
    // After all the failed reads no record block may still be taken, so even a read that breaks
    // off halfway returns what it took.
    EXPECT_EQ(gml::GMLPools::pool(gml::GMLPools::Records)->inUse(), 0u);
}

// View 0 follows instance 100001 at (500, 300) in room 20 (1000 x 1000).
TEST_F(RoomWorld, AViewFollowsItsInstanceWithinBordersAndSpeedsAndTheRoom)
{
    ASSERT_TRUE(enter(20));
    // The fractions are there to be dropped: the results below are whole numbers worked out from
    // 500 and 300.
    live(100001)->record()->SetPosition(500.7, 300.2);
    using namespace gml::BuiltinGlobals;
    const struct
    {
        int32_t speed;
        int32_t roomWidth;
        int32_t wview;
        double xview, yview;
    } cases[] = {{-1, 1000, 320, 212, 92}, {4, 1000, 320, 4, 4}, {-1, 300, 400, 0, 92}};
    // With speed -1 the view jumps at once: 500 + 32 - 320 = 212 and 300 + 32 - 240 = 92. Speed 4
    // allows 4 units per update, so both axes stop at 4. In the 300 wide room the 400 wide view
    // does not fit, so x stays 0 while y still follows to 92.
    for (const auto& c : cases) {
        const std::pair<gml::GMLVarHandle*, int32_t> values[] = {
            {&view_xview, 0},         {&view_yview, 0},         {&view_wview, c.wview},   {&view_hview, 240},
            {&view_hborder, 32},      {&view_vborder, 32},      {&view_hspeed, c.speed}, {&view_vspeed, c.speed}};
        for (const auto& [global, value] : values)
            global->element(0).assign_int(value);
        // Names the object, not an instance; 100001 is its only instance in this room, so the view
        // follows that one.
        view_object.element(0).assign_object(gml::getOrCreateGMLObject(10));
        room_width.assign_int(c.roomWidth);
        // False because no room is entered, yet this call is what moves the view: an update
        // without a room change still follows.
        EXPECT_FALSE(rooms.LoadRoom());
        EXPECT_EQ(view_xview.element(0).to_real(), c.xview) << c.speed << " " << c.roomWidth;
        EXPECT_EQ(view_yview.element(0).to_real(), c.yview) << c.speed << " " << c.roomWidth;
    }
    // The instance itself, by its value; then an object without instances leaves the view.
    room_width.assign_int(1000);
    view_wview.element(0).assign_int(320);
    view_hspeed.element(0).assign_int(4);
    view_xview.element(0).assign_int(0);
    view_object.element(0).assign_instance(live(100001));
    rooms.FollowView(0);
    EXPECT_EQ(view_xview.element(0).to_real(), 4.0);
    view_xview.element(0).assign_int(7);
    // Object 30 has no instance in room 20, so there is nothing to follow and x keeps the 7.
    view_object.element(0).assign_object(gml::getOrCreateGMLObject(30));
    rooms.FollowView(0);
    EXPECT_EQ(view_xview.element(0).to_real(), 7.0);
}

// A room narrower than its view (400 wide, the view 680) keeps the view where the room's start
// centred it while the followed instance walks across; the other axis, as high as the view,
// is held in the room.
TEST_F(RoomWorld, ARoomNarrowerThanItsViewLeavesTheViewCentredWhileFollowing)
{
    ASSERT_TRUE(enter(20));
    using namespace gml::BuiltinGlobals;
    room_width.assign_int(400);
    room_height.assign_int(480);
    // The start value is the centred one: (400 - 680) / 2 = -140. The borders of 200 are wide
    // enough that the walk below crosses them.
    const std::pair<gml::GMLVarHandle*, int32_t> values[] = {
        {&view_xview, -140}, {&view_yview, 0},    {&view_wview, 680},   {&view_hview, 480},
        {&view_hborder, 200}, {&view_vborder, 200}, {&view_hspeed, -1}, {&view_vspeed, -1}};
    for (const auto& [global, value] : values)
        global->element(0).assign_int(value);
    view_object.element(0).assign_instance(live(100001));
    for (int frame = 0; frame < 60; ++frame) {
        // The walk runs from (10, 100) to (364, 395). Without the rule for narrow rooms the
        // borders would pull x to 10 - 200 = -190 at the start and to 364 + 200 - 680 = -116 at
        // the end. On y the last frame asks for 395 + 200 - 480 = 115, and the room's height holds
        // it at 0.
        live(100001)->record()->SetPosition(10.0 + 6.0 * frame, 100.0 + 5.0 * frame);
        rooms.FollowView(0);
        ASSERT_EQ(view_xview.element(0).to_real(), -140.0) << frame;
        ASSERT_EQ(view_yview.element(0).to_real(), 0.0) << frame;
    }
    room_width.assign_int(1000);
    room_height.assign_int(1000);
}

// The view transform: rotated by the angle modulo 360, centred on the view, room y negated.
TEST_F(RoomWorld, TheViewMatrixTurnsByTheAngleModuloAFullTurn)
{
    using namespace gml::BuiltinGlobals;
    const std::pair<gml::GMLVarHandle*, int32_t> values[] = {
        {&view_xview, 10}, {&view_yview, 20}, {&view_wview, 320}, {&view_hview, 240}};
    for (const auto& [global, value] : values)
        global->element(1).assign_int(value);
    // 450 modulo 360 is 90, so the first column becomes (0, 1) and the second starts with -1.
    view_angle.element(1).assign_int(450);
    rooms.SetView(1);
    const auto& turned = rooms.GetViewMatrix();
    EXPECT_NEAR(turned.getCol(0).getX(), 0.0f, 1e-6);
    EXPECT_NEAR(turned.getCol(0).getY(), 1.0f, 1e-6);
    EXPECT_NEAR(turned.getCol(1).getX(), -1.0f, 1e-6);
    // The translation is the view's centre: 10 + 320 / 2 = 170 and 20 + 240 / 2 = 140, the latter
    // negated.
    EXPECT_EQ(turned.getCol(3).getX(), 170.0f);
    EXPECT_EQ(turned.getCol(3).getY(), -140.0f);
    EXPECT_EQ(rooms.GetCurrentView(), 1);
    // A view without size keeps the last transform.
    view_wview.element(2).assign_int(0);
    rooms.SetView(2);
    EXPECT_EQ(rooms.GetViewMatrix().getCol(3).getX(), 170.0f);
}

// The rooms above with another room order, forged when it names a room the table lacks.
struct OrderedWorld : RoomWorld
{
    // Forging is on for every order, as an order such as 22, 99 could not be written otherwise.
    explicit OrderedWorld(std::vector<int32_t> order) : RoomWorld(withOrder(std::move(order)), true) {}
    // The test base class leaves TestBody pure virtual; this empty body lets a test create the
    // world as a local variable.
    void TestBody() override {}
    static kit::RoomTable withOrder(std::vector<int32_t> order)
    {
        kit::RoomTable table = worldRooms();
        table.m_order = std::move(order);
        return table;
    }
};

// With an empty order there is no entry to go to; with 22, 99 the entry after 22 names a room the
// table lacks. Both must log something, leave nothing pending and keep room 22 current.
TEST(RoomOrder, AnEmptyOrderOrAnEntryNamingNoRoomLeavesTheRoomAsItIs)
{
    for (const std::vector<int32_t>& order : {std::vector<int32_t>{}, std::vector<int32_t>{22, 99}}) {
        // Made anew for each order and destroyed at the end of the pass, so the tables and global
        // hooks are released before the next world installs its own.
        OrderedWorld world(order);
        ASSERT_TRUE(world.enter(22));
        vtest::LogCapture log;
        world.rooms.GotoNextRoom();
        EXPECT_EQ(world.rooms.GetPendingRoom(), -1);
        EXPECT_FALSE(world.rooms.LoadRoom());
        EXPECT_EQ(world.rooms.GetCurrentRoomIndex(), 22);
        EXPECT_FALSE(log.lines.empty());
    }
}

} // namespace
