/*
 * Implements the game's dynamic value: a kind tag beside a payload union that is read only through
 * the member matching the tag. Some payloads are owned and deleted, sprites and backgrounds are
 * reference counted, and the rest are borrowed pointers; reset() is where these differences are
 * settled, and replacing a payload goes through it. Reading functions convert by the kind held,
 * and a few of them change the value. Assignments depend on the kind of the target as well as the
 * source, and a pair that does not fit is ignored. The arithmetic operators all end in combine().
 */
#include "gml/value.h"

#include <climits>

#include "engine/core/log.h"
#include "gml/alarms.h"
#include "gml/arithmetic.h"
#include "gml/instance.h"
#include "gml/instance_record.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"

namespace gml {

// A new payload member that makes a value outgrow its pool block stops the build here.
static_assert(sizeof(GMLVar) <= GMLPools::kValueBlockSize, "a value must fit a value-pool block");

// Lets functions that return text by reference answer for values without text; the static stays
// valid after the call.
const std::u16string& noText()
{
    static const std::u16string empty;
    return empty;
}

namespace {

// Through a 64-bit integer, whose own out-of-range result is 0x8000000000000000; the low
// word is kept.
uint32_t truncateToUint(double x)
{
    // The range is tested first because converting a double outside it is undefined. NaN fails
    // both comparisons and takes the INT64_MIN branch, whose low word is 0. In range, 4294967297.0
    // gives 1 and -1.0 gives 0xFFFFFFFF.
    int64_t wide = x >= -0x1p63 && x < 0x1p63 ? int64_t(x) : INT64_MIN;
    return uint32_t(uint64_t(wide));
}

using Arithmetic = GMLVar::Arithmetic;

// A null record reads as -1, the same number that marks a surface record without a slot.
int32_t recordIndex(const IndexRecord* record)
{
    return record ? record->index : -1;
}

int32_t resourceIndex(const ResourceHandle* handle)
{
    return handle ? handle->index : -1;
}

int32_t counterOf(const GMLAlarmInstance* alarm)
{
    return alarm ? alarm->counter() : 0;
}

// Gives the slot back to the surface service, if one is installed, before the record is deleted. A
// null surface reads as slot -1, so it skips the block and the delete does nothing.
void releaseSurface(IndexRecord* surface)
{
    int32_t slot = recordIndex(surface);
    Vudad::printMessage(Vudad::MessageInfo, "Surface destructor %i\n", slot);
    if (slot != -1) {
        if (ISurfaceSlots* slots = installedSurfaceSlots())
            slots->ReleaseSurface(slot);
        surface->index = -1;
    }
    delete surface;
}

} // namespace

// String, Array, Globals and Color get a payload at once because the reading functions dereference
// theirs without a null check. The pointer kinds that fall to the default get none here.
GMLVar::GMLVar(GMLVarKind kind) : m_kind(kind)
{
    switch (kind) {
    case GMLVarKind::Real:
        m_payload.r = 0.0;
        break;
    case GMLVarKind::String:
        m_payload.string = new std::u16string;
        break;
    case GMLVarKind::Array:
        m_payload.array = new GMLArray;
        break;
    case GMLVarKind::Globals:
        m_payload.globals = new GMLVarTable;
        break;
    case GMLVarKind::Color:
        m_payload.color = new GMLColor;
        break;
    default:
        break;
    }
}

GMLVar::GMLVar(int32_t n) : m_kind(GMLVarKind::Int)
{
    m_payload.i = n;
}

GMLVar::GMLVar(double x) : m_kind(GMLVarKind::Real), m_payload{.r = x} {}

GMLVar::GMLVar(const std::u16string& text) : m_kind(GMLVarKind::String), m_payload{.string = new std::u16string(text)}
{
}

// A null pointer becomes the empty text, since a String value must have a string.
GMLVar::GMLVar(const char16_t* text)
    : m_kind(GMLVarKind::String), m_payload{.string = new std::u16string(text ? text : u"")}
{
}

// The instance is borrowed and the value keeps kind Instance, whereas assign_instance() stores
// only the id.
GMLVar::GMLVar(GMLObjectInstance* instance) : m_kind(GMLVarKind::Instance), m_payload{.instance = instance} {}

GMLVar::GMLVar(GMLObject* object) : m_kind(GMLVarKind::Object), m_payload{.object = object} {}

GMLVar::GMLVar(const GMLColor& color) : m_kind(GMLVarKind::Color), m_payload{.color = new GMLColor(color)} {}

// Takes ownership: reset() deletes the path, so it must come from new and belong to no other
// value.
GMLVar::GMLVar(GMLPath* path) : m_kind(GMLVarKind::Path), m_payload{.path = path} {}

GMLVar::GMLVar(InstanceAlarms* alarms) : m_kind(GMLVarKind::Alarms), m_payload{.alarms = alarms} {}

GMLVar::GMLVar(GMLAlarmInstance* alarm) : m_kind(GMLVarKind::Alarm), m_payload{.alarm = alarm} {}

// Rooms and sounds are both IndexRecord pointers, so a constructor could not tell them apart;
// these two named functions set the kind. The record is borrowed.
GMLVar GMLVar::construct_room(IndexRecord* room)
{
    GMLVar value;
    value.setPointer(GMLVarKind::Room, room);
    return value;
}

GMLVar GMLVar::construct_sound(IndexRecord* sound)
{
    GMLVar value;
    value.setPointer(GMLVarKind::Sound, sound);
    return value;
}

// Copies numbers, text, sprites and backgrounds through assign_value(). A source of any other
// kind, an array for example, copies nothing.
GMLVar::GMLVar(IGMLVar& other)
{
    switch (other.type()) {
    case GMLVarKind::Int:
    case GMLVarKind::Real:
    case GMLVarKind::String:
    case GMLVarKind::Sprite:
    case GMLVarKind::Background:
        assign_value(other);
        break;
    default:
        break;
    }
}

// The source is left as none, so the payload it gave away has one owner and is released once.
GMLVar::GMLVar(GMLVar&& other) noexcept : m_kind(other.m_kind), m_payload(other.m_payload)
{
    other.m_kind = GMLVarKind::None;
    other.m_payload.p = nullptr;
}

GMLVar& GMLVar::operator=(GMLVar&& other) noexcept
{
    // Without this test a move onto itself would release the payload and then take the emptied
    // one.
    if (this != &other) {
        reset();
        m_kind = other.m_kind;
        m_payload = other.m_payload;
        other.m_kind = GMLVarKind::None;
        other.m_payload.p = nullptr;
    }
    return *this;
}

// The value is none before anything is freed, so whatever the release reaches (an array's
// elements, a surface service) finds this value consistent.
void GMLVar::reset()
{
    GMLVarKind kind = m_kind;
    Payload payload = m_payload;
    m_kind = GMLVarKind::None;
    m_payload.p = nullptr;
    switch (kind) {
    case GMLVarKind::String:
        delete payload.string;
        break;
    case GMLVarKind::Array:
        delete payload.array;
        break;
    case GMLVarKind::Sprite:
    case GMLVarKind::Background:
        // Handles are shared between values, so this gives up one reference instead of deleting.
        if (payload.resource)
            payload.resource->release();
        break;
    case GMLVarKind::Globals:
        delete payload.globals;
        break;
    case GMLVarKind::Color:
        delete payload.color;
        break;
    case GMLVarKind::File:
    case GMLVarKind::Font:
        delete payload.record;
        break;
    case GMLVarKind::List:
        delete payload.list;
        break;
    case GMLVarKind::Path:
        delete payload.path;
        break;
    case GMLVarKind::Grid:
        delete payload.grid;
        break;
    case GMLVarKind::Surface:
        releaseSurface(payload.record);
        break;
    case GMLVarKind::Pair:
        delete payload.pair;
        break;
    case GMLVarKind::Box:
        delete payload.box;
        break;
    // Numbers have nothing to free. Instances, objects, rooms, sounds and alarms are borrowed, so
    // their pointers are just dropped.
    default:
        break;
    }
}

// Storing the payload this value already holds keeps it; anything else releases the old
// payload first.
void GMLVar::setPointer(GMLVarKind kind, void* payload)
{
    // Without this early return, reset() would free an owned payload that is then stored again as
    // a dangling pointer.
    if (m_kind == kind && m_payload.p == payload)
        return;
    reset();
    m_kind = kind;
    m_payload.p = payload;
}

// The old payload is gone after this, so a caller that wants to keep a number must read it first,
// as element() does.
void GMLVar::becomeArray()
{
    setPointer(GMLVarKind::Array, new GMLArray);
}

// A missing instance, object, resource or record reads as -1, while a kind without a number, text
// and colours included, reads as 0. Text is not parsed here. A path has no index, so it only tells
// whether it is there, by 1 or -1.
int32_t GMLVar::to_int()
{
    switch (m_kind) {
    case GMLVarKind::Int:
        return m_payload.i;
    case GMLVarKind::Real:
        return truncateToInt(m_payload.r);
    case GMLVarKind::Array: {
        // Read in place: a conversion does not grow the array.
        const auto& elements = m_payload.array->elements;
        return elements.empty() ? 0 : elements[0].to_int();
    }
    case GMLVarKind::Instance:
        return m_payload.instance ? m_payload.instance->id() : -1;
    case GMLVarKind::Object:
        return m_payload.object ? m_payload.object->index() : -1;
    case GMLVarKind::Sprite:
    case GMLVarKind::Background:
        return resourceIndex(m_payload.resource);
    case GMLVarKind::Room:
    case GMLVarKind::Sound:
        return recordIndex(m_payload.record);
    case GMLVarKind::Path:
        return m_payload.path ? 1 : -1;
    case GMLVarKind::Alarm:
        return counterOf(m_payload.alarm);
    default:
        return 0;
    }
}

// Differs from to_int() in more than the sign: a colour gives its integer here, while sprites,
// rooms and other references give 0.
uint32_t GMLVar::to_uint()
{
    switch (m_kind) {
    case GMLVarKind::Int:
        return uint32_t(m_payload.i);
    case GMLVarKind::Real:
        return truncateToUint(m_payload.r);
    case GMLVarKind::Array: {
        const auto& elements = m_payload.array->elements;
        // The element goes through to_int(), so a real inside an array is converted by the signed
        // rule and not by truncateToUint().
        return elements.empty() ? 0 : uint32_t(elements[0].to_int());
    }
    case GMLVarKind::Color:
        return uint32_t(m_payload.color->toInteger());
    default:
        return 0;
    }
}

uint32_t GMLVar::array_length()
{
    return m_kind == GMLVarKind::Array ? uint32_t(m_payload.array->elements.size()) : 0;
}

// Sprites give their index, but backgrounds, rooms, sounds, objects and instances read as 0.0,
// unlike in to_int().
double GMLVar::to_real()
{
    switch (m_kind) {
    case GMLVarKind::Int:
        return m_payload.i;
    case GMLVarKind::Real:
        return m_payload.r;
    case GMLVarKind::Array:
        // Unlike the conversions to integers, this goes through element(), so an empty array gains
        // its first element by being read.
        return element(0).to_real();
    case GMLVarKind::Sprite:
        return resourceIndex(m_payload.resource);
    case GMLVarKind::Color:
        // The cast to unsigned keeps a colour integer with its top bit set from turning into a
        // negative real.
        return uint32_t(m_payload.color->toInteger());
    case GMLVarKind::Alarm:
        return counterOf(m_payload.alarm);
    default:
        return 0.0;
    }
}

// Reals are not rounded, so 0.3 is true. Kinds other than numbers and text are false, even a live
// instance or an array with elements.
bool GMLVar::is_true()
{
    switch (m_kind) {
    case GMLVarKind::Int:
        return m_payload.i != 0;
    case GMLVarKind::Real:
        return m_payload.r != 0.0;
    case GMLVarKind::String:
        return !m_payload.string->empty();
    default:
        return false;
    }
}

// A number 0..699 is an object index; any other number is an instance id, whose instance's
// object is taken.
GMLObject* GMLVar::as_object()
{
    switch (m_kind) {
    case GMLVarKind::Int:
    case GMLVarKind::Real: {
        int32_t n = to_int();
        if (n >= 0 && n < GMLObject::kObjectCount)
            return getOrCreateGMLObject(n);
        // An id with no live instance ends as null, so callers must expect null for a number too.
        GMLObjectInstance* instance = findLiveInstance(n);
        return instance ? instance->object() : nullptr;
    }
    case GMLVarKind::Instance:
        return m_payload.instance ? m_payload.instance->object() : nullptr;
    case GMLVarKind::Object:
        return m_payload.object;
    default:
        return nullptr;
    }
}

// Only an Int is looked up as an id; a Real gives null here although as_object() accepts it.
GMLObjectInstance* GMLVar::as_instance()
{
    switch (m_kind) {
    case GMLVarKind::Instance:
        return m_payload.instance;
    case GMLVarKind::Int:
        return findLiveInstance(m_payload.i);
    default:
        return nullptr;
    }
}

// Takes no reference for the caller: a pointer that is to be kept needs its own addRef(), as in
// assign_sprite(). An Int is looked up without changing this value, and a negative one gives null
// without a look-up.
ResourceHandle* GMLVar::as_sprite()
{
    if (m_kind == GMLVarKind::Sprite)
        return m_payload.resource;
    return m_kind == GMLVarKind::Int && m_payload.i >= 0 ? GetSpriteHandle(m_payload.i) : nullptr;
}

ResourceHandle* GMLVar::as_background()
{
    if (m_kind == GMLVarKind::Background)
        return m_payload.resource;
    return m_kind == GMLVarKind::Int && m_payload.i >= 0 ? GetBackgroundHandle(m_payload.i) : nullptr;
}

// Reading a none value turns it into an empty String, so its type() differs afterwards. The
// reference points into this value and holds only until the value is replaced or destroyed.
const std::u16string& GMLVar::as_string()
{
    if (m_kind == GMLVarKind::None)
        setPointer(GMLVarKind::String, new std::u16string);
    return m_kind == GMLVarKind::String ? *m_payload.string : noText();
}

// Reading may change the value: none becomes a default colour and an Int becomes a Color for good,
// so its number is lost. The caller can then write through the pointer. Other kinds give null.
GMLColor* GMLVar::as_color()
{
    switch (m_kind) {
    case GMLVarKind::Color:
        return m_payload.color;
    case GMLVarKind::None:
        setPointer(GMLVarKind::Color, new GMLColor);
        return m_payload.color;
    case GMLVarKind::Int: {
        // A grey of the number, not the GML colour integer: 255 is white here.
        double level = m_payload.i / 255.0;
        // level is computed before this call because setPointer() overwrites the number. An Int of
        // 51 gives 0.2 in each of the three parts.
        setPointer(GMLVarKind::Color, new GMLColor{level, level, level});
        return m_payload.color;
    }
    default:
        return nullptr;
    }
}

// A number is looked up as a room index, and the value itself stays a number.
IndexRecord* GMLVar::as_room()
{
    switch (m_kind) {
    case GMLVarKind::Room:
        return m_payload.record;
    case GMLVarKind::Int:
    case GMLVarKind::Real:
        return GetRoomRef(to_int());
    default:
        return nullptr;
    }
}

// Generates the accessors that need no conversion. The kind test matters because the payload is a
// union: another kind's bits read as a pointer would be garbage. Ownership does not pass to the
// caller.
#define GML_PAYLOAD_ACCESSOR(Type, name, kind, member)                                                           \
    Type* GMLVar::name()                                                                                          \
    {                                                                                                             \
        return m_kind == GMLVarKind::kind ? m_payload.member : nullptr;                                           \
    }
GML_PAYLOAD_ACCESSOR(IndexRecord, as_file, File, record)
GML_PAYLOAD_ACCESSOR(IndexRecord, as_sound, Sound, record)
GML_PAYLOAD_ACCESSOR(GMLList, as_list, List, list)
GML_PAYLOAD_ACCESSOR(GMLPath, as_path, Path, path)
GML_PAYLOAD_ACCESSOR(GMLGrid, as_grid, Grid, grid)
GML_PAYLOAD_ACCESSOR(IndexRecord, as_surface, Surface, record)
GML_PAYLOAD_ACCESSOR(GMLPair, as_pair, Pair, pair)
GML_PAYLOAD_ACCESSOR(IndexRecord, as_font, Font, record)
GML_PAYLOAD_ACCESSOR(GMLBox, as_box, Box, box)
GML_PAYLOAD_ACCESSOR(InstanceAlarms, as_alarms, Alarms, alarms)
#undef GML_PAYLOAD_ACCESSOR

GMLVarHandle GMLVar::element2d(uint32_t i, uint32_t j)
{
    // Two dimensions are an array of arrays. The first access makes row i, the second makes that
    // row an array if it is empty or a number, so rows can have different lengths.
    return element(i).element(j);
}

// Indices from 2^31 on are negative numbers of the game code; they would grow the array
// without bound, so they read as a fresh empty value instead.
GMLVarHandle GMLVar::element(uint32_t index)
{
    // A negative alarm number reads as an alarm that is off; nothing keeps what is written.
    if (index > uint32_t(INT32_MAX))
        return m_kind == GMLVarKind::Alarms ? GMLVarHandle::from_int(-1) : GMLVarHandle::from_type(GMLVarKind::None);
    // Brings the value to kind Array or leaves the function, so the code after the switch can rely
    // on m_payload.array.
    switch (m_kind) {
    case GMLVarKind::None:
        becomeArray();
        break;
    case GMLVarKind::Int: {
        // Saved first because becomeArray() overwrites the payload. For an Int of 5, element(2)
        // makes the array, puts 5 in element 0 and then grows it to three elements.
        int32_t n = m_payload.i;
        becomeArray();
        element(0).assign_int(n);
        break;
    }
    case GMLVarKind::Real: {
        double x = m_payload.r;
        becomeArray();
        element(0).assign_real(x);
        break;
    }
    case GMLVarKind::Array:
        break;
    // The alarm is wrapped in a value of kind Alarm, so assigning a number to the result sets the
    // alarm's counter through setCounter().
    case GMLVarKind::Alarms:
        // Alarm n as a value of its own, made on first use.
        if (GMLAlarmInstance* alarm = m_payload.alarms ? m_payload.alarms->alarm(int32_t(index)) : nullptr)
            return GMLVarHandle::from_alarm(alarm);
        return GMLVarHandle::from_type(GMLVarKind::None);
    // Text, resources and the other kinds do not turn into arrays. The result is a separate empty
    // value, and what is written to it does not reach this one.
    default:
        return GMLVarHandle::from_type(GMLVarKind::None);
    }
    std::vector<GMLVarHandle>& elements = m_payload.array->elements;
    // Grows up to and including index, so a single access to element 1000 of an empty array makes
    // 1001 values. If the pool runs out on the way, the elements already added stay and the caller
    // gets a handle without a value.
    while (elements.size() <= index) {
        GMLVarHandle fresh;
        if (!fresh.holds_value()) {
            Vudad::printMessage(Vudad::MessageInfo, "GML array stops at %zu elements: no value blocks left for element %u\n",
                                elements.size(), index);
            return GMLVarHandle::none();
        }
        elements.push_back(std::move(fresh));
    }
    // Copies the handle and not the value, so a write through the result changes the element, and
    // the result stays usable when the vector later moves its storage.
    return elements[index];
}

GMLVarHandle GMLVar::Get(int32_t variable)
{
    switch (m_kind) {
    case GMLVarKind::None:
        Vudad::printMessage(Vudad::MessageInfo, "WARNING: Get() on NULL object!\n");
        return GMLVarHandle::from_type(GMLVarKind::None);
    case GMLVarKind::Globals:
        // The global table has its own bound; an index outside it reads as an empty value and not
        // as the 0 used for instance variables.
        if (variable < 0 || variable >= kGlobalCount)
            return GMLVarHandle::from_type(GMLVarKind::None);
        return m_payload.globals->entries[variable];
    default:
        break;
    }
    // Checked before either look-up, since instanceVar() and objectVar() results are dereferenced
    // at once.
    if (variable < 0 || variable >= GMLObjectInstance::kVariableCount)
        return GMLVarHandle::from_int(0);
    // An Int is taken as an instance id. If no such instance lives, the value is not an object
    // either, and the read gives 0.
    GMLObjectInstance* instance = m_kind == GMLVarKind::Int || m_kind == GMLVarKind::Instance ? as_instance() : nullptr;
    if (instance)
        return *instance->instanceVar(variable);
    if (m_kind == GMLVarKind::Object && m_payload.object)
        return *m_payload.object->objectVar(variable);
    return GMLVarHandle::from_int(0);
}

// Takes over the box, whatever kind was held before. The font, pair, surface, list and file
// assignments do the same, so one pointer must not be given to two values or both would delete it.
GMLVar& GMLVar::assign_box(GMLBox* box)
{
    setPointer(GMLVarKind::Box, box);
    return *this;
}

GMLVar& GMLVar::assign_font(IndexRecord* font)
{
    setPointer(GMLVarKind::Font, font);
    return *this;
}

GMLVar& GMLVar::assign_pair(GMLPair* pair)
{
    setPointer(GMLVarKind::Pair, pair);
    return *this;
}

GMLVar& GMLVar::assign_surface(IndexRecord* surface)
{
    setPointer(GMLVarKind::Surface, surface);
    return *this;
}

GMLVar& GMLVar::assign_list(GMLList* list)
{
    setPointer(GMLVarKind::List, list);
    return *this;
}

// Only the pointer is stored: reset() does not delete sounds, so several values may hold the same
// record.
GMLVar& GMLVar::assign_sound(IndexRecord* sound)
{
    setPointer(GMLVarKind::Sound, sound);
    return *this;
}

GMLVar& GMLVar::assign_file(IndexRecord* file)
{
    setPointer(GMLVarKind::File, file);
    return *this;
}

// A number keeps its kind and takes the room's index, or -1 for null: room 3 assigned to a Real
// gives 3.0. Any other kind becomes a Room that borrows the record.
GMLVar& GMLVar::assign_room(IndexRecord* room)
{
    if (m_kind == GMLVarKind::Int)
        m_payload.i = recordIndex(room);
    else if (m_kind == GMLVarKind::Real)
        m_payload.r = recordIndex(room);
    else
        setPointer(GMLVarKind::Room, room);
    return *this;
}

// Only a none value or a colour accepts a colour; a number or an array keeps what it holds. An
// existing colour is overwritten in place, so pointers from as_color() stay valid.
GMLVar& GMLVar::assign_color(const GMLColor* color)
{
    if (!color)
        return *this;
    if (m_kind == GMLVarKind::None)
        setPointer(GMLVarKind::Color, new GMLColor(*color));
    else if (m_kind == GMLVarKind::Color)
        *m_payload.color = *color;
    return *this;
}

GMLVar& GMLVar::assign_background(ResourceHandle* background)
{
    if (!background)
        return *this;
    // The new reference is taken before the old one is dropped. If this value already holds the
    // handle, the reverse order could release its last reference before it is stored again.
    background->addRef();
    reset();
    m_kind = GMLVarKind::Background;
    m_payload.resource = background;
    return *this;
}

GMLVar& GMLVar::assign_sprite(ResourceHandle* sprite)
{
    // A null sprite leaves the old value in place instead of clearing it.
    if (!sprite) {
        Vudad::printMessage(Vudad::MessageInfo, "NULL Sprite assigned!\n");
        return *this;
    }
    sprite->addRef();
    reset();
    m_kind = GMLVarKind::Sprite;
    m_payload.resource = sprite;
    return *this;
}

// Stores the id as an Int and not the pointer, so once the instance is gone a later as_instance()
// looks the id up instead of following a dangling pointer. Null is stored as -1.
GMLVar& GMLVar::assign_instance(GMLObjectInstance* instance)
{
    reset();
    m_kind = GMLVarKind::Int;
    m_payload.i = instance ? instance->id() : -1;
    return *this;
}

GMLVar& GMLVar::assign_object(GMLObject* object)
{
    setPointer(GMLVarKind::Object, object);
    return *this;
}

// Numbers, text and none take the text; arrays, resources and the other kinds ignore it.
GMLVar& GMLVar::assign_string(const std::u16string& text)
{
    switch (m_kind) {
    case GMLVarKind::None:
    case GMLVarKind::Int:
    case GMLVarKind::Real:
        setPointer(GMLVarKind::String, new std::u16string(text));
        break;
    case GMLVarKind::String:
        *m_payload.string = text;
        break;
    default:
        break;
    }
    return *this;
}

GMLVar& GMLVar::assign_value(IGMLVar& other)
{
    GMLVarKind kind = other.type();
    // Text gives way to any other kind. It is made none first because the colour, font, path, grid
    // and globals cases below accept none but not a String.
    if (m_kind == GMLVarKind::String && kind != GMLVarKind::String)
        reset();
    switch (kind) {
    case GMLVarKind::None:
        reset();
        break;
    // An alarm is copied as its current counter, so the target does not follow the alarm
    // afterwards.
    case GMLVarKind::Int:
    case GMLVarKind::Alarm:
        assign_int(other.to_int());
        break;
    case GMLVarKind::Real:
        assign_real(other.to_real());
        break;
    case GMLVarKind::String:
        assign_string(other.as_string());
        break;
    case GMLVarKind::Instance:
        assign_instance(other.as_instance());
        break;
    case GMLVarKind::Object:
        assign_object(other.as_object());
        break;
    // An Int target stays a number and takes the index. Other targets, a Real included, become a
    // Sprite sharing the handle.
    case GMLVarKind::Sprite:
        if (m_kind == GMLVarKind::Int)
            assign_int(resourceIndex(other.as_sprite()));
        else
            assign_sprite(other.as_sprite());
        break;
    case GMLVarKind::Background:
        if (m_kind == GMLVarKind::Int)
            assign_int(resourceIndex(other.as_background()));
        else
            assign_background(other.as_background());
        break;
    case GMLVarKind::Globals:
        // The entries are not copied: the copy is a fresh table.
        if (m_kind == GMLVarKind::None || m_kind == GMLVarKind::Globals)
            setPointer(GMLVarKind::Globals, new GMLVarTable);
        break;
    case GMLVarKind::Color:
        assign_color(other.as_color());
        break;
    case GMLVarKind::Room:
        assign_room(other.as_room());
        break;
    case GMLVarKind::Sound:
        assign_sound(other.as_sound());
        break;
    case GMLVarKind::Font:
        // A record of its own, so the source's record is freed once, by the source.
        if (IndexRecord* font = other.as_font(); font && (m_kind == GMLVarKind::None || m_kind == GMLVarKind::Font))
            setPointer(GMLVarKind::Font, new IndexRecord{font->index});
        break;
    case GMLVarKind::Path:
        // Each value deletes its own path, so the target gets a full copy. The copy is made before
        // setPointer() frees the old path, which keeps assigning a value to itself valid.
        if (m_kind == GMLVarKind::None || m_kind == GMLVarKind::Path) {
            GMLPath* path = other.as_path();
            setPointer(GMLVarKind::Path, path ? new GMLPath(*path) : nullptr);
        }
        break;
    case GMLVarKind::Grid:
        if (m_kind == GMLVarKind::None || m_kind == GMLVarKind::Grid) {
            GMLGrid* grid = other.as_grid();
            setPointer(GMLVarKind::Grid, grid ? new GMLGrid(*grid) : nullptr);
        }
        break;
    // Arrays, lists, surfaces, pairs, boxes, files and alarm sets are not copied. The target keeps
    // its value, except for a String, which was already emptied above.
    default:
        break;
    }
    return *this;
}

// An Int becomes a Real here, while assign_int() leaves a Real a Real. An array passes the number
// to its element 0.
GMLVar& GMLVar::assign_real(double x)
{
    switch (m_kind) {
    case GMLVarKind::None:
    case GMLVarKind::Int:
    case GMLVarKind::Real:
    case GMLVarKind::String:
        reset();
        m_kind = GMLVarKind::Real;
        m_payload.r = x;
        break;
    case GMLVarKind::Array:
        element(0).assign_real(x);
        break;
    // The value stays a Room and now refers to the room with that index.
    case GMLVarKind::Room:
        m_payload.record = GetRoomRef(truncateToInt(x));
        break;
    case GMLVarKind::Alarm:
        setCounter(truncateToInt(x));
        break;
    default:
        break;
    }
    return *this;
}

// Sprites, rooms, instances and the other kinds that are not listed ignore an integer.
GMLVar& GMLVar::assign_int(int32_t n)
{
    switch (m_kind) {
    case GMLVarKind::None:
    case GMLVarKind::Int:
    case GMLVarKind::String:
    case GMLVarKind::Object:
        reset();
        m_kind = GMLVarKind::Int;
        m_payload.i = n;
        break;
    case GMLVarKind::Real:
        // The kind stays Real, so assigning 2 stores 2.0 and later arithmetic remains real.
        m_payload.r = n;
        break;
    case GMLVarKind::Array:
        element(0).assign_int(n);
        break;
    case GMLVarKind::Alarm:
        setCounter(n);
        break;
    default:
        break;
    }
    return *this;
}

// An Alarm value without an alarm ignores the write.
void GMLVar::setCounter(int32_t counter)
{
    if (m_payload.alarm)
        m_payload.alarm->setCounter(counter);
}

// The compound assignments share one rule by the kinds of this value and of the right
// operand (an integer n or a real x): none takes the right operand for + and -, zero of its
// kind for * and /; an int stays int with an int and becomes real with a real; a real stays
// real. Every other kind is left as it is.
GMLVar& GMLVar::combine(Arithmetic op, GMLVarKind rightKind, int32_t n, double x)
{
    bool rightInt = rightKind == GMLVarKind::Int;
    switch (m_kind) {
    case GMLVarKind::None:
        // None counts as 0 on the left: none minus 5 becomes the Int -5, and none minus 2.5 the
        // Real -2.5. The result is built in n or x and stored below once the kind is set.
        if (op == Arithmetic::Add || op == Arithmetic::Subtract) {
            if (rightInt)
                intArithmetic(op, 0, n, n);
            else
                x = op == Arithmetic::Add ? x : -x;
        } else {
            // The operand is dropped without doing the arithmetic, so none divided by 0 gives 0
            // and no division takes place.
            n = 0;
            x = 0.0;
        }
        m_kind = rightKind;
        if (rightInt)
            m_payload.i = n;
        else
            m_payload.r = x;
        break;
    case GMLVarKind::Int:
        if (rightInt) {
            intArithmetic(op, m_payload.i, n, m_payload.i);
        } else {
            // The old integer is still in the payload while the argument is read; only the result
            // overwrites it. Int 7 plus 0.5 gives the Real 7.5.
            m_kind = GMLVarKind::Real;
            m_payload.r = realArithmetic(op, m_payload.i, x);
        }
        break;
    case GMLVarKind::Real:
        m_payload.r = realArithmetic(op, m_payload.r, rightInt ? n : x);
        break;
    default:
        break;
    }
    return *this;
}

// Unpacks the right operand by its kind; combine() reads only the one of n and x that the kind
// names, so the other is a filler. Arrays, alarms, objects and the other kinds on the right change
// nothing.
GMLVar& GMLVar::combineValue(Arithmetic op, IGMLVar& other)
{
    switch (other.type()) {
    case GMLVarKind::Int:
        return combine(op, GMLVarKind::Int, other.to_int(), 0.0);
    case GMLVarKind::Real:
        return combine(op, GMLVarKind::Real, 0, other.to_real());
    case GMLVarKind::String:
        if (op == Arithmetic::Add)
            add_assign_string(other.as_string());
        return *this;
    default:
        return *this;
    }
}

GMLVar& GMLVar::add_assign_int(int32_t n)
{
    return combine(Arithmetic::Add, GMLVarKind::Int, n, 0.0);
}

GMLVar& GMLVar::add_assign_string(const std::u16string& text)
{
    // Text is appended only to text: a number or a none value on the left stays as it is.
    if (m_kind == GMLVarKind::String)
        m_payload.string->append(text);
    return *this;
}

GMLVar& GMLVar::add_assign_real(double x)
{
    return combine(Arithmetic::Add, GMLVarKind::Real, 0, x);
}

GMLVar& GMLVar::add_assign(IGMLVar& other)
{
    return combineValue(Arithmetic::Add, other);
}

GMLVar& GMLVar::subtract_assign_int(int32_t n)
{
    return combine(Arithmetic::Subtract, GMLVarKind::Int, n, 0.0);
}

GMLVar& GMLVar::subtract_assign_real(double x)
{
    return combine(Arithmetic::Subtract, GMLVarKind::Real, 0, x);
}

// A text operand has no effect here, nor in multiplication and division, because combineValue()
// accepts text only for addition.
GMLVar& GMLVar::subtract_assign(IGMLVar& other)
{
    return combineValue(Arithmetic::Subtract, other);
}

GMLVar& GMLVar::multiply_assign_int(int32_t n)
{
    return combine(Arithmetic::Multiply, GMLVarKind::Int, n, 0.0);
}

GMLVar& GMLVar::multiply_assign_real(double x)
{
    return combine(Arithmetic::Multiply, GMLVarKind::Real, 0, x);
}

GMLVar& GMLVar::multiply_assign(IGMLVar& other)
{
    return combineValue(Arithmetic::Multiply, other);
}

// An Int divided by an integer is still stored as an int32_t and cannot hold a fraction.
GMLVar& GMLVar::divide_assign_int(int32_t n)
{
    return combine(Arithmetic::Divide, GMLVarKind::Int, n, 0.0);
}

// Dividing an Int by a real changes its kind: Int 7 by 2.0 becomes the Real 3.5.
GMLVar& GMLVar::divide_assign_real(double x)
{
    return combine(Arithmetic::Divide, GMLVarKind::Real, 0, x);
}

GMLVar& GMLVar::divide_assign(IGMLVar& other)
{
    return combineValue(Arithmetic::Divide, other);
}

} // namespace gml
