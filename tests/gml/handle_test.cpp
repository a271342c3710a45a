/*
 * Exercises the reference-counted handle through which script values are held. Copying a handle
 * shares one value and raises its count, assigning copies the contents into the target's own
 * value, and the last release gives a count block and a value block back to their pools. Several
 * tests compare pool usage before and after to show that nothing stays allocated. A handle may
 * also hold no value at all; it then reads as None and ignores writes, which differs from holding
 * a value of kind None.
 */
#include <new>

#include <gtest/gtest.h>

#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "gml/value.h"

using namespace gml;

namespace {

struct InUse
{
    uint32_t counts, values;
};

// Gives absolute usage, which includes blocks held by globals and other tests, so callers compare
// two snapshots instead of expecting fixed numbers.
InUse inUse()
{
    // Called for every snapshot, so a test also works when it is run alone and the pools have not
    // been set up yet.
    GMLPools::Initialize();
    return {GMLPools::pool(GMLPools::RefCounts)->inUse(), GMLPools::pool(GMLPools::Values)->inUse()};
}

} // namespace

TEST(GMLVarHandle, ACopySharesTheValueWhileAssignCopiesIt)
{
    GMLVarHandle first = GMLVarHandle::from_int(1);
    GMLVarHandle shared(first);
    EXPECT_EQ(first.use_count(), 2);
    // Writes into the shared value, so first sees 5 as well.
    shared.assign_int(5);
    EXPECT_EQ(first.to_int(), 5);

    GMLVarHandle copy = GMLVarHandle::from_type(GMLVarKind::None);
    copy.assign(first);
    // Changes the value shared by first and shared; copy keeps the 5 it took earlier.
    first.assign_int(9);
    EXPECT_EQ(copy.to_int(), 5);
    EXPECT_EQ(copy.use_count(), 1);
    EXPECT_NE(copy.value(), first.value());
}

TEST(GMLVarHandle, TheLastReleaseDestroysTheValueAndReturnsBothBlocks)
{
    InUse before = inUse();
    GMLVarHandle first = GMLVarHandle::from_string(u"held");
    GMLVarHandle second(first);
    // Two handles, but one count block and one value block: the copy took none of its own.
    EXPECT_EQ(inUse().counts, before.counts + 1);
    EXPECT_EQ(inUse().values, before.values + 1);

    first.release();
    EXPECT_FALSE(first.holds_value());
    EXPECT_EQ(second.use_count(), 1);
    EXPECT_EQ(second.as_string(), u"held");
    first.release(); // an empty handle lets go of nothing
    EXPECT_EQ(second.use_count(), 1);

    second.release();
    EXPECT_EQ(inUse().counts, before.counts);
    EXPECT_EQ(inUse().values, before.values);
}

TEST(GMLVarHandle, EveryConstructorMakesTheValueOfItsKind)
{
    struct Case
    {
        GMLVarHandle handle;
        GMLVarKind kind;
    };
    GMLColor black;
    Case cases[] = {
        {GMLVarHandle(), GMLVarKind::None},
        {GMLVarHandle::from_type(GMLVarKind::Real), GMLVarKind::Real},
        {GMLVarHandle::from_type(GMLVarKind::Globals), GMLVarKind::Globals},
        {GMLVarHandle::from_int(3), GMLVarKind::Int},
        {GMLVarHandle::from_real(0.5), GMLVarKind::Real},
        {GMLVarHandle::from_string(u"s"), GMLVarKind::String},
        {GMLVarHandle::from_cstring(u"lit"), GMLVarKind::String},
        {GMLVarHandle::from_path(nullptr), GMLVarKind::Path},
        {GMLVarHandle::from_object(nullptr), GMLVarKind::Object},
        {GMLVarHandle::from_instance(nullptr), GMLVarKind::Instance},
        {GMLVarHandle::from_alarm(nullptr), GMLVarKind::Alarm},
        {GMLVarHandle::from_sound(nullptr), GMLVarKind::Sound},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.handle.type(), c.kind) << int(c.kind);
        EXPECT_EQ(c.handle.use_count(), 1);
    }
    EXPECT_EQ(cases[6].handle.as_string(), u"lit");
    // The temporary handle lives until the end of the full expression, so the colour pointer is
    // still valid when it is compared.
    EXPECT_EQ(*GMLVarHandle::from_type(GMLVarKind::Color).as_color(), black);

    // from_value copies only numbers, strings, sprites and backgrounds.
    GMLVar colour(GMLVarKind::Color);
    EXPECT_EQ(GMLVarHandle::from_value(colour).type(), GMLVarKind::None);
    GMLVar text(u"t");
    GMLVarHandle copied = GMLVarHandle::from_value(text);
    EXPECT_EQ(copied.as_string(), u"t");
    EXPECT_NE(copied.value(), &text);
}

TEST(GMLVarHandle, RebindAndFromVarHoldAValueBlockItself)
{
    InUse before = inUse();
    GMLVarHandle handle = GMLVarHandle::from_int(1);
    // The value is built inside a pool block because the handle that takes it over will return
    // that block to the pool on its last release.
    IGMLVar* value = new (GMLPools::allocValue()) GMLVar(2.5);
    GMLVarHandle other(handle);
    // Only this handle moves to the new value, with a fresh count of 1; other stays behind as the
    // sole holder of the old 1.
    handle.rebind(value);
    EXPECT_EQ(handle.value(), value);
    EXPECT_EQ(handle.use_count(), 1);
    EXPECT_EQ(other.to_int(), 1);
    other.release();
    EXPECT_EQ(handle.to_real(), 2.5);

    GMLVarHandle bound = GMLVarHandle::from_var(new (GMLPools::allocValue()) GMLVar(u"own"));
    EXPECT_EQ(bound.as_string(), u"own");
    handle.release();
    bound.release();
    EXPECT_EQ(inUse().counts, before.counts);
    EXPECT_EQ(inUse().values, before.values);
}

TEST(GMLVarHandle, RawStorageIsBuiltInPlace)
{
    alignas(GMLVarHandle) unsigned char storage[2][sizeof(GMLVarHandle)];
    auto* empty = reinterpret_cast<GMLVarHandle*>(storage[0]);
    auto* copy = reinterpret_cast<GMLVarHandle*>(storage[1]);
    // In spite of its name this stores a value of kind None, which is why the copy below can raise
    // a count to 2.
    GMLVarHandle::construct_empty(empty);
    EXPECT_EQ(empty->type(), GMLVarKind::None);
    GMLVarHandle::copy_construct(copy, *empty);
    EXPECT_EQ(empty->use_count(), 2);
    // The storage is plain bytes, so no destructor runs by itself; without these calls the blocks
    // would stay in use.
    copy->~GMLVarHandle();
    empty->~GMLVarHandle();
}

TEST(GMLVarHandle, AnEmptyHandleReadsAsNoneAndTakesPartAsNone)
{
    GMLVarHandle empty = GMLVarHandle::none();
    EXPECT_EQ(empty.type(), GMLVarKind::None);
    EXPECT_EQ(empty.to_real(), 0.0);
    EXPECT_FALSE(empty.is_true());
    EXPECT_EQ(empty.as_sprite(), nullptr);
    EXPECT_EQ(empty.Get(2).type(), GMLVarKind::None);
    EXPECT_EQ(empty.element2d(1, 2).type(), GMLVarKind::None);
    // Both writes are dropped, yet the call still returns something to chain on, and no value is
    // created for the handle.
    empty.assign_string(u"x").add_assign_real(1.0);
    EXPECT_FALSE(empty.holds_value());

    GMLVarHandle target = GMLVarHandle::from_int(4);
    target.add_assign(empty);
    EXPECT_EQ(target.to_int(), 4);
    // Assigning from an empty handle does not empty the target; it becomes None.
    target.assign(empty);
    EXPECT_EQ(target.type(), GMLVarKind::None);
}

TEST(GMLVarHandle, ForwardingWrappersReachTheValue)
{
    GMLVarHandle value = GMLVarHandle::from_int(6);
    GMLVarHandle two = GMLVarHandle::from_int(2);
    // 6 + 2 = 8, times 3 = 24, minus 0.5 = 23.5, divided by 2 = 11.75; each call changes value in
    // place.
    value.add_assign(two).multiply_assign_int(3).subtract_assign_real(0.5).divide_assign(two);
    EXPECT_EQ(value.type(), GMLVarKind::Real);
    EXPECT_EQ(value.to_real(), 11.75);
    // Indexing a plain number makes it an array that keeps the number as element 0.
    value.element(3).assign_int(1);
    EXPECT_EQ(value.element(0).to_real(), 11.75);
    EXPECT_EQ(value.element(3).to_int(), 1);

    GMLVarHandle sprite = GMLVarHandle::from_type(GMLVarKind::None);
    sprite.assign_sprite(GetSpriteHandle(100));
    EXPECT_EQ(sprite.type(), GMLVarKind::Sprite);
    EXPECT_EQ(sprite.as_sprite()->index, 100);
    GMLVarHandle room = GMLVarHandle::from_type(GMLVarKind::None);
    room.assign_room(GetRoomRef(2));
    EXPECT_EQ(room.as_room(), GetRoomRef(2));
}
