/*
 * Carries the engine side of a live instance: it makes instances for room entries, holds their
 * sprite references, saves and loads them, and runs their events. The value setters do not touch
 * the record's fields themselves. They go through the instance's built-ins, which write the fields
 * back, so scripts and engine see one value. Event runners ask the lookups in gameExports() for a
 * function and call it with the instance. The managers come from shellServices() at each call and
 * may be null, which leaves the sprite or the id unresolved.
 */
#include "gml/instance_record.h"

#include <new>

#include "assets/asset_records.h"
#include "assets/byte_stream.h"
#include "engine/core/log.h"
#include "gml/alarms.h"
#include "gml/collision_bodies.h"
#include "gml/events.h"
#include "gml/instance.h"
#include "gml/maths.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/services.h"

namespace gml {

namespace {

// Valid sprite indices are 0..843. The tests against it compare as unsigned, so -1 turns into
// 4294967295 and fails the same single test as 844.
constexpr int32_t kSpriteCount = 844;

void setReal(GMLObjectInstance& self, int32_t number, double x)
{
    GMLVar value(x);
    self.setBuiltin(number, value);
}

} // namespace

IObjectManager* objectManager()
{
    return shellServices().objects;
}

ISpriteManager* spriteManager()
{
    return shellServices().sprites;
}

EventFunction objectEvent(int objectIndex, unsigned type, int sub)
{
    // With no lookup set, every event counts as absent, so callers need only test the returned
    // function.
    const ObjectEventLookup lookup = gameExports().objectEvent;
    return lookup ? lookup(objectIndex, type, sub) : nullptr;
}

EventFunction roomCreationCode(int room)
{
    const RoomCodeLookup lookup = gameExports().roomCode;
    return lookup ? lookup(room) : nullptr;
}

EventFunction instanceCreationCode(int room, int instanceId)
{
    const InstanceCodeLookup lookup = gameExports().instanceCode;
    return lookup ? lookup(room, instanceId) : nullptr;
}

InstanceRecord* findInstanceRecord(int32_t id)
{
    // A negative id is answered here without asking the manager; -1 is the id of a record that has
    // not been filled.
    return objectManager() && id >= 0 ? objectManager()->FindInstance(id) : nullptr;
}

GMLObjectInstance* findLiveInstance(int32_t id)
{
    InstanceRecord* record = findInstanceRecord(id);
    return record ? record->instance : nullptr;
}

} // namespace gml

InstanceRecord* createPlacedInstance(int32_t objectIndex, const RoomPlacedInstance& entry,
                                     shell::RoomInstance* room)
{
    // createInstance registers the instance with the object manager and lists it with its object,
    // so the record exists once it succeeds. It passes a null room there, which is why the room is
    // set again below.
    gml::GMLObject* object = gml::getOrCreateGMLObject(objectIndex);
    gml::GMLObjectInstance* instance = object ? object->createInstance(entry.id) : nullptr;
    InstanceRecord* record = instance ? instance->record() : nullptr;
    if (!record)
        return nullptr;
    record->SetPosition(double(entry.x), double(entry.y));
    // The blank record stands in when the object has none, so the depth can be read without a null
    // test.
    record->SetDepth(gml::objectRecordOrBlank(objectIndex).depth);
    record->SetRoom(room);
    return record;
}

void InstanceRecord::Fill(const ObjectRecord& object, shell::RoomInstance* inRoom, gml::GMLObjectInstance* of)
{
    objectIndex = object.index;
    parentIndex = object.parent;
    room = inRoom;
    // The reference taken here is given back by ReleaseSprite or SyncSprite. A sprite already held
    // would be overwritten without a release, so the record must not hold one when it is filled.
    if (uint32_t(object.sprite) < uint32_t(gml::kSpriteCount) && gml::spriteManager())
        sprite = gml::spriteManager()->GetSprite(object.sprite, true);
    if (!of)
        return;
    // The id is copied from the instance, so the instance needs its final id before this call.
    id = of->id();
    instance = of;
    gml::GMLVar persistentWord(object.persistent);
    gml::GMLVar visibleWord(object.visible);
    of->setBuiltin(gml::builtin::persistent, persistentWord);
    of->setBuiltin(gml::builtin::visible, visibleWord);
}

void InstanceRecord::ReleaseSprite()
{
    // The index comes from the held sprite and not from spriteIndex, which a script may already
    // have changed to a sprite this record never took.
    if (sprite && gml::spriteManager())
        gml::spriteManager()->ReleaseSprite(gml::spriteManager()->SpriteIndexOf(sprite));
    sprite = nullptr;
    instance = nullptr;
}

void InstanceRecord::SyncSprite()
{
    gml::ISpriteManager* sprites = gml::spriteManager();
    if (!sprites)
        return;
    // No sprite counts as -1, so a record without one and with spriteIndex -1 returns at once.
    // With sprite 12 held and spriteIndex 30, 12 is released and 30 taken. An index of 900 drops
    // the old sprite and leaves null.
    const int32_t held = sprite ? sprites->SpriteIndexOf(sprite) : -1;
    if (held == spriteIndex)
        return;
    if (sprite)
        sprites->ReleaseSprite(held);
    sprite = uint32_t(spriteIndex) < uint32_t(gml::kSpriteCount) ? sprites->GetSprite(spriteIndex, true) : nullptr;
}

void InstanceRecord::MarkCollisionDirty()
{
    if (collisionBody) {
        if (gml::ICollisionBodies* bodies = gml::collisionBodies())
            bodies->MarkDirty(*collisionBody);
    }
}

void InstanceRecord::SetX(double value)
{
    if (!instance)
        return;
    gml::setReal(*instance, gml::builtin::x, value); // mirrors x and marks the body dirty
}

void InstanceRecord::SetY(double value)
{
    if (instance)
        gml::setReal(*instance, gml::builtin::y, value);
}

void InstanceRecord::SetPosition(double toX, double toY)
{
    SetX(toX);
    SetY(toY);
}

void InstanceRecord::SetXprevious(double value)
{
    if (instance)
        instance->setXprevious(value);
}

void InstanceRecord::SetYprevious(double value)
{
    if (instance)
        instance->setYprevious(value);
}

void InstanceRecord::SetDepth(int32_t value)
{
    if (!instance)
        return;
    gml::GMLVar depthValue(value);
    instance->setBuiltin(gml::builtin::depth, depthValue);
}

void InstanceRecord::SetDirection(double value)
{
    if (instance)
        instance->setDirection(value);
}

void InstanceRecord::SetSpeed(double value)
{
    if (instance)
        instance->setSpeed(value);
}

void InstanceRecord::SetHspeedVspeed(double h, double v)
{
    if (instance)
        instance->setHspeedVspeed(h, v);
}

void InstanceRecord::Serialize(ByteStreamWriter& out) const
{
    // Sixteen leading bytes, in the order Deserialize reads them: reserved2 comes before
    // reserved1. Without an instance nothing follows them.
    out.Write(&objectIndex, 4);
    out.Write(&id, 4);
    out.Write(&reserved2, 4);
    out.Write(&reserved1, 4);
    if (instance)
        instance->serialize(out);
}

Vudad::PResult InstanceRecord::Deserialize(ByteStreamReader& in)
{
    if (!in.Read(&objectIndex, 4) || !in.Read(&id, 4) || !in.Read(&reserved2, 4) || !in.Read(&reserved1, 4))
        return Vudad::Result::InsufficientData;
    const ObjectRecord* object = gml::objectRecord(objectIndex);
    if (!object)
        return in.Refuse("an object is outside 0..699 or has no record");
    // The parent is not in the save form; it is taken from the object's current record.
    parentIndex = object->parent;
    if (in.IsCheckOnly()) {
        // Loaded, the record takes a record and an instance block, and its built-ins a slot and
        // a handle each; the saved variables count their own.
        in.Tally(gml::GMLPools::Records) += 1;
        in.Tally(gml::GMLPools::Instances) += 1;
        in.Tally(gml::GMLPools::VariableSlots) += gml::builtin::count;
        in.Tally(gml::GMLPools::Values) += gml::builtin::count;
        in.Tally(gml::GMLPools::RefCounts) += gml::builtin::count;
        // Loading may also have to make the object and its ancestors, whose variables need value
        // blocks of their own.
        gml::tallyObjectDemand(in, objectIndex);
        return gml::GMLObjectInstance::readRecord(in, 0, nullptr, nullptr);
    }
    void* block = gml::GMLPools::allocInstance();
    if (!block)
        return Vudad::Result::OutOfMemory;
    auto* loaded = new (block) gml::GMLObjectInstance;
    // A result that tests true is a failure. The instance was built in a pool block, so it is
    // destroyed by hand and the block returned before the error is passed on.
    if (Vudad::PResult result = loaded->deserialize(in)) {
        loaded->~GMLObjectInstance();
        gml::GMLPools::freeInstance(block);
        return result;
    }
    // Attached only after a complete read, so the record never points at an instance whose block
    // went back to the pool.
    loaded->attachRecord(this);
    instance = loaded;
    return Vudad::Result::Ok;
}

void InstanceRecord::RunEvent(unsigned type, int sub)
{
    if (!instance)
        return;
    // Only this record's own object index is asked for. No parent is walked here, so an inherited
    // event has to come from the lookup itself.
    if (EventFunction event = gml::objectEvent(objectIndex, type, sub))
        event(instance, instance);
}

void InstanceRecord::RunCreate()
{
    RunEvent(EventType::Create, 0);
}

void InstanceRecord::RunDestroy()
{
    RunEvent(EventType::Destroy, 0);
    // Set after the event, so code run by the destroy event still sees the flag as it was.
    destroyed = 1;
}

void InstanceRecord::RunAlarm(int32_t alarm)
{
    RunEvent(EventType::Alarm, alarm);
}

void InstanceRecord::RunBeginStep()
{
    RunEvent(EventType::Step, EventSub::BeginStep);
    // Tested again because the event may have made the record forget its instance, as
    // ReleaseSprite does.
    if (!instance)
        return;
    if (gml::InstanceAlarms* alarms = instance->instanceVar(gml::builtin::alarm)->as_alarms())
        alarms->tickAll();
}

void InstanceRecord::RunEndStep()
{
    RunEvent(EventType::Step, EventSub::EndStep);
}

void InstanceRecord::RunDraw()
{
    // Comes before the visibility test, so a hidden instance also swaps its sprite reference.
    SyncSprite();
    if (!visible || !instance)
        return;
    // A draw event replaces the default drawing; the sprite is not drawn as well.
    if (EventFunction draw = gml::objectEvent(objectIndex, EventType::Draw, 0)) {
        draw(instance, instance);
        return;
    }
    if (!gml::spriteManager())
        return;
    gml::GMLObjectInstance& self = *instance;
    const gml::GMLColor* blend = self.instanceVar(gml::builtin::image_blend)->as_color();
    gml::spriteManager()->DrawSpriteExt(self.builtinHandle(gml::builtin::sprite_index)->as_sprite(),
                                        self.builtinHandle(gml::builtin::image_index)->to_int(), x, y, imageXscale,
                                        imageYscale, imageAngle, blend ? *blend : gml::GMLColor{1.0, 1.0, 1.0},
                                        self.builtinHandle(gml::builtin::image_alpha)->to_real());
}

bool InstanceRecord::RunCollision(int32_t otherObject, InstanceRecord* other)
{
    if (!instance || !other)
        return false;
    // The nearest ancestor wins; the walk is bounded so that a cycle in the parents ends.
    int32_t ancestor = otherObject;
    // If the other object is 12 with parent 5, the collision event with 12 is tried first, then
    // the one with 5. An ancestor without a record ends the walk.
    for (int32_t steps = 0; ancestor >= 0 && steps < gml::GMLObject::kObjectCount; ++steps) {
        if (EventFunction event = gml::objectEvent(objectIndex, EventType::Collision, ancestor)) {
            event(instance, other->instance);
            return true;
        }
        const ObjectRecord* record = gml::objectRecord(ancestor);
        ancestor = record ? record->parent : -1;
    }
    return false;
}

void InstanceRecord::RunInput(Input input, int32_t keyOrButton)
{
    struct Raised
    {
        unsigned type;
        int subBase; // plus the key or button
        bool anyKeyToo;
    };
    // Indexed by Input, so the rows must keep the order of that enum. MousePressed is 4 and picks
    // {Mouse, 4}; with button 1 it raises sub 5.
    static constexpr Raised kRaised[] = {
        {EventType::KeyHeld, 0, true},    {EventType::KeyPress, 0, true},   {EventType::KeyRelease, 0, true},
        {EventType::Mouse, 0, false},     {EventType::Mouse, 4, false},     {EventType::Mouse, 7, false},
        {EventType::Mouse, 50, false},    {EventType::Mouse, 53, false},    {EventType::Mouse, 56, false},
        {EventType::Mouse, 60, false},    {EventType::Mouse, 61, false},
    };
    const Raised& raised = kRaised[size_t(input)];
    RunEvent(raised.type, raised.subBase + keyOrButton);
    // Runs after the key's own event; RunEvent tests the instance again, so nothing happens if
    // that event cleared it.
    if (raised.anyKeyToo)
        RunEvent(raised.type, EventSub::AnyKey);
}
