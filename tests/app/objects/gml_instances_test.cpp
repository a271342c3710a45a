/*
 * Checks that an instance's script variables and its native record stay in step, and that an
 * instance survives being saved and read back. The tests share one world fixture under three
 * names, which only sort them by topic. Values are written through variable handles or setters and
 * then read from both the variable and the record. The save tests turn an instance into bytes,
 * compare them with words built by hand, and load them into a separate instance that takes its
 * memory from the same pools. The last test puts its own sprite manager into the process-wide
 * services and takes it out again.
 */
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "gml/alarms.h"
#include "gml/instance_record.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "tests/app/support/gml_world.h"
#include "tests/gml/value_bytes.h"

namespace {

using gml::GMLObjectInstance;
using gml::GMLVarHandle;
using gml::GMLVarKind;
using Instances = vtest::GMLWorld;
using BuiltinVariables = vtest::GMLWorld;
using InstanceSaveRecords = vtest::GMLWorld;
namespace builtin = gml::builtin;

// Converts whatever kind the variable holds, so a comparison made with it says nothing about the
// kind. Tests that care about Int or Real check type() as well.
double real(GMLObjectInstance* instance, int32_t number)
{
    return instance->instanceVar(number)->to_real();
}

TEST_F(Instances, ANewInstanceTakesItsFirstValuesFromItsObject)
{
    GMLObjectInstance* plain = create(10);
    // Without a sprite the variable keeps its Sprite kind and holds a null pointer, and the sizes
    // taken from the sprite are Int zeros.
    EXPECT_EQ(var(plain, builtin::sprite_index).type(), GMLVarKind::Sprite);
    EXPECT_EQ(var(plain, builtin::sprite_index).as_sprite(), nullptr);
    for (int32_t number : {builtin::image_number, builtin::sprite_width, builtin::sprite_height}) {
        EXPECT_EQ(var(plain, number).type(), GMLVarKind::Int) << number;
        EXPECT_EQ(var(plain, number).to_int(), 0) << number;
    }
    EXPECT_EQ(real(plain, builtin::gravity_direction), 270.0);
    for (int32_t number : {builtin::image_xscale, builtin::image_yscale, builtin::image_alpha, builtin::image_speed})
        EXPECT_EQ(real(plain, number), 1.0) << number;
    for (int32_t number : {builtin::xprevious, builtin::yprevious, builtin::friction, builtin::gravity}) {
        EXPECT_EQ(var(plain, number).type(), GMLVarKind::Real) << number;
        EXPECT_EQ(real(plain, number), 0.0) << number;
    }
    EXPECT_EQ(*var(plain, builtin::image_blend).as_color(), (gml::GMLColor{1.0, 1.0, 1.0}));
    EXPECT_EQ(var(plain, builtin::depth).to_int(), 7);
    EXPECT_EQ(var(plain, builtin::object_index).as_object(), plain->object());
    EXPECT_EQ(var(plain, builtin::id).as_instance(), plain);
    EXPECT_EQ(var(plain, builtin::self).as_instance(), plain);
    EXPECT_EQ(var(plain, builtin::path_index).type(), GMLVarKind::Path);
    // The variable refers to the instance's own alarms and not to a copy, so a write through
    // either one shows in the other.
    EXPECT_EQ(var(plain, builtin::alarm).as_alarms(), plain->alarms());

    // Object 30 has sprite 3, with 4 frames of 32 by 16. The mask starts out as the same sprite,
    // and the record must carry the same numbers as the variables.
    GMLObjectInstance* drawn = create(30);
    EXPECT_EQ(var(drawn, builtin::sprite_index).to_int(), 3);
    EXPECT_EQ(var(drawn, builtin::mask_index).to_int(), 3);
    EXPECT_EQ(var(drawn, builtin::image_number).to_int(), 4);
    EXPECT_EQ(var(drawn, builtin::sprite_width).to_int(), 32);
    EXPECT_EQ(var(drawn, builtin::sprite_height).to_int(), 16);
    const InstanceRecord& record = *drawn->record();
    EXPECT_EQ(record.spriteIndex, 3);
    EXPECT_EQ(record.maskIndex, 3);
    EXPECT_EQ(record.solid, 1);
    EXPECT_EQ(record.persistent, 1);
    EXPECT_EQ(record.visible, 1);
    EXPECT_EQ(record.gravityDirection, 270.0);
    EXPECT_EQ(record.imageXscale, 1.0);
    EXPECT_EQ(record.imageAlpha, 1.0);
    EXPECT_EQ(record.xprevious, 0.0);
    EXPECT_EQ(record.id, drawn->id());
    // No parent is stored as -1; object 12 shows the other case, with parent 11.
    EXPECT_EQ(record.parentIndex, -1);
    EXPECT_EQ(create(12)->record()->parentIndex, 11);
}

TEST_F(Instances, MotionSettersReduceTheDirectionAndDeriveTheOtherValues)
{
    GMLObjectInstance* instance = create(10);
    struct Case
    {
        double angle, stored;
    };
    // Angles are brought into 0 up to but not including 360: -90 + 360 = 270, 725 - 720 = 5, and
    // 360 itself becomes 0.
    for (Case c : {Case{-90, 270}, Case{725, 5}, Case{360, 0}, Case{-45, 315}}) {
        instance->setDirection(c.angle);
        EXPECT_DOUBLE_EQ(real(instance, builtin::direction), c.stored) << c.angle;
    }
    // Setting both components to zero through this setter puts the direction back to 0, though 315
    // was stored just before. Writing the variables one at a time keeps the old direction, as the
    // next test shows.
    instance->setHspeedVspeed(0, 0);
    EXPECT_EQ(real(instance, builtin::speed), 0.0);
    EXPECT_EQ(real(instance, builtin::direction), 0.0);

    instance->setDirection(90);
    instance->setSpeed(4);
    EXPECT_EQ(real(instance, builtin::direction), 90.0);
    // The cosine of 90 degrees isn't exactly zero in floating point, hence the tolerance. The
    // vertical part is negative because y grows downwards while 90 points up.
    EXPECT_NEAR(real(instance, builtin::hspeed), 0.0, 1e-9);
    EXPECT_NEAR(real(instance, builtin::vspeed), -4.0, 1e-9);
    EXPECT_NEAR(instance->record()->vspeed, -4.0, 1e-9);
    EXPECT_EQ(instance->record()->speed, 4.0);
}

TEST_F(BuiltinVariables, SpeedComponentsRecomputeSpeedAndDirectionIntoTheRecord)
{
    GMLObjectInstance* instance = create(10);
    // Each write recomputes speed and direction from both components. After 4 down and then 3 to
    // the right, speed is 5 and the angle is 360 - 53.13 = 306.87.
    var(instance, builtin::vspeed).assign_int(4);
    var(instance, builtin::hspeed).assign_int(3);
    EXPECT_DOUBLE_EQ(real(instance, builtin::speed), 5.0);
    EXPECT_NEAR(real(instance, builtin::direction), 306.87, 0.01);
    const InstanceRecord& record = *instance->record();
    EXPECT_EQ(record.hspeed, 3.0);
    EXPECT_EQ(record.vspeed, 4.0);
    EXPECT_DOUBLE_EQ(record.speed, 5.0);
    EXPECT_EQ(record.direction, real(instance, builtin::direction));

    // Only vspeed 4 is left, which is straight down, or 270.
    var(instance, builtin::hspeed).assign_real(0.0);
    EXPECT_EQ(real(instance, builtin::direction), 270.0);
    // With both components at zero there is no angle to work out, so the last direction, 270,
    // stays.
    var(instance, builtin::vspeed).assign_int(0);
    EXPECT_EQ(real(instance, builtin::speed), 0.0);
    EXPECT_EQ(real(instance, builtin::direction), 270.0);

    instance->setSpeed(2);
    // The other way round: speed 2 is kept and the components follow the new direction. At 315
    // each is 2 x 0.7071 = 1.414, both positive, so right and down.
    var(instance, builtin::direction).assign_int(-45);
    EXPECT_EQ(real(instance, builtin::direction), 315.0);
    EXPECT_NEAR(real(instance, builtin::hspeed), std::sqrt(2.0), 0.01);
    EXPECT_NEAR(real(instance, builtin::vspeed), std::sqrt(2.0), 0.01);
}

TEST_F(BuiltinVariables, WritesGoThroughTheSettersAndReadOnlyOnesChangeNothing)
{
    GMLObjectInstance* instance = create(30);
    var(instance, builtin::x).assign_int(5);
    // A compound assignment must take the same route as a plain one, or the record would stay at 5
    // while the variable says 7.
    var(instance, builtin::x).add_assign_int(2);
    EXPECT_EQ(real(instance, builtin::x), 7.0);
    EXPECT_EQ(instance->record()->x, 7.0);
    // Depth stays an Int, and the fraction is cut towards zero: -3.7 gives -3, not -4.
    var(instance, builtin::depth).assign_real(-3.7);
    EXPECT_EQ(var(instance, builtin::depth).type(), GMLVarKind::Int);
    EXPECT_EQ(instance->record()->depth, -3);
    var(instance, builtin::image_angle).assign_string(u"text");
    EXPECT_EQ(instance->record()->imageAngle, 0.0);

    // The value is read afresh for each variable, since the box follows x, which is 7 by now.
    // Plain and compound writes must both leave it alone.
    for (int32_t number : {builtin::bbox_left, builtin::image_number, builtin::sprite_width, builtin::sprite_height}) {
        double before = real(instance, number);
        var(instance, number).assign_int(99);
        var(instance, number).add_assign_int(1);
        EXPECT_EQ(real(instance, number), before) << number;
    }
    // Without a collision body the box is the position.
    var(instance, builtin::y).assign_real(-2.5);
    EXPECT_EQ(real(instance, builtin::bbox_left), 7.0);
    EXPECT_EQ(real(instance, builtin::bbox_right), 7.0);
    EXPECT_EQ(real(instance, builtin::bbox_top), -2.5);
    EXPECT_EQ(real(instance, builtin::bbox_bottom), -2.5);
    EXPECT_EQ(var(instance, builtin::bbox_top).type(), GMLVarKind::Real);

    // With 4 frames in the sprite, 2.5 is kept with its fraction. The same write further down,
    // after the sprite has been taken away, reads back as 0.
    var(instance, builtin::image_index).assign_real(2.5);
    EXPECT_EQ(real(instance, builtin::image_index), 2.5);
    EXPECT_EQ(instance->record()->imageIndex, 2.5);
    // Dropping the sprite has to clear the values taken from it as well, or image_number would
    // still say 4.
    var(instance, builtin::sprite_index).assign_int(-1);
    EXPECT_EQ(var(instance, builtin::sprite_index).as_sprite(), nullptr);
    EXPECT_EQ(instance->record()->spriteIndex, -1);
    for (int32_t number : {builtin::image_number, builtin::sprite_width, builtin::sprite_height})
        EXPECT_EQ(var(instance, number).to_int(), 0) << number;
    var(instance, builtin::image_index).assign_real(2.5);
    EXPECT_EQ(real(instance, builtin::image_index), 0.0);

    // Assigning a whole handle must go through the setter just like assign_int. The sprite is
    // bound again and its frame count returns, and the variable isn't simply replaced by an Int.
    var(instance, builtin::sprite_index).assign(GMLVarHandle::from_int(3));
    EXPECT_EQ(instance->record()->spriteIndex, 3);
    EXPECT_EQ(var(instance, builtin::image_number).to_int(), 4);
}

TEST_F(BuiltinVariables, ABuiltinIsNeverIndexed)
{
    GMLObjectInstance* instance = create(10);
    var(instance, builtin::x).assign_int(4);
    EXPECT_EQ(var(instance, builtin::x).element(0).type(), GMLVarKind::None);
    // A use count of 1 means that only the returned handle holds the value, so the lookup stored
    // no new element anywhere.
    EXPECT_EQ(var(instance, builtin::x).element(0).use_count(), 1);
    EXPECT_EQ(var(instance, builtin::x).element2d(1, 2).type(), GMLVarKind::None);
    EXPECT_EQ(var(instance, builtin::x).Get(300).type(), GMLVarKind::None);
    // Indexing in all three ways has left x a plain number; it was not turned into an array.
    EXPECT_EQ(real(instance, builtin::x), 4.0);
}

// A save record read back into an instance block of its own.
struct LoadedInstance
{
    // Reads from the caller's bytes without copying them, which is why the stream is filled in by
    // hand and not closed. The outcome is kept in result and not checked here, so damaged records
    // can be loaded as well.
    explicit LoadedInstance(const vtest::Bytes& record)
    {
        ByteStream stream;
        stream.data = const_cast<uint8_t*>(record.data());
        stream.size = int32_t(record.size());
        stream.open = 1;
        ByteStreamReader reader(stream);
        result = instance->deserialize(reader);
    }
    // The instance was built in place in a pool block, so its destructor is called by hand and the
    // block is given back afterwards. The pool counts in the tests depend on both steps.
    ~LoadedInstance()
    {
        instance->~GMLObjectInstance();
        gml::GMLPools::freeInstance(instance);
    }
    GMLObjectInstance* instance = new (gml::GMLPools::allocInstance()) GMLObjectInstance;
    Vudad::PResult result;
};

// The instance's save record, as its room writes it.
vtest::Bytes saveInstance(GMLObjectInstance* instance)
{
    ByteStream stream;
    stream.Allocate(0);
    ByteStreamWriter writer(stream);
    instance->serialize(writer);
    // Only the bytes up to the writer's position belong to the record, as the buffer may be
    // larger. They are copied out before Close ends the use of the buffer.
    vtest::Bytes bytes(stream.data, stream.data + writer.GetPosition());
    stream.Close();
    return bytes;
}

// Looks for the part at any byte offset, so it shows that the words are there, not where they are.
bool contains(const vtest::Bytes& bytes, const vtest::Bytes& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST_F(InstanceSaveRecords, BuiltinsSaveTheirWidthsAndReadBackWithoutMirrors)
{
    GMLObjectInstance* instance = create(30);
    var(instance, builtin::image_index).assign_real(2.75);
    var(instance, builtin::mask_index).assign_int(-1);
    var(instance, builtin::x).assign_real(12.5);
    var(instance, 400).assign_string(u"kept");
    vtest::Bytes record = saveInstance(instance);
    EXPECT_EQ(vtest::Bytes(record.begin(), record.begin() + 8), vtest::words({instance->id(), 30}));
    // These values are written without a kind, number and value only. The frame position is saved
    // as a whole number, so 2.75 becomes 2.
    EXPECT_TRUE(contains(record, vtest::words({builtin::image_index, 2, builtin::image_number, 4})));
    EXPECT_TRUE(contains(record, vtest::words({builtin::mask_index, -1})));
    EXPECT_EQ(vtest::Bytes(record.end() - 4, record.end()), vtest::words({int32_t(0xDEADBEEF)}));

    LoadedInstance loaded(record);
    ASSERT_EQ(loaded.result, 0u);
    GMLObjectInstance* copy = loaded.instance;
    EXPECT_EQ(copy->id(), instance->id());
    EXPECT_EQ(copy->objectIndex(), 30);
    // A loaded copy has no native record yet, so its values can only be checked through the
    // variables.
    EXPECT_EQ(copy->record(), nullptr);
    // The fraction went when the record was written, so 2.0 comes back and not 2.75, while x keeps
    // its 12.5.
    EXPECT_EQ(real(copy, builtin::image_index), 2.0);
    // The kind is asserted first because the next line follows the pointer. After a load, -1 is a
    // sprite handle with index -1, whereas assigning -1 to sprite_index gave a null pointer.
    ASSERT_EQ(var(copy, builtin::mask_index).type(), GMLVarKind::Sprite);
    EXPECT_EQ(var(copy, builtin::mask_index).as_sprite()->index, -1);
    EXPECT_EQ(real(copy, builtin::x), 12.5);
    EXPECT_EQ(var(copy, 400).as_string(), u"kept");
    EXPECT_EQ(var(copy, builtin::image_number).to_int(), 4);
}

// Variables bound out of order, up to the last number, are written in increasing order.
TEST_F(InstanceSaveRecords, VariablesAreWrittenInNumberOrderUpToTheLast)
{
    GMLObjectInstance* instance = create(10);
    // The record without the extra variables serves as the expected beginning, so the test needn't
    // spell out the builtins.
    const vtest::Bytes plain = saveInstance(instance);
    const int32_t numbers[] = {1127, 503, 480, 1104, 479};
    for (int32_t number : numbers)
        instance->instanceVar(number)->assign_int(number);
    const vtest::Bytes record = saveInstance(instance);
    // The last four bytes are the end mark. It is dropped here and put back after the added
    // entries.
    vtest::Bytes expected(plain.begin(), plain.end() - 4);
    // The same five numbers sorted. Each entry is the variable's number followed by what the value
    // writes for itself.
    for (int32_t number : {479, 480, 503, 1104, 1127}) {
        GMLVarHandle value = GMLVarHandle::from_int(number);
        const vtest::Bytes entry = vtest::saveValue(*value.value());
        const vtest::Bytes head = vtest::words({number});
        expected.insert(expected.end(), head.begin(), head.end());
        expected.insert(expected.end(), entry.begin(), entry.end());
    }
    const vtest::Bytes end = vtest::words({int32_t(0xDEADBEEF)});
    expected.insert(expected.end(), end.begin(), end.end());
    EXPECT_EQ(record, expected);
}

TEST_F(InstanceSaveRecords, AnInstanceItselfIsNotWrittenAnotherIsWrittenAsAReference)
{
    GMLObjectInstance* instance = create(10);
    GMLObjectInstance* other = create(10);
    vtest::Bytes plain = saveInstance(instance);
    *instance->instanceVar(300) = GMLVarHandle::from_instance(instance);
    // A variable that holds its own instance is left out altogether, so the bytes equal those
    // taken before it was set.
    EXPECT_EQ(saveInstance(instance), plain);

    // Another instance is its id, object and end alone, whatever it holds: instances that hold
    // each other, in a chain of any length, write records one level deep.
    *instance->instanceVar(301) = GMLVarHandle::from_instance(other);
    *other->instanceVar(301) = GMLVarHandle::from_instance(instance);
    other->instanceVar(302)->assign_int(5);
    // Five words stand for the other instance: variable, kind, id, object and end mark. The end
    // mark straight after the object shows that its variables 301 and 302 were not followed.
    EXPECT_TRUE(contains(saveInstance(instance), vtest::words({301, int32_t(GMLVarKind::Instance), other->id(), 10,
                                                               int32_t(0xDEADBEEF)})));

    // It reads back as its id.
    LoadedInstance loaded(saveInstance(instance));
    ASSERT_EQ(loaded.result, 0u);
    EXPECT_EQ(var(loaded.instance, 300).type(), GMLVarKind::None);
    EXPECT_EQ(var(loaded.instance, 301).type(), GMLVarKind::Int);
    // The value is now an Int, but asking it for an instance looks the id up and finds the one
    // that is still alive.
    EXPECT_EQ(var(loaded.instance, 301).as_instance(), other);
    // The two that were created plus the loaded one: reading the reference did not take a fourth
    // block.
    EXPECT_EQ(gml::GMLPools::pool(gml::GMLPools::Instances)->inUse(), 3u);
}

TEST_F(InstanceSaveRecords, AnAlarmSetFirstAtFiveSavesOnlyItself)
{
    GMLObjectInstance* instance = create(10);
    var(instance, builtin::alarm).element(5).assign_int(9);
    // The length is the highest number in use plus one. The five below it stay null, so the record
    // has no entries for them.
    EXPECT_EQ(instance->alarms()->length(), 6);
    for (int32_t n = 0; n < 5; ++n)
        EXPECT_EQ(instance->alarms()->at(n), nullptr) << n;
    vtest::Bytes record = saveInstance(instance);
    // After the owner's id come pairs of alarm number and counter, here 5 and 9, and then the end
    // mark.
    EXPECT_TRUE(contains(record, vtest::words({builtin::alarm, int32_t(GMLVarKind::Alarms), instance->id(), 5, 9,
                                               int32_t(0xDEADBEEF)})));
    LoadedInstance loaded(record);
    ASSERT_EQ(loaded.result, 0u);
    EXPECT_EQ(loaded.instance->alarms()->alarm(5)->counter(), 9);
    EXPECT_EQ(loaded.instance->alarms()->ownerId(), instance->id());
}

TEST_F(InstanceSaveRecords, DamagedRecordsFailAndGiveBackWhatTheyTook)
{
    // Done before the pools are counted, so that object 10, which most of the records name, is
    // already set up and its blocks are part of the starting figures.
    create(10);
    gml::FixedBlockPool& slots = *gml::GMLPools::pool(gml::GMLPools::VariableSlots);
    gml::FixedBlockPool& values = *gml::GMLPools::pool(gml::GMLPools::Values);
    uint32_t slotsBefore = slots.inUse();
    uint32_t valuesBefore = values.inUse();
    struct Case
    {
        const char* what;
        vtest::Bytes record;
        Vudad::PResult result;
    };
    const int32_t end = int32_t(0xDEADBEEF);
    // Each record starts with an id and an object, followed by number, kind and value. 1128 is one
    // past the highest variable that another test saves. Bad content gives CorruptData, while a
    // record that ends too early, such as after kind 1 with no value, gives InsufficientData.
    const Case cases[] = {
        {"variable 1128", vtest::words({120500, 10, 1128, 1, 5, end}), Vudad::Result::CorruptData},
        {"object 700", vtest::words({120500, 700, end}), Vudad::Result::CorruptData},
        {"object without record", vtest::words({120500, 50, end}), Vudad::Result::CorruptData},
        {"unknown kind", vtest::words({120500, 10, 300, 99, end}), Vudad::Result::CorruptData},
        {"cut short", vtest::words({120500, 10, 300, 1}), Vudad::Result::InsufficientData},
        {"no end", vtest::words({120500, 10}), Vudad::Result::InsufficientData},
        {"nested object 60", vtest::words({120500, 10, 300, int32_t(GMLVarKind::Object), 60, end}),
         Vudad::Result::CorruptData},
    };
    for (const Case& c : cases) {
        // Destroyed at the end of each round, so whatever a failed load had already taken must be
        // back in the pools before the counts are compared.
        LoadedInstance loaded(c.record);
        EXPECT_EQ(loaded.result, c.result) << c.what;
    }
    EXPECT_EQ(slots.inUse(), slotsBefore);
    EXPECT_EQ(values.inUse(), valuesBefore);
    // The failed load must not leave an entry behind for an object that has no record.
    EXPECT_EQ(gml::ObjectPointerTable[50], nullptr);
}

} // namespace

namespace {

// Counts what the runtime asks of the sprite manager.
struct SpriteRequests : gml::ISpriteManager
{
    // Notes each request and gives back null, so the runtime goes on without sprite data and the
    // test sees only what was asked for and whether a reference was wanted.
    shell::LoadedSprite* GetSprite(int32_t sprite, bool addRef) override
    {
        asked.emplace_back(sprite, addRef);
        return nullptr;
    }
    void ReleaseSprite(int32_t) override {}
    int32_t SpriteIndexOf(const shell::LoadedSprite*) override { return -1; }
    int32_t FrameCountOf(const shell::LoadedSprite*) override { return 0; }
    void DrawSpriteExt(gml::ResourceHandle*, int32_t, double, double, double, double, double, const gml::GMLColor&,
                       double) override
    {
    }
    std::vector<std::pair<int32_t, bool>> asked;
};

TEST_F(Instances, ARecordHoldsItsObjectsSpriteAndAnImageIndexWriteFetchesTheSprite)
{
    SpriteRequests sprites;
    gml::shellServices().sprites = &sprites;
    GMLObjectInstance* plain = create(10); // no sprite: nothing asked
    EXPECT_TRUE(sprites.asked.empty());
    GMLObjectInstance* instance = create(20);
    ASSERT_EQ(sprites.asked.size(), 1u);
    // Creating the record asks once, with a reference, since the record holds the sprite. The
    // write to image_index below asks again without one, as it only needs a look at the sprite.
    EXPECT_EQ(sprites.asked[0], std::make_pair(3, true));
    var(instance, builtin::image_index).assign_real(1.0);
    ASSERT_EQ(sprites.asked.size(), 2u);
    EXPECT_EQ(sprites.asked[1], std::make_pair(3, false));
    var(plain, builtin::image_index).assign_real(1.0); // without a sprite: 0, nothing fetched
    EXPECT_EQ(sprites.asked.size(), 2u);
    // The manager is a local of this test, so the service pointer has to be cleared before it goes
    // out of scope and the world is torn down.
    gml::shellServices().sprites = nullptr;
}

} // namespace
