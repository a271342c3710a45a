/*
 * Builds, changes, saves and loads a GML instance. Construction gives the built-in handles their
 * kinds, bind ties the instance to an object and fills in first values, and instanceVar makes the
 * remaining slots on demand. Slots and values come from fixed pools, so running dry is an expected
 * outcome: bind reports it, while instanceVar hands out a shared scratch handle. A bit set per
 * pooled instance records which slots exist, and serialize walks those bits; it must therefore
 * change together with m_slots. Loading runs through readRecord, which either fills an instance or
 * only checks the bytes.
 */
#include "gml/instance.h"

#include <array>
#include <bit>
#include <cmath>
#include <new>

#include "assets/asset_records.h"
#include "assets/byte_stream.h"
#include "assets/gmk_data_manager.h"
#include "engine/core/log.h"
#include "engine/platform/assertion.h"
#include "gml/alarms.h"
#include "gml/asset_tables.h"
#include "gml/instance_record.h"
#include "gml/maths.h"
#include "gml/object.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"

namespace gml {

namespace {

// Ends a save record in the place of a variable number. It lies far above 1127, so it cannot be
// mistaken for one.
constexpr uint32_t kEndOfEntries = 0xDEADBEEF;

// The 29 built-in values, in their order, with the kind each is made with.
constexpr GMLVarKind kBuiltinValueKinds[GMLObjectInstance::kBuiltinValueCount] = {
    GMLVarKind::Real, GMLVarKind::Real, GMLVarKind::Real, GMLVarKind::Real, GMLVarKind::Int,
    GMLVarKind::Int,  GMLVarKind::Real, GMLVarKind::Real, GMLVarKind::None, GMLVarKind::None,
    GMLVarKind::None, GMLVarKind::Int,  GMLVarKind::Real, GMLVarKind::Real, GMLVarKind::Real,
    GMLVarKind::Int,  GMLVarKind::Real, GMLVarKind::Sprite, GMLVarKind::Sprite, GMLVarKind::Real,
    GMLVarKind::None, GMLVarKind::None, GMLVarKind::Int,  GMLVarKind::Real, GMLVarKind::Real,
    GMLVarKind::Real, GMLVarKind::Real, GMLVarKind::Int,  GMLVarKind::Int};

// Stands in for a slot that cannot be made. It holds nothing, so it reads none and drops
// writes; a value moved into it is dropped at the next hand-out. Never destroyed: it may
// outlive the pools.
GMLVarHandle* scratchSlot(int32_t n)
{
    // One handle serves every failed slot of every instance, so a caller must not keep the pointer
    // as if it were a variable of its own.
    static GMLVarHandle* scratch = new GMLVarHandle(GMLVarHandle::none());
    static bool logged = false;
    if (!logged) {
        logged = true;
        Vudad::printMessage(Vudad::MessageInfo,
                            "GML instance variable %d: no slot left, it reads none and its writes are lost\n", n);
    }
    scratch->release();
    return scratch;
}

// Which variable slots of each pooled instance hold a handle, a bit a slot, by the instance's
// block in the pool. Every frame of a recorded or replayed run writes each instance's variables for
// its state hash, and walking all 1,128 slots of an instance, nearly all empty, was most of that
// time. Instances made outside the pool (the room code's stand-ins, tests) walk every slot.
constexpr int32_t kSlotWords = (GMLObjectInstance::kVariableCount + 63) / 64;
using SlotBits = std::array<uint64_t, kSlotWords>;
std::array<SlotBits, GMLPools::kBlockCounts[GMLPools::Instances]> g_madeSlots{};

SlotBits* madeSlotsOf(const GMLObjectInstance* instance)
{
    const FixedBlockPool* pool = GMLPools::pool(GMLPools::Instances);
    // A negative number means the instance is not in a pool block; the callers then get null and
    // do without the bits.
    const int64_t number = pool ? pool->numberOf(instance) : -1;
    return number >= 0 && number < int64_t(g_madeSlots.size()) ? &g_madeSlots[size_t(number)] : nullptr;
}

} // namespace

GMLObjectInstance::GMLObjectInstance() : m_self(this)
{
    for (int32_t store = 0; store < kBuiltinValueCount; ++store)
        m_builtins[store] = GMLVarHandle::from_type(kBuiltinValueKinds[store]);
    // Pool blocks are reused, so bits are cleared on construction as well as destruction; a stale
    // bit would claim a slot the new instance does not have.
    if (SlotBits* made = madeSlotsOf(this))
        made->fill(0);
}

GMLObjectInstance::GMLObjectInstance(GMLObject* object, int32_t id) : GMLObjectInstance()
{
    bind(object->index(), id);
}

GMLObjectInstance::~GMLObjectInstance()
{
    delete m_alarms;
    m_alarms = nullptr;
    // The slots go in the destructor body, before the member handles in m_builtins are destroyed,
    // so forwarding values never outlive the store they read.
    for (GMLVarHandle*& slot : m_slots) {
        if (slot) {
            // The handle was made by placement new in a pool block, so it is destroyed by hand and
            // the block returned separately.
            slot->~GMLVarHandle();
            GMLPools::freeVariableSlot(slot);
            slot = nullptr;
        }
    }
    if (SlotBits* made = madeSlotsOf(this))
        made->fill(0);
    m_record = nullptr;
}

bool GMLObjectInstance::bind(int32_t objectIndex, int32_t id)
{
    m_alive = true;
    m_id = id;
    m_object = getOrCreateGMLObject(objectIndex);
    const ObjectRecord record = objectRecordOrBlank(objectIndex);
    // Allocated on each bind and deleted only by the destructor, so bind is meant to run once per
    // instance.
    m_alarms = new InstanceAlarms(id);
    bool complete = bindBuiltinSlots();

    storeInt(builtin::persistent, record.persistent);
    storeInt(builtin::solid, record.solid);
    storeReal(builtin::image_angle, 0.0);
    storeInt(builtin::depth, record.depth);
    storeReal(builtin::image_xscale, 1.0);
    storeReal(builtin::image_yscale, 1.0);
    storeInt(builtin::visible, record.visible);
    storeReal(builtin::image_alpha, 1.0);
    for (int32_t number : {builtin::xprevious, builtin::yprevious, builtin::friction, builtin::gravity})
        storeReal(number, 0.0);
    storeReal(builtin::gravity_direction, 270.0);
    // Stays 0 for an object without a sprite; otherwise refreshSpriteSize below replaces it with
    // the frame count, which is why sprite_index is stored before that call.
    storeInt(builtin::image_number, 0);
    // Taken as unsigned, so -1 (no sprite) is out of range too.
    if (uint32_t(record.sprite) < uint32_t(SpriteTable::kSize)) {
        storeSprite(builtin::sprite_index, GetSpriteHandle(record.sprite));
        refreshSpriteSize();
    }
    if (uint32_t(record.mask) < uint32_t(SpriteTable::kSize))
        storeSprite(builtin::mask_index, GetSpriteHandle(record.mask));
    return complete;
}

GMLVarHandle* GMLObjectInstance::makeSlot(int32_t n, GMLVarHandle&& handle)
{
    // An empty handle gets no slot block: it would be a slot that can hold nothing. On a null
    // return the handle has not been moved from, and its owner still releases it.
    void* block = handle.holds_value() ? GMLPools::allocVariableSlot() : nullptr;
    if (!block)
        return nullptr;
    m_slots[n] = new (block) GMLVarHandle(std::move(handle));
    // Slot 70, for example, is bit 6 of word 1. The bit is set only once the slot exists, since
    // serialize trusts it.
    if (SlotBits* made = madeSlotsOf(this))
        (*made)[size_t(n / 64)] |= uint64_t(1) << (n % 64);
    return m_slots[n];
}

GMLVarHandle* GMLObjectInstance::instanceVar(int32_t n)
{
    VUDAD_ASSERT_MSG(n >= 0 && n < kVariableCount, "instance variable numbers run 0..1127");
    if (GMLVarHandle* slot = m_slots[n])
        return slot;
    if (GMLVarHandle* made = makeSlot(n, GMLVarHandle::from_type(GMLVarKind::None)))
        return made;
    return scratchSlot(n);
}

void GMLObjectInstance::setId(int32_t id)
{
    m_id = id;
    if (m_alarms)
        m_alarms->setOwnerId(id);
}

int32_t GMLObjectInstance::objectIndex() const
{
    return m_object ? m_object->index() : -1;
}

void GMLObjectInstance::setHspeedVspeed(double h, double v)
{
    // Speed and direction are derived from the components: h 3 and v 4 give speed 5. All four go
    // through storeMotion, so the two descriptions of the motion stay in step.
    storeMotion(h, v, point_distance(0, 0, h, v), point_direction(0, 0, h, v));
}

void GMLObjectInstance::storeMotion(double h, double v, double speed, double direction)
{
    storeReal(builtin::hspeed, h);
    storeReal(builtin::vspeed, v);
    storeReal(builtin::speed, speed);
    storeReal(builtin::direction, direction);
}

void GMLObjectInstance::setSpeed(double s)
{
    // The direction is read from the store and written back unchanged, so a speed of 0 keeps the
    // heading and a later speed continues along it.
    double d = builtinHandle(builtin::direction)->to_real();
    storeMotion(lengthdir_x(s, d), lengthdir_y(s, d), s, d);
}

void GMLObjectInstance::setDirection(double a)
{
    // fmod keeps the sign of its argument, hence the correction below: 725 becomes 5, and -90
    // stays -90 and then becomes 270.
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    double s = builtinHandle(builtin::speed)->to_real();
    storeMotion(lengthdir_x(s, a), lengthdir_y(s, a), s, a);
}

void GMLObjectInstance::setXprevious(double x)
{
    storeReal(builtin::xprevious, x);
}

void GMLObjectInstance::setYprevious(double y)
{
    storeReal(builtin::yprevious, y);
}

void GMLObjectInstance::setFriction(double f)
{
    storeReal(builtin::friction, f);
}

void GMLObjectInstance::refreshSpriteSize()
{
    const GMKDataManager* tables = assetTables();
    // Without loaded tables, or without a sprite of that index, the pointer is null and the three
    // values below become 0.
    const SpriteRecord* sprite = tables ? tables->GetSprite(builtinHandle(builtin::sprite_index)->to_int()) : nullptr;
    storeInt(builtin::image_number, sprite ? sprite->frameCount : 0);
    storeInt(builtin::sprite_width, sprite ? sprite->width : 0);
    storeInt(builtin::sprite_height, sprite ? sprite->height : 0);
}

void GMLObjectInstance::serialize(ByteStreamWriter& out)
{
    int32_t head[2] = {m_id, objectIndex()};
    out.Write(head, sizeof head);
    const auto write = [&](int32_t n) {
        IGMLVar* value = m_slots[n] ? m_slots[n]->value() : nullptr;
        if (!value || value->type() == GMLVarKind::None)
            return;
        if (value->type() == GMLVarKind::Instance && value->as_instance() == this)
            return;
        // The number goes ahead of the value because built-ins save raw bytes with no kind; the
        // reader works out from the number how many bytes follow.
        out.Write(&n, 4);
        value->serialize(out);
    };
    // The made slots in ascending order, as the walk over every slot meets them.
    if (const SlotBits* made = madeSlotsOf(this)) {
        // Each step takes the lowest set bit and then clears it: bits 1 and 3 of word 1 write
        // slots 65 and 67. The order matters because both walks must produce the same bytes for
        // the same instance.
        for (int32_t word = 0; word < kSlotWords; ++word)
            for (uint64_t bits = (*made)[size_t(word)]; bits; bits &= bits - 1)
                write(word * 64 + std::countr_zero(bits));
    } else {
        for (int32_t n = 0; n < kVariableCount; ++n)
            write(n);
    }
    out.Write(&kEndOfEntries, 4);
}

void GMLObjectInstance::serializeReference(ByteStreamWriter& out) const
{
    const int32_t head[2] = {m_id, objectIndex()};
    out.Write(head, sizeof head);
    out.Write(&kEndOfEntries, 4);
}

PResult GMLObjectInstance::deserialize(ByteStreamReader& in)
{
    // A checking reader passes no instance, so the bytes are validated without binding or changing
    // this one.
    return readRecord(in, 0, in.IsCheckOnly() ? nullptr : this, nullptr);
}

PResult GMLObjectInstance::readRecord(ByteStreamReader& in, int depth, GMLObjectInstance* into, int32_t* id)
{
    VUDAD_ASSERT(into || in.IsCheckOnly());
    int32_t head[2];
    if (!in.Read(head, sizeof head))
        return Vudad::Result::InsufficientData;
    // Handed out before the object is checked, so the caller may have an id even when the record
    // is then refused.
    if (id)
        *id = head[0];
    // Checked before bind, which would otherwise create an object for whatever index the data
    // holds.
    if (!objectExists(head[1]))
        return in.Refuse("an object is outside 0..699 or has no record");
    if (into && !into->bind(head[1], head[0]))
        return Vudad::Result::OutOfMemory;
    for (;;) {
        uint32_t number;
        if (!in.Read(&number, 4))
            return Vudad::Result::InsufficientData;
        // The end marker must be tested before the range check, which would refuse it as a number
        // over 1127.
        if (number == kEndOfEntries)
            return Vudad::Result::Ok;
        if (number >= uint32_t(kVariableCount))
            return in.Refuse("a variable number is over 1127");
        PResult result = Vudad::Result::Ok;
        if (!into) {
            // Counts one variable slot per entry, so the checking pass adds up slot demand without
            // taking a block.
            in.Tally(GMLPools::VariableSlots) += 1;
            // A width of 8 or 4 marks a built-in whose bytes carry no kind and can only be
            // skipped; 0 means a full value, which the scratch variable parses to check it.
            const int32_t width = savedBuiltinWidth(int32_t(number));
            GMLVar scratch;
            result = width ? (in.Skip(width) ? Vudad::Result::Ok : Vudad::Result::InsufficientData)
                           : scratch.deserializeAt(in, depth + 1, nullptr);
        } else {
            GMLVarHandle* slot = into->instanceVar(int32_t(number));
            IGMLVar* value = slot->value();
            // Null here means the pool ran dry and instanceVar returned the scratch handle, so the
            // load stops instead of losing the variable.
            if (!value)
                return Vudad::Result::OutOfMemory;
            // Built-in slots read their raw bytes; plain values read at the nesting depth of this record.
            GMLVar* plain = dynamic_cast<GMLVar*>(value);
            result = plain ? plain->deserializeAt(in, depth + 1, slot) : value->deserialize(in);
        }
        if (result)
            return result;
    }
}

} // namespace gml
