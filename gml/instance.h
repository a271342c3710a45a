#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "gml/value.h"

struct InstanceRecord;

// One live GML instance: the self of every event and script.

namespace gml {

// The numbers of the built-in instance variables; every other number up to 1127 is an
// ordinary variable of the game code.
namespace builtin {
enum : int32_t
{
    alarm = 0,
    bbox_bottom = 1,
    bbox_left = 2,
    bbox_right = 3,
    bbox_top = 4,
    depth = 5,
    direction = 6,
    friction = 7,
    gravity = 8,
    gravity_direction = 9,
    hspeed = 10,
    id = 11,
    image_alpha = 12,
    image_angle = 13,
    image_blend = 14,
    image_index = 15,
    image_number = 16,
    image_speed = 18,
    image_xscale = 19,
    image_yscale = 20,
    mask_index = 21,
    object_index = 22,
    path_index = 24,
    path_position = 26, // plain: the share of the path gone, 0..1
    path_speed = 29,    // plain
    persistent = 30,
    self = 31,
    solid = 32,
    speed = 33,
    sprite_height = 34,
    sprite_index = 35,
    sprite_width = 36,
    visible = 44,
    vspeed = 45,
    x = 46,
    xprevious = 47,
    y = 49,
    yprevious = 50,
    count = 51
};
} // namespace builtin

// An instance lives in a block of the instance pool. Its 1128 variable slots are made on first
// use from the slot pool; the built-ins with behaviour keep their values in 29 handles of the
// instance and are reached through forwarding values in their slots. Main thread only.
class GMLObjectInstance
{
public:
    static constexpr int32_t kVariableCount = 1128;
    static constexpr int32_t kBuiltinValueCount = 29;

    // Not alive, id -1, no record, object or alarm list, every slot empty: a placeholder, or
    // an instance about to be loaded.
    GMLObjectInstance();
    // The default construction, then bind.
    GMLObjectInstance(GMLObject* object, int32_t id);
    // Deletes the alarm list, releases every slot and built-in value. The alive flag, id and
    // object stay; the caller returns the block.
    ~GMLObjectInstance();
    GMLObjectInstance(const GMLObjectInstance&) = delete;
    GMLObjectInstance& operator=(const GMLObjectInstance&) = delete;

    // Makes the instance one of the object's (got or created) with its alarm list, its
    // built-in slots and their first values from the object's record. False when a slot could
    // not be made (the slot pool ran dry); the instance is then incomplete.
    bool bind(int32_t objectIndex, int32_t id);

    // Slot n (0..1127, from generated code), made holding none on first use. Never null: when
    // no slot can be made, a scratch handle that holds nothing stands in (logged once).
    GMLVarHandle* instanceVar(int32_t n);
    // Slot n if it was ever made, else null: a read that makes nothing, for an observer that must
    // leave the instance (and the state a save or a replay hash holds) as it found it.
    const GMLVarHandle* madeInstanceVar(int32_t n) const
    {
        return n >= 0 && n < kVariableCount ? m_slots[n] : nullptr;
    }

    bool alive() const { return m_alive; }
    void markAlive() { m_alive = true; }
    int32_t id() const { return m_id; }
    // The id, and the alarm list's owner id with it.
    void setId(int32_t id);
    GMLObject* object() const { return m_object; }
    int32_t objectIndex() const;
    InstanceRecord* record() const { return m_record; }
    InstanceAlarms* alarms() const { return m_alarms; }
    // The instance's own instance value, through which object-level variables reach it.
    GMLVar* selfValue() { return &m_self; }

    // Holds the record (or none) and copies every mirrored built-in into it.
    void attachRecord(InstanceRecord* record);

    // The motion setters; each mirrors what it writes. Angles in degrees.
    void setHspeedVspeed(double h, double v);
    void setSpeed(double s);
    void setDirection(double a);
    void setXprevious(double x);
    void setYprevious(double y);
    void setFriction(double f);
    // image_number, sprite_width and sprite_height from the sprite of sprite_index (all 0
    // without a sprite in the tables).
    void refreshSpriteSize();

    // The built-in store. builtinHandle: the value handle of a built-in with behaviour (bbox
    // values refreshed first), null for other numbers. builtinKind: the kind a read sees.
    // setBuiltin: converts and stores as the built-in's write rule says; read-only, plain and
    // unknown numbers ignore it.
    GMLVarHandle* builtinHandle(int32_t number);
    // The collision box (left, top, right, bottom) as the bbox values read it, without storing
    // them: a save holds the bbox values last read. False without a body (the box is then the
    // position, as those values give it).
    bool worldBox(int32_t box[4]);
    GMLVarKind builtinKind(int32_t number);
    void setBuiltin(int32_t number, IGMLVar& value);
    // The saved form of a built-in: 8 bytes of a double or 4 of an integer, no kind.
    void serializeBuiltin(int32_t number, ByteStreamWriter& out);
    // Reads it back into the stored value, with no mirror and nothing recomputed.
    PResult deserializeBuiltin(int32_t number, ByteStreamReader& in);

    // The save record: id, object index, (number, value) for every slot that holds a value
    // other than none and other than this instance, 0xDEADBEEF.
    void serialize(ByteStreamWriter& out);
    // The record of a value that designates the instance: id, object index and 0xDEADBEEF
    // alone. Reading one names the instance by its id; the instance itself is saved with its
    // room, so instances that hold each other in chains of any length write records one level
    // deep.
    void serializeReference(ByteStreamWriter& out) const;
    // Reads a save record into a default-constructed instance and binds it. A variable number
    // outside 0..1127, an object outside 0..699 or without record, or a damaged value fail;
    // the caller tears the instance down. A checking reader leaves the instance as it is.
    PResult deserialize(ByteStreamReader& in);
    // The layout of a save record at nesting depth, read into the instance, or only checked
    // when there is none (the reader must then be checking). id, when given, receives the
    // record's id.
    static PResult readRecord(ByteStreamReader& in, int depth, GMLObjectInstance* into, int32_t* id);
    // The bytes a built-in's saved form takes without a kind: 8, 4, or 0 for a variable saved as
    // a value.
    static int32_t savedBuiltinWidth(int32_t number);

private:
    // Fills the slots of the built-ins; false when one could not be made.
    bool bindBuiltinSlots();
    GMLVarHandle* makeSlot(int32_t n, GMLVarHandle&& handle);
    // Each stores a built-in's value and copies it into the record's field when there is one.
    void storeReal(int32_t number, double x);
    void storeInt(int32_t number, int32_t n);
    void storeSprite(int32_t number, ResourceHandle* sprite); // null: no sprite
    void storeMotion(double h, double v, double speed, double direction);
    void mirror(int32_t number);

    bool m_alive = false;
    int32_t m_id = -1;
    InstanceRecord* m_record = nullptr;
    GMLObject* m_object = nullptr;
    GMLVarHandle* m_slots[kVariableCount] = {};
    GMLVar m_self;
    InstanceAlarms* m_alarms = nullptr;
    GMLVarHandle m_builtins[kBuiltinValueCount];
};

// Instance values read from save data hold the id of their instance, and the instances of a save
// come back after its globals and room values. While a scope is open each such value read
// through a handle is listed; Resolve makes each listed value that still holds its id designate
// the live instance of that id (one with none keeps the id). One scope at a time.
class InstanceReferenceScope
{
public:
    InstanceReferenceScope();
    ~InstanceReferenceScope();
    InstanceReferenceScope(const InstanceReferenceScope&) = delete;
    InstanceReferenceScope& operator=(const InstanceReferenceScope&) = delete;

    void Resolve();

private:
    friend class GMLVar;
    // Keeps a share of the value, so a value dropped by its holder meanwhile stays valid.
    void list(const GMLVarHandle& value, int32_t id);

    std::vector<std::pair<GMLVarHandle, int32_t>> m_entries;
};

// The forwarding value of a built-in variable with behaviour: every read and write goes to the
// instance's built-in store; special kinds and indexing are not served.
template <class Owner> class FunctionGMLVar;

} // namespace gml
