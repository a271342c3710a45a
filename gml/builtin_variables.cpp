// The built-in instance variables with behaviour: their table, the forwarding value that sits in
// their slots, and the instance's store behind it.

#include <array>
#include <new>

#include "assets/byte_stream.h"
#include "engine/platform/assertion.h"
#include "gml/alarms.h"
#include "gml/collision_bodies.h"
#include "gml/forwarding_value.h"
#include "gml/instance.h"
#include "gml/instance_record.h"
#include "gml/maths.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"

namespace gml {

namespace {

// What a write of the built-in does beyond storing: an integer or real conversion, or one of the
// setters that recompute other values.
enum class Write : uint8_t
{
    // Assignments from game code are dropped without an error; only the instance itself and a
    // loaded save change the value.
    ReadOnly,
    Int,
    Real,
    Direction,
    Speed,
    // Both components share one case in setBuiltin, which recomputes speed and, unless the speed
    // is zero, direction.
    Hspeed,
    Vspeed,
    // Kept as written only while a sprite is set; otherwise 0 is stored.
    ImageIndex,
    // Takes a sprite handle rather than a number, and has its own way of loading.
    Sprite,
};

// The saved form: a double, or a 32-bit integer (a sprite's index for sprite built-ins).
enum class Saved : uint8_t
{
    Real,
    Int,
};

// One row of the table: how a built-in is written, saved, copied to the instance record and
// reported to readers. A row names at most one mirror, and the mirror's type decides whether the
// value is copied as a real or as an integer.
struct BuiltinValue
{
    int32_t number;
    Write write;
    Saved saved;
    double InstanceRecord::*realMirror = nullptr;
    int32_t InstanceRecord::*intMirror = nullptr;
    // Takes effect only in a row with a mirror, since mirror() returns early without one.
    bool dirty = false;                  // the collision body is re-tested after a write
    GMLVarKind kind = GMLVarKind::None; // the kind reads see; none: the stored value's
};

// The 29 built-in values in their order; position = the instance's value handle.
constexpr BuiltinValue kBuiltinValues[GMLObjectInstance::kBuiltinValueCount] = {
    {builtin::hspeed, Write::Hspeed, Saved::Real, &InstanceRecord::hspeed},
    {builtin::vspeed, Write::Vspeed, Saved::Real, &InstanceRecord::vspeed},
    {builtin::speed, Write::Speed, Saved::Real, &InstanceRecord::speed},
    {builtin::direction, Write::Direction, Saved::Real, &InstanceRecord::direction},
    {builtin::solid, Write::Int, Saved::Int, nullptr, &InstanceRecord::solid},
    {builtin::depth, Write::Int, Saved::Int, nullptr, &InstanceRecord::depth},
    {builtin::x, Write::Real, Saved::Real, &InstanceRecord::x, nullptr, true},
    {builtin::y, Write::Real, Saved::Real, &InstanceRecord::y, nullptr, true},
    {builtin::xprevious, Write::Real, Saved::Real, &InstanceRecord::xprevious},
    {builtin::yprevious, Write::Real, Saved::Real, &InstanceRecord::yprevious},
    {builtin::friction, Write::Real, Saved::Real, &InstanceRecord::friction},
    {builtin::persistent, Write::Int, Saved::Int, nullptr, &InstanceRecord::persistent},
    {builtin::image_angle, Write::Real, Saved::Real, &InstanceRecord::imageAngle, nullptr, true},
    {builtin::image_xscale, Write::Real, Saved::Real, &InstanceRecord::imageXscale, nullptr, true},
    {builtin::image_yscale, Write::Real, Saved::Real, &InstanceRecord::imageYscale, nullptr, true},
    {builtin::visible, Write::Int, Saved::Int, nullptr, &InstanceRecord::visible},
    {builtin::image_index, Write::ImageIndex, Saved::Int, &InstanceRecord::imageIndex, nullptr, true},
    {builtin::sprite_index, Write::Sprite, Saved::Int, nullptr, &InstanceRecord::spriteIndex, true},
    {builtin::mask_index, Write::Sprite, Saved::Int, nullptr, &InstanceRecord::maskIndex, true},
    {builtin::image_alpha, Write::Real, Saved::Real, &InstanceRecord::imageAlpha},
    {builtin::gravity, Write::Real, Saved::Real, &InstanceRecord::gravity},
    {builtin::gravity_direction, Write::Real, Saved::Real, &InstanceRecord::gravityDirection},
    {builtin::image_number, Write::ReadOnly, Saved::Int},
    {builtin::bbox_left, Write::ReadOnly, Saved::Real, nullptr, nullptr, false, GMLVarKind::Real},
    {builtin::bbox_right, Write::ReadOnly, Saved::Real, nullptr, nullptr, false, GMLVarKind::Real},
    {builtin::bbox_top, Write::ReadOnly, Saved::Real, nullptr, nullptr, false, GMLVarKind::Real},
    {builtin::bbox_bottom, Write::ReadOnly, Saved::Real, nullptr, nullptr, false, GMLVarKind::Real},
    {builtin::sprite_width, Write::ReadOnly, Saved::Int, nullptr, nullptr, false, GMLVarKind::Int},
    {builtin::sprite_height, Write::ReadOnly, Saved::Int, nullptr, nullptr, false, GMLVarKind::Int},
};

// Built-in number -> position in kBuiltinValues, -1 for plain built-ins and ordinary numbers.
constexpr auto kValueOfNumber = [] {
    std::array<int8_t, builtin::count> positions{};
    // Zero is a real position (hspeed's), so unlisted numbers need -1 to stand apart.
    positions.fill(-1);
    // Inverts the table at compile time: x stands at position 6, so positions[builtin::x] becomes
    // 6. Reordering rows therefore needs no change here, but the positions have to fit in int8_t.
    for (int32_t store = 0; store < GMLObjectInstance::kBuiltinValueCount; ++store)
        positions[kBuiltinValues[store].number] = int8_t(store);
    return positions;
}();

// The range check lets callers pass ordinary variable numbers, which get the same -1 as plain
// built-ins. Any caller that indexes with the result must rule out -1 first.
int32_t valueOf(int32_t number)
{
    return number >= 0 && number < builtin::count ? kValueOfNumber[number] : -1;
}

// Copies the raw bytes of the value, so the type of the argument sets how much of the stream is
// consumed. False means the read failed.
template <class T> bool get(ByteStreamReader& in, T& value)
{
    return in.Read(&value, int32_t(sizeof value));
}

template <class T> void put(ByteStreamWriter& out, const T& value)
{
    out.Write(&value, int32_t(sizeof value));
}

} // namespace

// Forwards every operation to the instance's built-in store: reads to the built-in's value,
// writes through its setter (a compound write reads, combines by the operators' rules and
// writes back). Special kinds and indexing are not served: indexing answers a fresh empty value.
template <> class FunctionGMLVar<GMLObjectInstance> final : public ForwardingValue<FunctionGMLVar<GMLObjectInstance>>
{
public:
    FunctionGMLVar(GMLObjectInstance* instance, int32_t number) : m_instance(instance), m_number(number) {}

    IGMLVar* target()
    {
        // Looked up again for each operation instead of being kept, because builtinHandle
        // refreshes a bounding box edge as it is asked for, and may answer with the handle of x or
        // y instead.
        GMLVarHandle* handle = m_instance->builtinHandle(m_number);
        return handle ? handle->value() : nullptr;
    }

    // Asks for the kind without going through target(), so a type test does not recompute the
    // bounding box.
    GMLVarKind type() override { return m_instance->builtinKind(m_number); }

    void serialize(ByteStreamWriter& out) override { m_instance->serializeBuiltin(m_number, out); }
    PResult deserialize(ByteStreamReader& in) override { return m_instance->deserializeBuiltin(m_number, in); }

    GMLVarHandle element2d(uint32_t, uint32_t) override { return GMLVarHandle::from_type(GMLVarKind::None); }
    GMLVarHandle element(uint32_t) override { return GMLVarHandle::from_type(GMLVarKind::None); }
    uint32_t array_length() override { return 0; }
    GMLVarHandle Get(int32_t) override { return GMLVarHandle::from_type(GMLVarKind::None); }

    // No built-in served here holds a colour, so the assignment is ignored; image_blend has an
    // ordinary colour value in its slot.
    FunctionGMLVar& assign_color(const GMLColor*) override { return *this; }
    FunctionGMLVar& assign_string(const std::u16string& text) override { return set(GMLVar(text)); }
    FunctionGMLVar& assign_value(IGMLVar& other) override { return set(GMLVar(other)); }
    FunctionGMLVar& assign_real(double x) override { return set(GMLVar(x)); }
    FunctionGMLVar& assign_int(int32_t n) override { return set(GMLVar(n)); }

    FunctionGMLVar& add_assign_int(int32_t n) override { return combine(&GMLVar::add_int, n); }
    FunctionGMLVar& add_assign_string(const std::u16string& text) override
    {
        return combine(&GMLVar::add_string, text);
    }
    FunctionGMLVar& add_assign_real(double x) override { return combine(&GMLVar::add_real, x); }
    FunctionGMLVar& add_assign(IGMLVar& other) override { return combine(&GMLVar::add, other); }
    FunctionGMLVar& subtract_assign_int(int32_t n) override { return combine(&GMLVar::subtract_int, n); }
    FunctionGMLVar& subtract_assign_real(double x) override { return combine(&GMLVar::subtract_real, x); }
    FunctionGMLVar& subtract_assign(IGMLVar& other) override { return combine(&GMLVar::subtract, other); }
    FunctionGMLVar& multiply_assign_int(int32_t n) override { return combine(&GMLVar::multiply_int, n); }
    FunctionGMLVar& multiply_assign_real(double x) override { return combine(&GMLVar::multiply_real, x); }
    FunctionGMLVar& multiply_assign(IGMLVar& other) override { return combine(&GMLVar::multiply, other); }
    FunctionGMLVar& divide_assign_int(int32_t n) override { return combine(&GMLVar::divide_int, n); }
    FunctionGMLVar& divide_assign_real(double x) override { return combine(&GMLVar::divide_real, x); }
    FunctionGMLVar& divide_assign(IGMLVar& other) override { return combine(&GMLVar::divide, other); }

private:
    FunctionGMLVar& set(GMLVar&& value)
    {
        // Every assignment and compound assignment of a value ends here, so mirrors, speed and
        // direction stay in step however the game code writes.
        m_instance->setBuiltin(m_number, value);
        return *this;
    }

    template <class Operand, class Argument>
    FunctionGMLVar& combine(GMLVar& (*op)(GMLVar&, IGMLVar&, Operand), Argument&& argument)
    {
        // Stands in as the left operand when the number has no store.
        GMLVar none;
        IGMLVar* value = target();
        // The result is built in a separate value so that the stored one changes only through its
        // setter. With x at 5, adding 3 reads 5, makes 8 here, and set() then stores 8, copies it
        // to the record and marks the collision body. On a read-only built-in the result is simply
        // dropped.
        GMLVar result;
        op(result, value ? *value : none, argument);
        return set(std::move(result));
    }

    GMLObjectInstance* m_instance;
    int32_t m_number;
};

// The value is constructed in place in a pool block, so a member that made it larger would write
// past the block's end.
static_assert(sizeof(FunctionGMLVar<GMLObjectInstance>) <= GMLPools::kValueBlockSize,
              "a built-in's forwarding value fits a value block");

// Fills the slots of the built-ins that must exist from the start, and leaves the others for first
// use. A slot that cannot be made does not stop the loop: the rest are still bound, and false
// tells the caller that the set is incomplete.
bool GMLObjectInstance::bindBuiltinSlots()
{
    bool complete = true;
    for (int32_t n = 0; n < builtin::count; ++n) {
        GMLVarHandle handle = GMLVarHandle::none();
        if (valueOf(n) >= 0) {
            // The forwarding value keeps a bare pointer to this instance, so the instance must
            // stay at its address for as long as the slot is used.
            if (void* block = GMLPools::allocValue())
                handle = GMLVarHandle::from_var(new (block) FunctionGMLVar<GMLObjectInstance>(this, n));
        } else if (n == builtin::alarm) {
            // The slot refers to the instance's own alarm list, the one its steps tick, rather
            // than to a plain value.
            handle = GMLVarHandle::from_alarms(m_alarms);
        } else if (n == builtin::id || n == builtin::self) {
            // id and self both answer with the instance itself.
            handle = GMLVarHandle::from_instance(this);
        } else if (n == builtin::image_blend) {
            const GMLColor white{1.0, 1.0, 1.0};
            handle = GMLVarHandle::from_type(GMLVarKind::Color);
            handle.assign_color(&white);
        } else if (n == builtin::image_speed) {
            // A new instance animates at speed 1 until the game code sets another.
            handle = GMLVarHandle::from_real(1.0);
        } else if (n == builtin::object_index) {
            handle = GMLVarHandle::from_object(m_object);
        } else if (n == builtin::path_index) {
            handle = GMLVarHandle::from_path(nullptr);
        } else {
            continue; // an ordinary variable, made on first use
        }
        VUDAD_ASSERT_MSG(!m_slots[n], "an instance is bound once");
        if (!makeSlot(n, std::move(handle)))
            complete = false;
    }
    return complete;
}

// Connects the record and brings it up to date with everything stored before it existed. The
// pointer is set first because mirror() does nothing without one; with a null record the loop
// therefore has no effect.
void GMLObjectInstance::attachRecord(InstanceRecord* record)
{
    m_record = record;
    for (const BuiltinValue& value : kBuiltinValues)
        mirror(value.number);
}

// Copies one stored value into its field of the record, so code that reads the record sees what
// game code wrote. The number must be one from the table, because the position is used as an index
// unchecked. Values without a mirror, such as image_number, are left alone.
void GMLObjectInstance::mirror(int32_t number)
{
    if (!m_record)
        return;
    const BuiltinValue& entry = kBuiltinValues[valueOf(number)];
    const GMLVarHandle& value = m_builtins[valueOf(number)];
    if (entry.realMirror)
        m_record->*entry.realMirror = value.to_real();
    else if (entry.intMirror)
        m_record->*entry.intMirror = value.to_int(); // a sprite's index, -1 for none
    else
        return;
    // Marked on every store, even when the value did not change.
    if (entry.dirty)
        m_record->MarkCollisionDirty();
}

// The common path for real values: store, then mirror. Writing to m_builtins directly would leave
// the record with the old value. It applies no rule of its own, so setBuiltin can store speed and
// direction through it without setting off their setters again.
void GMLObjectInstance::storeReal(int32_t number, double x)
{
    m_builtins[valueOf(number)].assign_real(x);
    mirror(number);
}

void GMLObjectInstance::storeInt(int32_t number, int32_t n)
{
    m_builtins[valueOf(number)].assign_int(n);
    mirror(number);
}

// The sprite assignment keeps the old value for a null handle, so no sprite is stored as a new
// sprite value that names none.
void GMLObjectInstance::storeSprite(int32_t number, ResourceHandle* sprite)
{
    GMLVarHandle& stored = m_builtins[valueOf(number)];
    if (sprite)
        stored.assign_sprite(sprite);
    else if (GMLVar* value = static_cast<GMLVar*>(stored.value()))
        *value = GMLVar(GMLVarKind::Sprite);
    mirror(number);
}

// Gives the store behind a built-in, or null for a number that has none. Asking for a bounding box
// edge has a side effect: the edge is computed and written into the store, which is also what a
// save holds. Use worldBox() to read the box without that.
GMLVarHandle* GMLObjectInstance::builtinHandle(int32_t number)
{
    int32_t store = valueOf(number);
    if (store < 0)
        return nullptr;
    switch (number) {
    case builtin::bbox_left:
    case builtin::bbox_right:
    case builtin::bbox_top:
    case builtin::bbox_bottom: {
        // Without a collision body the box is the position. Game code reads the box right after
        // moving or re-scaling, so the body is brought up to date first.
        ICollisionBodies* bodies = collisionBodies();
        if (!m_record || !m_record->collisionBody || !bodies) {
            bool horizontal = number == builtin::bbox_left || number == builtin::bbox_right;
            // The position is returned unrounded: with x at 12.5 and no body, both bbox_left and
            // bbox_right read 12.5. The edge's own store is not touched.
            return &m_builtins[valueOf(horizontal ? builtin::x : builtin::y)];
        }
        int32_t box[4]; // left, top, right, bottom
        bodies->WorldBox(*m_record->collisionBody, box);
        // Matches the order WorldBox fills in, so bbox_right takes box[2].
        const int32_t edge = number == builtin::bbox_left    ? 0
                             : number == builtin::bbox_top   ? 1
                             : number == builtin::bbox_right ? 2
                                                             : 3;
        // Stored as an integer, although builtinKind reports a real. No mirror() call is needed,
        // as the edges have no field in the record.
        m_builtins[store].assign_int(box[edge]);
        break;
    }
    // The remaining values, read-only sizes included, are current in their stores and need no
    // work.
    default:
        break;
    }
    return &m_builtins[store];
}

// Reads all four edges at once and leaves the bbox stores as they are, so looking at an instance
// does not alter what it would save. False means there was no body to ask, and the box is then a
// single point.
bool GMLObjectInstance::worldBox(int32_t box[4])
{
    ICollisionBodies* bodies = collisionBodies();
    if (!m_record || !m_record->collisionBody || !bodies) {
        // The cast drops the fraction toward zero: 12.7 gives 12, and -0.5 gives 0.
        box[0] = box[2] = int32_t(m_builtins[valueOf(builtin::x)].to_real());
        box[1] = box[3] = int32_t(m_builtins[valueOf(builtin::y)].to_real());
        return false;
    }
    bodies->WorldBox(*m_record->collisionBody, box);
    return true;
}

// A kind fixed in the table wins over the stored value's own, so the bounding box edges are reals
// to game code with or without a collision body. For the others the answer follows whatever was
// last stored.
GMLVarKind GMLObjectInstance::builtinKind(int32_t number)
{
    int32_t store = valueOf(number);
    if (store < 0)
        return GMLVarKind::None;
    GMLVarKind fixed = kBuiltinValues[store].kind;
    return fixed != GMLVarKind::None ? fixed : m_builtins[store].type();
}

// The single entry for writes by game code; the table picks the conversion or setter. Numbers
// without a store are ignored.
void GMLObjectInstance::setBuiltin(int32_t number, IGMLVar& value)
{
    int32_t store = valueOf(number);
    if (store < 0)
        return;
    switch (kBuiltinValues[store].write) {
    case Write::ReadOnly:
        break;
    case Write::Int:
        storeInt(number, value.to_int());
        break;
    case Write::Real:
        storeReal(number, value.to_real());
        break;
    case Write::Direction:
        setDirection(value.to_real());
        break;
    case Write::Speed:
        setSpeed(value.to_real());
        break;
    case Write::Hspeed:
    case Write::Vspeed: {
        // The written component with the other one as it stands; at zero speed the direction
        // stays what it was.
        double written = value.to_real();
        bool horizontal = number == builtin::hspeed;
        // Writing hspeed 3 while vspeed is 4 gives h = 3, v = 4 and a speed of 5.
        double h = horizontal ? written : m_builtins[valueOf(builtin::hspeed)].to_real();
        double v = horizontal ? m_builtins[valueOf(builtin::vspeed)].to_real() : written;
        double s = point_distance(0, 0, h, v);
        // Only the written component is stored; the other already holds its value.
        storeReal(number, written);
        storeReal(builtin::speed, s);
        // A zero vector has no direction, so an instance that stops keeps facing the way it last
        // moved.
        if (s > 0)
            storeReal(builtin::direction, point_direction(0, 0, h, v));
        break;
    }
    case Write::ImageIndex: {
        double x = value.to_real();
        ResourceHandle* sprite = m_builtins[valueOf(builtin::sprite_index)].as_sprite();
        // A handle with a negative index names no sprite and counts the same as having none.
        const bool named = sprite && sprite->index >= 0;
        // The sprite is made now, so the frame's draw finds it loaded.
        if (named && spriteManager())
            spriteManager()->GetSprite(sprite->index, false);
        // Without a sprite, writing 3 stores 0, and setting a sprite afterwards does not bring the
        // 3 back. The sprite therefore has to be assigned before the image index.
        storeReal(number, named ? x : 0.0);
        break;
    }
    case Write::Sprite:
        storeSprite(number, value.as_sprite());
        // The size values follow the drawn sprite; a change of mask_index leaves them alone.
        if (number == builtin::sprite_index)
            refreshSpriteSize();
        break;
    }
}

// The bytes serializeBuiltin writes for this number: 8 for x, 4 for depth, and 0 for a number it
// writes nothing for. The two must agree, so a change to the saved forms has to be made in both.
int32_t GMLObjectInstance::savedBuiltinWidth(int32_t number)
{
    const int32_t store = valueOf(number);
    if (store < 0)
        return 0;
    return kBuiltinValues[store].saved == Saved::Real ? 8 : 4;
}

// Reads the stores directly rather than through builtinHandle, so the bounding box edges are saved
// as they were last asked for and saving does not recompute them. image_index is held as a real
// but saved as an integer, so a fraction is not kept.
void GMLObjectInstance::serializeBuiltin(int32_t number, ByteStreamWriter& out)
{
    int32_t store = valueOf(number);
    if (store < 0)
        return;
    const GMLVarHandle& value = m_builtins[store];
    if (kBuiltinValues[store].saved == Saved::Real)
        put(out, value.to_real());
    else
        put(out, value.to_int());
}

// Loads straight into the store, past setBuiltin. Read-only values are restored too, and loading
// hspeed does not recompute speed or direction, which have saved values of their own. Nothing is
// mirrored here: attachRecord, or the next store of the value, carries it to the record.
PResult GMLObjectInstance::deserializeBuiltin(int32_t number, ByteStreamReader& in)
{
    int32_t store = valueOf(number);
    if (store < 0)
        return Vudad::Result::Ok;
    GMLVarHandle& value = m_builtins[store];
    if (kBuiltinValues[store].saved == Saved::Real) {
        // Read into a local first, so a record cut short leaves the stored value as it was.
        double x;
        if (!get(in, x))
            return Vudad::Result::InsufficientData;
        value.assign_real(x);
        return Vudad::Result::Ok;
    }
    int32_t n;
    if (!get(in, n))
        return Vudad::Result::InsufficientData;
    // Sprite rows are saved as an index, which has to be turned back into a handle before it can
    // be stored.
    if (kBuiltinValues[store].write != Write::Sprite) {
        value.assign_int(n);
        return Vudad::Result::Ok;
    }
    // A sprite outside the table gets a handle of its own, which the value's reference keeps.
    ResourceHandle* sprite = GetSpriteHandle(n);
    ResourceHandle* own = sprite ? nullptr : NewSpriteHandle(n);
    value.assign_sprite(sprite ? sprite : own);
    // Drops this function's own reference once the value holds one. A handle found in the table
    // was not made here and is not released.
    if (own)
        own->release();
    // Brings the size values in line with the sprite just loaded, as a write by game code would.
    if (number == builtin::sprite_index)
        refreshSpriteSize();
    return Vudad::Result::Ok;
}

} // namespace gml
