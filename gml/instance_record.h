#pragma once

#include <cstdint>

#include "engine/platform/result.h"

struct ObjectRecord;
struct RoomPlacedInstance;
class ByteStreamWriter;
class ByteStreamReader;
// The shell's own records, which an instance record points at: the collision manager's body,
// the sprite manager's loaded sprite and the room manager's loaded room.
namespace shell {
struct CollisionBody;
struct LoadedSprite;
class RoomInstance;
} // namespace shell

namespace gml {
class GMLObjectInstance;
struct GMLColor;
struct ResourceHandle;
} // namespace gml

// The engine side of one live instance: the built-in values that per-frame code reads as plain
// fields (each written by the instance's built-in setters, never recomputed), its collision
// body and sprite, and its object and room. One block of the runtime's record pool; it never
// owns its instance.
struct InstanceRecord
{
    shell::CollisionBody* collisionBody = nullptr;
    shell::LoadedSprite* sprite = nullptr; // kept in step with spriteIndex
    gml::GMLObjectInstance* instance = nullptr;
    int32_t id = -1;
    int32_t objectIndex = -1;
    int32_t parentIndex = -1;
    shell::RoomInstance* room = nullptr;
    // No code of the loop reads them; the record's save form carries the last two.
    int32_t reserved0 = -1;
    int32_t reserved1 = -1;
    int32_t reserved2 = -1;
    double hspeed = 0.0;
    double vspeed = 0.0;
    double speed = 0.0;
    double direction = 0.0;
    int32_t solid = 0;
    int32_t depth = 0;
    double x = 0.0;
    double y = 0.0;
    // Fields without a first value are always written by attachRecord before use.
    double xprevious;
    double yprevious;
    double friction;
    double gravity = 0.0;
    double gravityDirection = 270.0;
    double imageAngle = 0.0;
    double imageXscale = 0.0;
    double imageYscale = 0.0;
    int32_t visible = 0;
    double imageIndex = 0.0;
    int32_t spriteIndex = 0;
    int32_t maskIndex = 0;
    double imageAlpha;
    int32_t persistent;
    uint8_t destroyed = 0;
    uint8_t deactivated = 0;

    // Object and parent index from the object's record, the room (the given one; the caller
    // resolves a null room to the current one), a sprite reference when the object has a
    // sprite, and, with an instance: its id, the instance, and its persistent and visible
    // built-ins from the record's words.
    void Fill(const ObjectRecord& object, shell::RoomInstance* inRoom, gml::GMLObjectInstance* of);
    // Drops the sprite reference and forgets the instance.
    void ReleaseSprite();
    // Brings the sprite reference in line with spriteIndex.
    void SyncSprite();
    void SetRoom(shell::RoomInstance* inRoom) { room = inRoom; }
    // Lists the collision body for re-testing once; a record without a body has nothing to test.
    void MarkCollisionDirty();

    // The collision code moves instances through these; each does nothing without an instance.
    void SetX(double value);
    void SetY(double value);
    void SetPosition(double toX, double toY);
    void SetXprevious(double value);
    void SetYprevious(double value);
    void SetDepth(int32_t value);
    void SetDirection(double value);
    void SetSpeed(double value);
    void SetHspeedVspeed(double h, double v);

    // The save form: object index, id, reserved2, reserved1, then the instance's record.
    void Serialize(ByteStreamWriter& out) const;
    // Reads that form into a fresh record (constructed, not filled) and makes its instance from
    // the instance pool. An object index outside 0..699 or without record, a cut or damaged
    // stream, or no instance block fail, with nothing held. A checking reader fills only the
    // four leading fields and makes no instance.
    Vudad::PResult Deserialize(ByteStreamReader& in);

    // The event runners: each looks the event up for this record's object and calls it with
    // self = other = the instance; nothing without an instance or an event.
    void RunEvent(unsigned type, int sub);
    void RunCreate();
    // Also flags the record destroyed, event or not.
    void RunDestroy();
    void RunAlarm(int32_t alarm);
    // The begin-step event, then the instance's alarms count down.
    void RunBeginStep();
    // Motion and animation around the step event; see the algorithm in the .cpp.
    void RunStep();
    void RunEndStep();
    // The draw event, or the sprite drawn as draw_sprite_ext would with the instance's values.
    void RunDraw();
    // The nearest ancestor of the other object (itself first) that this object has a collision
    // event with answers; false when none does, the record has no instance or other is null.
    bool RunCollision(int32_t otherObject, InstanceRecord* other);
    // The input events: the key's or button's sub (the wheel takes none), then for keys the
    // any-key sub.
    enum class Input
    {
        KeyHeld,
        KeyPress,
        KeyRelease,
        MouseHeld,
        MousePressed,
        MouseReleased,
        GlobalHeld,
        GlobalPressed,
        GlobalReleased,
        WheelUp,
        WheelDown,
    };
    void RunInput(Input input, int32_t keyOrButton = 0);
};

// A room's placed instance made: its object's instance with the entry's id, at the entry's
// position with the object's depth, in the room. No event runs. Null when the instance could
// not be made.
InstanceRecord* createPlacedInstance(int32_t objectIndex, const RoomPlacedInstance& entry,
                                     shell::RoomInstance* room);

namespace gml {

// The application's object manager as the runtime reaches it: it registers every instance an
// object creates and finds live instances by id. The shell installs it before any instance is
// made; without it no instance can be created and no id is found.
class IObjectManager
{
public:
    virtual ~IObjectManager() = default;
    // Gives the instance its record (from the record pool) in the room (null: the current
    // room) and, when its id is negative, the next id. Null for a null instance, or when no
    // record block is left (logged).
    virtual InstanceRecord* AddInstance(GMLObjectInstance* instance, shell::RoomInstance* room) = 0;
    // The record of the live instance with that id; null for a negative or unknown id.
    virtual InstanceRecord* FindInstance(int32_t id) = 0;
    // Takes the record out of the manager and returns it to the pool; its instance is left to
    // its object.
    virtual void RemoveInstance(InstanceRecord* record) = 0;
};


// The application's sprite manager as the runtime reaches it: instance records hold their
// sprites through it, read their frame counts and draw them. Until one is installed records
// hold no sprite and nothing is drawn.
class ISpriteManager
{
public:
    virtual ~ISpriteManager() = default;
    // The sprite, made on first use; with addRef one reference more. Null when it has none.
    virtual shell::LoadedSprite* GetSprite(int32_t sprite, bool addRef) = 0;
    virtual void ReleaseSprite(int32_t sprite) = 0;
    virtual int32_t SpriteIndexOf(const shell::LoadedSprite* sprite) = 0;
    // Its number of frames, 0 when it has no frame data.
    virtual int32_t FrameCountOf(const shell::LoadedSprite* sprite) = 0;
    // As draw_sprite_ext: the frame at (x, y), scaled, turned rot degrees counter-clockwise and
    // tinted; nothing for a null sprite.
    virtual void DrawSpriteExt(ResourceHandle* sprite, int32_t subimg, double x, double y, double xscale,
                               double yscale, double rot, const GMLColor& col, double alpha) = 0;
};

// The installed managers (ShellServices, gml/services.h), null when there are none.
ISpriteManager* spriteManager();
IObjectManager* objectManager();

// The record of the live instance with that id, or null (also without an object manager).
InstanceRecord* findInstanceRecord(int32_t id);
// The live instance with that id, or null.
GMLObjectInstance* findLiveInstance(int32_t id);

} // namespace gml
