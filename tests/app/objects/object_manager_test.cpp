/*
 * Tests the object manager's frame: the order of updates and draws, the steps of a single
 * instance, the events raised on the way, with-loops, alarms, and the moves of instances in and
 * out of rooms. The fixture adds an event table to the GML world. A test defines events for an
 * object, drives the manager or a record, then takes the log of what ran, as lines of instance id,
 * event type and sub-event. Taking the log also empties it, so an expectation covers what happened
 * since the previous one.
 */
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/rooms/room_instance.h"
#include "app/rooms/room_manager.h"
#include "assets/byte_stream.h"
#include "gml/alarms.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "gml/with_iteration.h"
#include "tests/app/support/game_events.h"
#include "tests/app/support/gml_world.h"
#include "tests/gml/value_bytes.h"
#include "tests/support/log_capture.h"

namespace {

using gml::GMLObject;
using gml::GMLObjectInstance;
using gml::GMLVarHandle;
using Lines = std::vector<std::string>;
namespace builtin = gml::builtin;

// The world's objects with an event table; room_width and room_height 320 x 240.
struct Frames : vtest::GMLWorld
{
    // These globals outlive a test, so they are set anew for each one. A restart request left at 1
    // would stop the passes of the next test's Update.
    Frames()
    {
        gml::BuiltinGlobals::room_width.assign_int(320);
        gml::BuiltinGlobals::room_height.assign_int(240);
        gml::BuiltinGlobals::game_restart_request.assign_int(0);
    }
    // Destroys made through GML wait for this flush. It runs ahead of the base class destructor,
    // while the manager and the object table they need still exist.
    ~Frames() override { gml::processDeferredDestroys(); }

    // Position and depth are set on the record after creation, so the depth given here replaces
    // the one from the object's table entry, such as 7 for object 10.
    GMLObjectInstance* place(int32_t object, double x, double y, int32_t depth)
    {
        GMLObjectInstance* instance = create(object);
        InstanceRecord* record = instance->record();
        record->SetPosition(x, y);
        record->SetDepth(depth);
        return instance;
    }
    static void setReal(GMLObjectInstance* instance, int32_t number, double x)
    {
        gml::GMLVar value(x);
        instance->setBuiltin(number, value);
    }
    static std::string id(GMLObjectInstance* instance) { return std::to_string(instance->id()); }

    vtest::GameEvents events;
};

using ObjectManagerOrders = Frames;
using InstanceSteps = Frames;
using EventRunners = Frames;
using WithIteration = Frames;
using Alarms = Frames;
using RoomInstances = Frames;

template <class Write> vtest::Bytes written(Write write)
{
    ByteStream stream;
    stream.Allocate(0);
    ByteStreamWriter out(stream);
    write(out);
    // Copies up to the writer's position and not the stream's whole buffer, which may be larger.
    // The copy comes before Close, after which the data can't be counted on.
    vtest::Bytes bytes(stream.data, stream.data + out.GetPosition());
    stream.Close();
    return bytes;
}

// Lays a stream over the bytes without copying them. Its fields are set by hand and it is not
// closed, because the vector owns the memory; bytes is a parameter by value and so lives until
// read has returned.
template <class Read> Vudad::PResult readBack(vtest::Bytes bytes, Read read)
{
    ByteStream stream;
    stream.data = bytes.data();
    stream.size = int32_t(bytes.size());
    stream.open = 1;
    ByteStreamReader in(stream);
    return read(in);
}

// The tile layers asked for, as [to, from).
struct RecordedTiles : shell::TileLayers
{
    // from is the deeper bound and to the nearer one. They are stored the other way round, so that
    // a pair reads from low to high.
    void DrawTiles(int32_t from, int32_t to) override { asked.emplace_back(to, from); }
    std::vector<std::pair<int32_t, int32_t>> asked;
};

TEST_F(ObjectManagerOrders, UpdateGoesByObjectThenDepthThenIdAndDrawByDepthThenId)
{
    // Made first and so given the lowest id, with a depth between the others. Sorting the update
    // by id or by depth alone would not put it last.
    GMLObjectInstance* deepChild = place(11, 0, 0, 5);
    GMLObjectInstance* first = place(10, 0, 0, 1);
    GMLObjectInstance* second = place(10, 0, 0, 1);
    GMLObjectInstance* deep = place(10, 0, 0, 9);
    EXPECT_EQ(deepChild->id(), shell::ObjectManager::kIdsBefore + 1);
    for (int32_t object : {10, 11})
        events.define(object, EventType::Step, EventSub::EndStep);
    events.define(10, EventType::Draw, 0);
    events.define(11, EventType::Draw, 0);

    manager->Update(1.0 / 60);
    // Object 10 comes before 11 whatever the depths. Within object 10, depth 9 precedes 1, and the
    // two at depth 1 go by id.
    EXPECT_EQ(events.take(), (Lines{id(deep) + " 3,2", id(first) + " 3,2", id(second) + " 3,2", id(deepChild) + " 3,2"}));
    RecordedTiles tiles;
    manager->Draw(tiles);
    // Drawing ignores the object: depths 9, 5, 1, 1, the deepest first, so that nearer instances
    // paint over farther ones.
    EXPECT_EQ(events.take(), (Lines{id(deep) + " 8,0", id(deepChild) + " 8,0", id(first) + " 8,0", id(second) + " 8,0"}));
}

TEST_F(ObjectManagerOrders, TheTileSweepAdvancesPastInvisibleInstances)
{
    place(10, 0, 0, 10);
    GMLObjectInstance* hidden = place(10, 0, 0, 10);
    place(10, 0, 0, 0);
    gml::GMLVar invisible(0);
    hidden->setBuiltin(builtin::visible, invisible);
    events.define(10, EventType::Draw, 0);

    RecordedTiles tiles;
    manager->Draw(tiles);
    // One request per instance and one for the rest: down to 10 for the first, 10 to 10 for the
    // hidden one, 10 to 0 for the third, then everything below 0. The hidden instance moves the
    // sweep on like the others but raises no draw event, hence two events for three instances.
    EXPECT_EQ(tiles.asked, (std::vector<std::pair<int32_t, int32_t>>{
                               {10, INT32_MAX}, {10, 10}, {0, 10}, {-INT32_MAX, 0}}));
    EXPECT_EQ(events.take().size(), 2u);
}

TEST_F(ObjectManagerOrders, ARestartRequestStopsThePassAtTheRequestingInstance)
{
    GMLObjectInstance* first = place(10, 0, 0, 0);
    GMLObjectInstance* second = place(10, 0, 0, 0);
    bool requested = false;
    // The exchange lets only the first call make the request, so the second Update can run through
    // to the end.
    events.define(10, EventType::Step, EventSub::NormalStep, [&](GMLObjectInstance*, GMLObjectInstance*) {
        if (!std::exchange(requested, true))
            gml::BuiltinGlobals::game_restart_request.assign_int(1);
    });
    events.define(10, EventType::Step, EventSub::EndStep);
    manager->Update(0.0);
    // The request comes in the first instance's step. Neither the second instance's step nor any
    // end step follows.
    EXPECT_EQ(events.take(), (Lines{id(first) + " 3,0"}));
    EXPECT_TRUE(manager->ShouldStopUpdate());
    // Update does not clear the request itself; while it is set, ShouldStopUpdate() stays true.
    gml::BuiltinGlobals::game_restart_request.assign_int(0);
    manager->Update(0.0);
    EXPECT_EQ(events.take(), (Lines{id(first) + " 3,0", id(second) + " 3,0", id(first) + " 3,2", id(second) + " 3,2"}));
}

TEST_F(ObjectManagerOrders, RemovingOneOfTwoRecordsOfAnIdKeepsTheOtherFindable)
{
    // Both instances share id 5. Removing one has to take out that very record and not whatever
    // the id finds first, which could be the other.
    GMLObjectInstance* first = create(10, 5);
    GMLObjectInstance* second = create(10, 5);
    InstanceRecord* kept = first->record();
    destroy(second);
    EXPECT_EQ(manager->FindInstance(5), kept);
    destroy(first);
    EXPECT_EQ(manager->FindInstance(5), nullptr);
}

TEST_F(ObjectManagerOrders, TheSavedStateIsTheLastIdInFourBytes)
{
    create(10);
    vtest::Bytes saved = written([&](ByteStreamWriter& out) { manager->SaveState(out); });
    // The state is the counter, not the number of instances: a manager that loads it goes on
    // numbering where the saved one stopped.
    EXPECT_EQ(saved, vtest::words({shell::ObjectManager::kIdsBefore + 1}));
    shell::ObjectManager other;
    EXPECT_EQ(readBack(saved, [&](ByteStreamReader& in) { return other.LoadState(in); }), 0u);
    EXPECT_EQ(other.nextId(), shell::ObjectManager::kIdsBefore + 1);
    // Three bytes are one too few, and the load reports that instead of reading past the end.
    saved.pop_back();
    EXPECT_EQ(readBack(saved, [&](ByteStreamReader& in) { return other.LoadState(in); }),
              Vudad::Result::InsufficientData);
}

TEST_F(ObjectManagerOrders, ClearingPooledObjectsEmptiesTheFreeListsOfThoseWithInstances)
{
    // One instance stays alive while another is made and destroyed, so the object has both a live
    // instance and an entry on its free list when the clearing starts.
    create(7);
    destroy(create(7));
    auto* pooled = static_cast<gml::GMLObjectPooled*>(gml::getOrCreateGMLObject(7));
    ASSERT_EQ(pooled->pooledCount(), 1);
    vtest::LogCapture log;
    manager->ClearPooledObjects();
    EXPECT_TRUE(log.contains(Vudad::MessageInfo, "Clearing Pooled Object 7\n"));
    EXPECT_EQ(pooled->pooledCount(), 0);
    // A number can be refused: -1 and 700 give null and not an object without a record.
    EXPECT_EQ(gml::getOrCreateGMLObject(-1), nullptr);
    EXPECT_EQ(gml::getOrCreateGMLObject(700), nullptr);
}

TEST_F(InstanceSteps, MotionSlowsByFrictionToRestWithoutTurning)
{
    GMLObjectInstance* moving = place(10, 100, 50, 0);
    moving->setSpeed(3.0);
    moving->setFriction(5.0);
    manager->Update(0.0);
    const InstanceRecord& record = *moving->record();
    // The move still uses the full speed: 100 + 3 = 103. Friction then takes 5 from 3, and the
    // speed ends at 0 and not at -2, which would send the instance backwards.
    EXPECT_DOUBLE_EQ(record.x, 103.0);
    EXPECT_DOUBLE_EQ(record.xprevious, 100.0);
    EXPECT_EQ(record.speed, 0.0);
    // Speed can be read from the record and as a builtin variable, and both must show the rest.
    EXPECT_EQ(moving->instanceVar(builtin::speed)->to_real(), 0.0);
}

TEST_F(InstanceSteps, OutsideTheRoomIsPastItsEdgesEveryStep)
{
    // Exactly on the far edges, at 320 and 240, still counts as inside, while -0.5 is outside. The
    // event comes on both updates, so it marks being outside and not the moment of leaving.
    GMLObjectInstance* edge = place(10, 320, 240, 0);
    GMLObjectInstance* outside = place(10, -0.5, 10, 0);
    events.define(10, EventType::Other, EventSub::OutsideRoom);
    manager->Update(0.0);
    manager->Update(0.0);
    EXPECT_EQ(events.take(), (Lines{id(outside) + " 7,0", id(outside) + " 7,0"}));
    EXPECT_TRUE(edge->record());
}

// Sprites with frame counts by index, as the sprite manager would give them, and the sprite
// draws asked for.
struct FrameCounts final : gml::ISpriteManager
{
    // Installs itself in the shell services for as long as it lives. Instances with sprites are to
    // be made and destroyed within that time, so that the references they take are given back
    // here.
    FrameCounts() { gml::shellServices().sprites = this; }
    ~FrameCounts() override { gml::shellServices().sprites = nullptr; }
    // The address of a frame count poses as a sprite pointer. No one here looks into a
    // LoadedSprite: the index is the distance from the start of frames and the count is the number
    // at the address. The sprite index must lie within the array, from 0 to 843.
    shell::LoadedSprite* GetSprite(int32_t sprite, bool addRef) override
    {
        references += addRef;
        return reinterpret_cast<shell::LoadedSprite*>(&frames[sprite]);
    }
    void ReleaseSprite(int32_t) override { --references; }
    int32_t SpriteIndexOf(const shell::LoadedSprite* sprite) override
    {
        return int32_t(reinterpret_cast<const int32_t*>(sprite) - frames);
    }
    int32_t FrameCountOf(const shell::LoadedSprite* sprite) override
    {
        return *reinterpret_cast<const int32_t*>(sprite);
    }
    void DrawSpriteExt(gml::ResourceHandle* sprite, int32_t subimg, double x, double y, double xscale, double yscale,
                       double rot, const gml::GMLColor& col, double alpha) override
    {
        // A draw without a sprite leaves no entry. Of the colour only the green part is kept.
        if (sprite)
            drawn.push_back({sprite->index, subimg, x, y, xscale, yscale, rot, col.green, alpha});
    }

    int32_t frames[844] = {};
    // References asked for and not yet released; 0 at the end of a test means that they balance.
    int32_t references = 0;
    struct Draw
    {
        int32_t sprite, frame;
        double x, y, xscale, yscale, rot, green, alpha;
        bool operator==(const Draw&) const = default;
    };
    std::vector<Draw> drawn;
};

TEST_F(InstanceSteps, WithoutDrawEventTheSpriteIsDrawnWithTheInstancesValues)
{
    FrameCounts sprites;
    GMLObjectInstance* drawn = place(30, 100, 60, 0);
    setReal(drawn, builtin::image_index, 2.7);
    setReal(drawn, builtin::image_xscale, 2.0);
    setReal(drawn, builtin::image_angle, 90.0);
    setReal(drawn, builtin::image_alpha, 0.5);
    const gml::GMLColor green{0.0, 1.0, 0.0};
    gml::GMLVar tint(green);
    drawn->instanceVar(builtin::image_blend)->assign_value(tint);
    GMLObjectInstance* hidden = place(30, 0, 0, 0);
    gml::GMLVar invisible(0);
    hidden->setBuiltin(builtin::visible, invisible);
    gml::BuiltinGlobals::mouse_x.assign_int(7);
    gml::BuiltinGlobals::mouse_y.assign_int(9);
    gml::BuiltinGlobals::cursor_sprite.assign_sprite(drawn->builtinHandle(builtin::sprite_index)->as_sprite());

    RecordedTiles tiles;
    manager->Draw(tiles);
    // Image index 2.7 is cut to frame 2, and yscale stays 1 because only xscale was set. The
    // hidden instance leaves no entry. The cursor sprite comes last, at the mouse position 7, 9,
    // with frame 0 and without scaling or rotation.
    EXPECT_EQ(sprites.drawn, (std::vector<FrameCounts::Draw>{{3, 2, 100, 60, 2, 1, 90, 1, 0.5},
                                                            {3, 0, 7, 9, 1, 1, 0, 1, 1}}));
    // The global outlives the test and would still name a sprite after the local sprite manager is
    // gone, so it is emptied here, before the references are counted.
    gml::BuiltinGlobals::cursor_sprite = GMLVarHandle::from_type(gml::GMLVarKind::Sprite);
    EXPECT_EQ(gml::BuiltinGlobals::cursor_sprite.as_sprite(), nullptr);
    destroy(drawn);
    destroy(hidden);
    EXPECT_EQ(sprites.references, 0);
}

TEST_F(InstanceSteps, AnimationWrapsAtTheFrameCountAndRaisesOtherSevenOnce)
{
    FrameCounts sprites;
    // after is the index one step must leave, ends whether the event is raised. With 4 frames, 3.5
    // + 1 = 4.5 wraps to 0.5. Downwards the wrap starts at -1: 0.5 - 1 = -0.5 stays, but 0 - 1 =
    // -1 becomes 3 and -1.5 becomes 2.5. At speed 0, -0.5 is left alone. Without a sprite the
    // index does not move at all.
    struct Case
    {
        int32_t object, frames;
        double index, speed, after;
        bool ends;
    };
    // Object 30 draws sprite 3; object 10 has none. A sprite without frame data never wraps.
    const Case cases[] = {
        {30, 4, 3.5, 1.0, 0.5, true},    {30, 4, 2.0, 1.0, 3.0, false}, {30, 4, -0.5, 0.0, -0.5, false},
        {30, 4, 0.5, -1.0, -0.5, false}, {30, 4, 0.0, -1.0, 3.0, true}, {30, 4, -0.5, -1.0, 2.5, true},
        {30, 0, 5.0, 1.0, 6.0, false},   {10, 4, 0.0, -1.0, 0.0, false},
    };
    events.define(30, EventType::Other, EventSub::AnimationEnd);
    events.define(10, EventType::Other, EventSub::AnimationEnd);
    for (const Case& c : cases) {
        sprites.frames[3] = c.frames;
        GMLObjectInstance* instance = create(c.object);
        setReal(instance, builtin::image_index, c.index);
        instance->instanceVar(builtin::image_speed)->assign_real(c.speed);
        // Runs the step of this one instance, without the manager's pass, so the log holds nothing
        // but its events.
        instance->record()->RunStep();
        EXPECT_DOUBLE_EQ(instance->builtinHandle(builtin::image_index)->to_real(), c.after) << c.index << " " << c.speed;
        EXPECT_EQ(events.take().size(), c.ends ? 1u : 0u) << c.index << " " << c.speed;
        // Destroyed in each turn, so that its sprite reference is back before the count after the
        // loop.
        destroy(instance);
    }
    EXPECT_EQ(sprites.references, 0);
}

TEST_F(InstanceSteps, APathAtItsEndLeavesTheInstanceOnTheLastPointFacingIt)
{
    struct Case
    {
        double length, speed;
    };
    // In the second case the path has no length and no speed. It counts as finished from the
    // start, and the instance is still taken to the last point.
    for (const Case c : {Case{10.0, 20.0}, Case{0.0, 0.0}}) {
        GMLObjectInstance* walker = place(10, 0, 0, 0);
        auto* path = new gml::GMLPath;
        // The length is the double at the start of the raw header, so it is copied in as bytes. It
        // is not derived from the points: they lie 8 apart, while the header says 10 or 0.
        std::memcpy(path->header, &c.length, sizeof c.length);
        path->points = {{0.0, 0.0, 0.5}, {0.0, 8.0, 0.5}};
        gml::GMLVar held(path);
        walker->instanceVar(builtin::path_index)->assign_value(held);
        walker->instanceVar(builtin::path_speed)->assign_real(c.speed);
        // A speed of the instance's own, which the end of the path has to clear; left at 4 it
        // would carry the instance on past the last point.
        walker->setSpeed(4.0);
        walker->record()->RunStep();
        const InstanceRecord& record = *walker->record();
        EXPECT_EQ(record.x, 0.0);
        EXPECT_EQ(record.y, 8.0) << c.length;
        EXPECT_EQ(walker->instanceVar(builtin::path_index)->as_path(), nullptr);
        EXPECT_EQ(walker->instanceVar(builtin::path_position)->to_real(), 1.0);
        EXPECT_EQ(record.speed, 0.0);
        // Y grows downwards and directions run counter-clockwise in degrees, so going from (0, 0)
        // to (0, 8) means facing 270.
        EXPECT_DOUBLE_EQ(record.direction, 270.0);
        destroy(walker);
    }
}

TEST_F(EventRunners, ACollisionWithAParentFiresForItsChildrenAndTheNearestWins)
{
    GMLObjectInstance* self = create(20);
    GMLObjectInstance* grandchild = create(12);
    // No event names object 12 itself. The search climbs from 12 to 11 to 10 and finds this one.
    events.define(20, EventType::Collision, 10);
    EXPECT_TRUE(self->record()->RunCollision(12, grandchild->record()));
    // Object 11 now has an event too and is nearer to 12 than 10 is, so it alone runs: one log
    // line for each successful call.
    events.define(20, EventType::Collision, 11);
    EXPECT_TRUE(self->record()->RunCollision(12, grandchild->record()));
    EXPECT_EQ(events.take(), (Lines{id(self) + " 4,10", id(self) + " 4,11"}));
    // Object 40 does not descend from 10 or 11, so no event matches. Without another record the
    // answer is false as well, though an event for 12's ancestors is defined.
    EXPECT_FALSE(self->record()->RunCollision(40, grandchild->record()));
    EXPECT_FALSE(self->record()->RunCollision(12, nullptr));
}

TEST_F(EventRunners, InputEventsRaiseTheirSubAndKeysTheAnyKeySubAfter)
{
    InstanceRecord* record = create(10)->record();
    // Each sub is defined for both types, so the log shows which one an input picked and not
    // merely which one existed.
    for (unsigned type : {EventType::KeyPress, EventType::Mouse})
        for (int sub : {1, 13, 2, 60, 53})
            events.define(10, type, sub);
    record->RunInput(InstanceRecord::Input::KeyPress, 13);
    record->RunInput(InstanceRecord::Input::GlobalPressed, 0);
    record->RunInput(InstanceRecord::Input::WheelUp);
    record->RunInput(InstanceRecord::Input::MouseHeld, 2);
    const std::string self = std::to_string(record->id);
    // The key raises its own sub 13 and after it sub 1, for any key. The mouse inputs raise one
    // event each: 53 for button 0 pressed anywhere, 60 for the wheel, and 2 for the held button 2.
    EXPECT_EQ(events.take(), (Lines{self + " 9,13", self + " 9,1", self + " 6,53", self + " 6,60", self + " 6,2"}));
    // Object 10 has no destroy event here; the record is marked as destroyed all the same.
    record->RunDestroy();
    EXPECT_TRUE(record->destroyed);
}

TEST_F(EventRunners, ADestroyedInstanceRunsItsEventOnceAndLeavesAtTheFlush)
{
    GMLObjectInstance* doomed = create(11);
    events.define(11, EventType::Destroy, 0);
    // Copied now, because doomed may not be read after the flush.
    const int32_t doomedId = doomed->id();
    gml::destroyInstance(GMLVarHandle::from_instance(doomed));
    // The same instance named by number: it is already marked, so its event does not run a second
    // time.
    gml::destroyInstance(GMLVarHandle::from_int(doomedId));
    EXPECT_EQ(events.take(), (Lines{id(doomed) + " 1,0"}));
    // Destruction has two stages. The object's lists, those of ancestors included, drop the
    // instance at once, while the manager finds its record until the flush.
    EXPECT_TRUE(gml::getOrCreateGMLObject(10)->GetInstanceList().empty());
    EXPECT_NE(manager->FindInstance(doomedId), nullptr);
    gml::processDeferredDestroys();
    EXPECT_EQ(manager->FindInstance(doomedId), nullptr);
    EXPECT_TRUE(manager->updateList().empty());
}

// The body's visits, by instance id, of a with-loop over the target.
template <class Body> std::vector<int32_t> visit(GMLVarHandle target, Body body)
{
    std::vector<int32_t> visited;
    gml::WithIterator it;
    // The calls a with-loop makes, in order: begin, then a test for a current instance before each
    // visit, a step to the next one after it, and end, also when nothing was visited.
    gml::withBegin(it, std::move(target));
    while (gml::withHasCurrent(it)) {
        GMLVarHandle current;
        GMLObjectInstance* self = gml::withCurrent(it, current).as_instance();
        EXPECT_NE(self, nullptr);
        // The id is noted before the body runs, since the body may destroy the instance. The step
        // to the next comes after the body, so that it sees the list as the body left it.
        visited.push_back(self->id());
        body(self);
        gml::withNext(it);
    }
    gml::withEnd(it);
    return visited;
}

TEST_F(WithIteration, TargetsGiveTheirInstances)
{
    auto nothing = [](GMLObjectInstance*) {};
    GMLObject* parent = gml::getOrCreateGMLObject(10);
    EXPECT_TRUE(visit(GMLVarHandle::from_object(parent), nothing).empty());
    GMLObjectInstance* own = create(10);
    GMLObjectInstance* child = create(11);
    GMLObjectInstance* grandchild = create(12);
    EXPECT_EQ(visit(GMLVarHandle::from_object(parent), nothing),
              (std::vector<int32_t>{own->id(), child->id(), grandchild->id()}));
    EXPECT_EQ(visit(GMLVarHandle::from_instance(child), nothing), (std::vector<int32_t>{child->id()}));
    EXPECT_EQ(visit(GMLVarHandle::from_int(child->id()), nothing), (std::vector<int32_t>{child->id()}));
    const int32_t goneId = grandchild->id();
    destroy(grandchild);
    // A removed id, -1, a fraction, a string, no value and a null object name no instance. The
    // loop over them is empty, with no error to handle.
    for (GMLVarHandle target : {GMLVarHandle::from_int(goneId), GMLVarHandle::from_int(-1), GMLVarHandle::from_real(2.5),
                                GMLVarHandle::from_string(u"x"), GMLVarHandle::none(),
                                GMLVarHandle::from_object(nullptr)})
        EXPECT_TRUE(visit(std::move(target), nothing).empty());

    // An iterator that was never begun has no current instance and may still be ended.
    gml::WithIterator none;
    EXPECT_FALSE(gml::withHasCurrent(none));
    gml::withEnd(none);
}

TEST_F(WithIteration, TheLiveFormFollowsTheListAsTheBodyChangesIt)
{
    GMLObject* object = gml::getOrCreateGMLObject(10);
    std::vector<GMLObjectInstance*> made;
    for (int n = 0; n < 5; ++n)
        made.push_back(create(10));
    GMLObjectInstance* added = nullptr;
    // Destroying the current and the next instance in the body: the rest are visited once, and
    // one created during the loop is visited later.
    auto body = [&](GMLObjectInstance* self) {
        // Removes the current instance and its successor in one visit, so the iterator has to pass
        // over both to made[3]. The added instance goes to the end of the list and is reached
        // last.
        if (self == made[1]) {
            gml::destroyInstance(GMLVarHandle::from_instance(made[1]));
            gml::destroyInstance(GMLVarHandle::from_instance(made[2]));
            added = create(10);
        }
        // made[0] lies before the current place and was already visited. Its removal must not make
        // the loop skip or repeat anyone.
        if (self == made[3])
            gml::destroyInstance(GMLVarHandle::from_instance(made[0]));
    };
    std::vector<int32_t> visited = visit(GMLVarHandle::from_object(object), body);
    ASSERT_NE(added, nullptr);
    // The destroyed instances can still be asked for their ids, because their removal waits for
    // the flush in the fixture's destructor.
    EXPECT_EQ(visited, (std::vector<int32_t>{made[0]->id(), made[1]->id(), made[3]->id(), made[4]->id(), added->id()}));

    // The copy form visits the instances listed at its start, destroyed ones too, and not new ones.
    gml::InstanceList copy = object->GetInstanceList();
    std::vector<int32_t> copied;
    for (GMLObjectInstance* self : copy) {
        copied.push_back(self->id());
        if (self == made[3]) {
            gml::destroyInstance(GMLVarHandle::from_instance(made[4]));
            create(10);
        }
    }
    // Starts at made[3], because the first loop took made[0], made[1] and made[2] off the list the
    // copy was made from.
    EXPECT_EQ(copied, (std::vector<int32_t>{made[3]->id(), made[4]->id(), added->id()}));
}

TEST_F(Alarms, AlarmsCountDownInTheBeginStepAfterItsEvent)
{
    GMLObjectInstance* timer = create(10);
    auto alarm = [&](int32_t n) { return timer->instanceVar(builtin::alarm)->element(uint32_t(n)); };
    events.define(10, EventType::Create, 0, [&](GMLObjectInstance*, GMLObjectInstance*) { alarm(0).assign_int(2); });
    int steps = 0;
    events.define(10, EventType::Step, EventSub::NormalStep, [&](GMLObjectInstance*, GMLObjectInstance*) {
        if (++steps == 1) {
            alarm(3).assign_int(1);
            // An alarm at 0 does not fire. It passes to -1 in the next frame without an event, so
            // no line with 2,1 appears although that event is defined.
            alarm(1).assign_int(0);
        }
    });
    int restarts = 1;
    events.define(10, EventType::Alarm, 0, [&](GMLObjectInstance*, GMLObjectInstance*) {
        // Set again from within its own event, alarm 0 fires once more a frame later. restarts
        // limits this to one time, otherwise it would fire in each frame.
        if (restarts-- > 0)
            alarm(0).assign_int(1);
    });
    events.define(10, EventType::Alarm, 1);
    events.define(10, EventType::Alarm, 3);
    timer->record()->RunCreate();
    // Drops the line of the create event, so that the first frame holds nothing but its update.
    events.take();
    const std::string self = id(timer);
    std::vector<Lines> frames;
    for (int frame = 0; frame < 4; ++frame) {
        manager->Update(0.0);
        frames.push_back(events.take());
    }
    // Alarm 0 starts at 2: frame one brings it to 1, frame two to 0, where it fires and is set to
    // 1, and frame three fires it for the last time. Alarm 3 is set to 1 in the normal step of
    // frame one, after that frame's countdown, and so fires in frame two.
    EXPECT_EQ(frames, (std::vector<Lines>{{self + " 3,0"},
                                          {self + " 2,0", self + " 2,3", self + " 3,0"},
                                          {self + " 2,0", self + " 3,0"},
                                          {self + " 3,0"}}));
    EXPECT_EQ(alarm(1).to_int(), -1);
    EXPECT_EQ(alarm(0).to_int(), -1);
    // A negative alarm number reads as -1, and a write to it is dropped. The list stays at 4
    // entries, enough for alarm 3, the highest one used.
    EXPECT_EQ(alarm(-2).to_int(), -1);
    alarm(-2).assign_int(5);
    EXPECT_EQ(timer->alarms()->length(), 4);

    // A list whose owner is gone fires nothing.
    alarm(2).assign_int(1);
    gml::InstanceAlarms* alarms = timer->alarms();
    // The countdown itself goes on, from 1 to 0. Only the event is left out, because the owner id
    // finds no instance.
    alarms->setOwnerId(-1);
    alarms->tickAll();
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(alarm(2).to_int(), 0);

    // Nor does one whose instance was destroyed in this frame.
    alarms->setOwnerId(timer->id());
    alarm(3).assign_int(1);
    // The owner is still found by its id at this point, but its record is marked as destroyed, and
    // that mark has to hold the event back.
    timer->record()->RunDestroy();
    alarms->tickAll();
    EXPECT_TRUE(events.take().empty());
}

TEST_F(RoomInstances, StashAndRestoreMoveARoomsOwnInstances)
{
    // One buffer serves both rooms with two units of kStateBytes each, the second room starting
    // halfway. It is declared before the rooms, as they are given pointers into it.
    std::vector<uint8_t> buffers(4 * shell::RoomInstance::kStateBytes);
    shell::RoomInstance room(5, buffers.data(), 2 * shell::RoomInstance::kStateBytes, -1);
    shell::RoomInstance other(6, buffers.data() + 2 * shell::RoomInstance::kStateBytes,
                              2 * shell::RoomInstance::kStateBytes, -1);
    GMLObjectInstance* kept = create(30); // persistent
    GMLObjectInstance* stashed = create(10);
    GMLObjectInstance* elsewhere = create(10);
    for (GMLObjectInstance* instance : {kept, stashed})
        instance->record()->SetRoom(&room);
    elsewhere->record()->SetRoom(&other);
    const int32_t stashedId = stashed->id();

    // Stashing takes an instance off the manager's lists, its id lookup and its object's list, and
    // leaves the record in the room's own list. The persistent instance and the one of the other
    // room stay.
    manager->StashRoomInstances(&room, room.storedInstances);
    EXPECT_EQ(room.storedInstances, (std::list<InstanceRecord*>{stashed->record()}));
    // elsewhere stands before kept although it was made later: the update list goes by object, 10
    // before 30.
    EXPECT_EQ(manager->updateList(), (std::list<InstanceRecord*>{elsewhere->record(), kept->record()}));
    EXPECT_EQ(manager->FindInstance(stashedId), nullptr);
    EXPECT_FALSE(gml::getOrCreateGMLObject(10)->hasInstance(stashed));

    // The same record and instance come back under the old id, and the room's list is left empty,
    // so that no record is held in two places.
    manager->RestoreRoomInstances(room.storedInstances);
    EXPECT_TRUE(room.storedInstances.empty());
    EXPECT_EQ(manager->FindInstance(stashedId), stashed->record());
    EXPECT_TRUE(gml::getOrCreateGMLObject(10)->hasInstance(stashed));

    // Unlike stashing, this removes the persistent instance too; what remains belongs to the other
    // room.
    manager->DestroyRoomInstances(&room);
    EXPECT_EQ(manager->updateList(), (std::list<InstanceRecord*>{elsewhere->record()}));
}

TEST_F(RoomInstances, ADeactivatedInstanceIsSkippedFoundAndClearedWithoutItsEvent)
{
    GMLObjectInstance* asleep = create(10);
    events.define(10, EventType::Step, EventSub::NormalStep);
    events.define(10, EventType::Draw, 0);
    events.define(10, EventType::Destroy, 0);
    const int32_t asleepId = asleep->id();
    manager->DeactivateInstance(asleep->record());
    manager->Update(0.0);
    RecordedTiles tiles;
    manager->Draw(tiles);
    EXPECT_TRUE(events.take().empty());
    // Deactivating takes the instance out of the passes but not out of the lookup, so it can still
    // be found by id and woken up.
    EXPECT_EQ(manager->FindInstance(asleepId), asleep->record());
    EXPECT_EQ(manager->CopyDeactivatedList().size(), 1u);

    manager->ActivateInstance(asleep->record());
    manager->Update(0.0);
    EXPECT_EQ(events.take(), (Lines{id(asleep) + " 3,0"}));
    manager->DeactivateInstance(asleep->record());
    // Removes the instance for good without raising its destroy event, which is defined here so
    // that the empty log means something.
    manager->ClearDeactivated();
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(manager->FindInstance(asleepId), nullptr);
    EXPECT_TRUE(manager->updateList().empty());
    EXPECT_TRUE(manager->drawList().empty());
}

TEST_F(RoomInstances, EnteringARoomPlacesItsInstancesThenRunsTheirCreateEvents)
{
    // The test runs its own pair of managers, each told of the other. The shell services have to
    // name the new object manager too, in place of the fixture's.
    shell::RoomManager rooms;
    shell::ObjectManager objects(&rooms);
    gml::shellServices().objects = &objects;
    rooms.SetObjectManager(&objects);
    for (int32_t object : {10, 11, 30})
        events.define(object, EventType::Create, 0, [&](GMLObjectInstance*, GMLObjectInstance*) {
            // All three instances are already listed when the first create event runs, so an event
            // may look for an instance that comes after its own.
            EXPECT_EQ(objects.updateList().size(), 3u);
        });
    vtest::LogCapture log;
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(5));
    ASSERT_TRUE(rooms.LoadRoom());
    // These ids lie below 120001, the first one the manager's counter gives, so they do not come
    // from that counter.
    EXPECT_EQ(events.take(), (Lines{"100001 0,0", "100002 0,0", "100003 0,0"}));
    EXPECT_TRUE(log.contains(Vudad::MessageInfo, "Loaded Room 5\n"));
    const InstanceRecord& placed = *objects.FindInstance(100001);
    EXPECT_EQ(placed.x, 1.0);
    EXPECT_EQ(placed.y, 2.0);
    EXPECT_EQ(placed.depth, 7);
    EXPECT_EQ(placed.room, rooms.GetCurrentRoom());
    EXPECT_FALSE(objects.ShouldStopUpdate());

    // Leaving: the room's own instances go, the persistent one comes along.
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(6));
    // Assigning another room is enough to stop the update pass. The change itself happens only at
    // the next LoadRoom.
    EXPECT_TRUE(objects.ShouldStopUpdate());
    ASSERT_TRUE(rooms.LoadRoom());
    ASSERT_EQ(objects.updateList().size(), 1u);
    // The persistent instance keeps its id and record, and its record now points to the new room.
    EXPECT_EQ(objects.updateList().front()->id, 100002);
    EXPECT_EQ(objects.updateList().front()->room, rooms.GetCurrentRoom());
    EXPECT_EQ(gml::BuiltinGlobals::room_width.to_int(), 640);
    // The local manager is about to go out of scope, so the services must name the fixture's again
    // first.
    gml::shellServices().objects = manager.get();
}

TEST_F(RoomInstances, ARecordsSaveFormRoundTripsAndRefusesObjectsWithoutRecord)
{
    GMLObjectInstance* saved = place(10, 12, 34, 3);
    vtest::Bytes bytes = written([&](ByteStreamWriter& out) { saved->record()->Serialize(out); });

    InstanceRecord loaded;
    ASSERT_EQ(readBack(bytes, [&](ByteStreamReader& in) { return loaded.Deserialize(in); }), 0u);
    EXPECT_EQ(loaded.id, saved->id());
    EXPECT_EQ(loaded.objectIndex, 10);
    EXPECT_EQ(loaded.x, 12.0);
    EXPECT_EQ(loaded.depth, 3);
    ASSERT_NE(loaded.instance, nullptr);
    // The instance points back to this record, so the record must stay where it is as long as the
    // instance lives.
    EXPECT_EQ(loaded.instance->record(), &loaded);
    // No manager or object is asked to destroy this instance, so it is taken down by hand: the
    // destructor first, then the block goes back to its pool.
    loaded.instance->~GMLObjectInstance();
    gml::GMLPools::freeInstance(loaded.instance);

    for (int32_t object : {-1, 99, 700}) {
        // The form begins with the object number in four bytes. Overwriting just those leaves the
        // rest valid, so the refusal comes from the number alone.
        std::memcpy(bytes.data(), &object, 4);
        InstanceRecord refused;
        EXPECT_EQ(readBack(bytes, [&](ByteStreamReader& in) { return refused.Deserialize(in); }),
                  Vudad::Result::CorruptData)
            << object;
        // A refused load leaves no instance behind, so there is nothing to free here.
        EXPECT_EQ(refused.instance, nullptr);
    }
    // bytes still begins with 700 from the last turn of the loop, yet the answer is
    // InsufficientData: the form being cut short is reported before the object number is judged.
    InstanceRecord cut;
    EXPECT_EQ(readBack(vtest::Bytes(bytes.begin(), bytes.begin() + 10),
                       [&](ByteStreamReader& in) { return cut.Deserialize(in); }),
              Vudad::Result::InsufficientData);
}

} // namespace
