#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/result.h"

class ByteStreamWriter;
class ByteStreamReader;

// GML values: the dynamically typed cell every variable of the game code holds, the
// interface through which a variable is reached (a plain cell, an object-level variable
// or a built-in instance variable answer the same operations), and the pooled,
// reference-counted handle that the game code passes around.
// Kept light: it is included by every piece of game code.

namespace gml {

using Vudad::PResult;

enum class GMLVarKind : int32_t
{
    None = 0,
    Int = 1,
    Real = 2,
    String = 3,
    Array = 4,
    Instance = 5,
    Object = 6,
    Sprite = 7,
    Background = 8,
    Globals = 9,
    Color = 10,
    Room = 11,
    File = 12,
    Sound = 13,
    List = 14,
    Path = 15,
    Grid = 16,
    Surface = 17,
    Pair = 18,
    Font = 19,
    Box = 20,
    Alarms = 21,
    Alarm = 22,
};
constexpr int32_t kKindCount = 23;

// Global numbers run 0..1448; a globals value holds a table of this shape.
constexpr int32_t kGlobalCount = 1449;

class GMLObject;
class GMLObjectInstance;
class InstanceAlarms;
class GMLAlarmInstance;
struct ResourceHandle;
struct IndexRecord;
struct GMLColor;
struct GMLPath;
struct GMLGrid;
struct GMLPair;
struct GMLBox;
struct GMLArray;
struct GMLList;
struct GMLVarTable;
class GMLVarHandle;

// The text that kinds without one answer.
const std::u16string& noText();

// Every operation of a GML variable. Conversions answer a neutral result (0, 0.0, false,
// null) for a kind that has no such meaning; assignments and compound assignments leave a
// kind they do not serve unchanged and return this variable. Nothing raises an error.
class IGMLVar
{
public:
    virtual GMLVarKind type() = 0;
    virtual ~IGMLVar() = default;

    virtual int32_t to_int() = 0;
    virtual uint32_t to_uint() = 0; // array indices
    // The element count of an array value, without growing it; 0 for every other kind.
    virtual uint32_t array_length() = 0;
    virtual double to_real() = 0;
    virtual bool is_true() = 0;
    virtual GMLObject* as_object() = 0;
    virtual GMLObjectInstance* as_instance() = 0;
    virtual ResourceHandle* as_sprite() = 0;
    virtual ResourceHandle* as_background() = 0;
    // The text of a string; a none value becomes the empty string first. Other kinds
    // answer an empty text that nobody owns.
    virtual const std::u16string& as_string() = 0;
    virtual GMLColor* as_color() = 0;
    virtual IndexRecord* as_room() = 0;
    virtual IndexRecord* as_file() = 0;
    virtual IndexRecord* as_sound() = 0;
    virtual GMLList* as_list() = 0;
    virtual GMLPath* as_path() = 0;
    virtual GMLGrid* as_grid() = 0;
    virtual IndexRecord* as_surface() = 0;
    virtual GMLPair* as_pair() = 0;
    virtual IndexRecord* as_font() = 0;
    virtual GMLBox* as_box() = 0;
    virtual InstanceAlarms* as_alarms() = 0;

    // The save-game form of the value: its kind as a 32-bit integer, then the kind's bytes.
    virtual void serialize(ByteStreamWriter& out) = 0;
    // Reads what serialize wrote. A damaged stream (unknown kind, impossible counts, too
    // few bytes, nesting too deep) answers its error code and leaves the value reset.
    virtual PResult deserialize(ByteStreamReader& in) = 0;

    // Element j of element i.
    virtual GMLVarHandle element2d(uint32_t i, uint32_t j) = 0;
    // The handle of element index, shared: writes through it change the element. None and
    // numbers become arrays first; indices of 2^31 and above answer a fresh empty handle.
    virtual GMLVarHandle element(uint32_t index) = 0;
    // The member variable of that number of an instance, object or global table, shared.
    virtual GMLVarHandle Get(int32_t variable) = 0;

    virtual IGMLVar& assign_box(GMLBox* box) = 0;
    virtual IGMLVar& assign_font(IndexRecord* font) = 0;
    virtual IGMLVar& assign_pair(GMLPair* pair) = 0;
    virtual IGMLVar& assign_surface(IndexRecord* surface) = 0;
    virtual IGMLVar& assign_list(GMLList* list) = 0;
    virtual IGMLVar& assign_sound(IndexRecord* sound) = 0;
    virtual IGMLVar& assign_file(IndexRecord* file) = 0;
    virtual IGMLVar& assign_room(IndexRecord* room) = 0;
    virtual IGMLVar& assign_color(const GMLColor* color) = 0;
    virtual IGMLVar& assign_background(ResourceHandle* background) = 0;
    virtual IGMLVar& assign_sprite(ResourceHandle* sprite) = 0;
    virtual IGMLVar& assign_instance(GMLObjectInstance* instance) = 0;
    virtual IGMLVar& assign_object(GMLObject* object) = 0;
    virtual IGMLVar& assign_string(const std::u16string& text) = 0;
    virtual IGMLVar& assign_value(IGMLVar& other) = 0;
    virtual IGMLVar& assign_real(double x) = 0;
    virtual IGMLVar& assign_int(int32_t n) = 0;

    virtual IGMLVar& add_assign_int(int32_t n) = 0;
    virtual IGMLVar& add_assign_string(const std::u16string& text) = 0;
    virtual IGMLVar& add_assign_real(double x) = 0;
    virtual IGMLVar& add_assign(IGMLVar& other) = 0;
    virtual IGMLVar& subtract_assign_int(int32_t n) = 0;
    virtual IGMLVar& subtract_assign_real(double x) = 0;
    virtual IGMLVar& subtract_assign(IGMLVar& other) = 0;
    virtual IGMLVar& multiply_assign_int(int32_t n) = 0;
    virtual IGMLVar& multiply_assign_real(double x) = 0;
    virtual IGMLVar& multiply_assign(IGMLVar& other) = 0;
    // Integer quotients truncate toward zero; an integer divisor of 0 leaves the value.
    virtual IGMLVar& divide_assign_int(int32_t n) = 0;
    virtual IGMLVar& divide_assign_real(double x) = 0;
    virtual IGMLVar& divide_assign(IGMLVar& other) = 0;

    virtual IGMLVar& assign_gmlvar(IGMLVar& other) { return assign_value(other); }
};

// The plain cell: a kind and an eight-byte payload. Owned payloads (string, array,
// globals, colour, file, list, path, grid, surface, pair, font, box) are released by
// reset and the destructor; sprite and background values hold one reference on their
// ResourceHandle; the rest refer to things with owners of their own.
class GMLVar final : public IGMLVar
{
public:
    GMLVar() = default;
    // The value of a kind alone: real 0.0, the empty string, an empty array, a fresh table
    // of empty globals, black; every other kind payload 0.
    explicit GMLVar(GMLVarKind kind);
    explicit GMLVar(int32_t n);
    explicit GMLVar(double x);
    explicit GMLVar(const std::u16string& text);
    explicit GMLVar(const char16_t* text);
    explicit GMLVar(GMLObjectInstance* instance);
    explicit GMLVar(GMLObject* object);
    explicit GMLVar(const GMLColor& color);
    explicit GMLVar(GMLPath* path); // takes the path (null: no path)
    explicit GMLVar(InstanceAlarms* alarms);
    explicit GMLVar(GMLAlarmInstance* alarm);
    static GMLVar construct_room(IndexRecord* room);
    static GMLVar construct_sound(IndexRecord* sound);
    // Copies int, real, string, sprite and background values; any other kind gives none.
    explicit GMLVar(IGMLVar& other);
    GMLVar(const GMLVar& other) : GMLVar(static_cast<IGMLVar&>(const_cast<GMLVar&>(other))) {}
    GMLVar(GMLVar&& other) noexcept;
    GMLVar& operator=(GMLVar&& other) noexcept;
    GMLVar& operator=(const GMLVar&) = delete;
    ~GMLVar() override { reset(); }

    // Releases the payload as the kind demands, then none.
    void reset();

    // The GML operators on values. Arithmetic writes its result into result (which may be
    // one of the operands) and returns it; comparisons answer the truth. The suffix int,
    // real or string names a plain right operand, the prefix int or real a plain number on
    // the left. Division always gives a real.
    static GMLVar& add(GMLVar& result, IGMLVar& left, IGMLVar& right);
    static GMLVar& add_int(GMLVar& result, IGMLVar& left, int32_t right);
    static GMLVar& add_real(GMLVar& result, IGMLVar& left, double right);
    static GMLVar& int_add(GMLVar& result, int32_t left, IGMLVar& right);
    static GMLVar& real_add(GMLVar& result, double left, IGMLVar& right);
    static GMLVar& add_string(GMLVar& result, IGMLVar& left, const std::u16string& right);
    static GMLVar& subtract(GMLVar& result, IGMLVar& left, IGMLVar& right);
    static GMLVar& subtract_int(GMLVar& result, IGMLVar& left, int32_t right);
    static GMLVar& subtract_real(GMLVar& result, IGMLVar& left, double right);
    static GMLVar& int_subtract(GMLVar& result, int32_t left, IGMLVar& right);
    static GMLVar& real_subtract(GMLVar& result, double left, IGMLVar& right);
    static GMLVar& multiply(GMLVar& result, IGMLVar& left, IGMLVar& right);
    static GMLVar& multiply_int(GMLVar& result, IGMLVar& left, int32_t right);
    static GMLVar& multiply_real(GMLVar& result, IGMLVar& left, double right);
    static GMLVar& int_multiply(GMLVar& result, int32_t left, IGMLVar& right);
    static GMLVar& real_multiply(GMLVar& result, double left, IGMLVar& right);
    static GMLVar& divide(GMLVar& result, IGMLVar& left, IGMLVar& right);
    static GMLVar& divide_int(GMLVar& result, IGMLVar& left, int32_t right);
    static GMLVar& divide_real(GMLVar& result, IGMLVar& left, double right);
    static GMLVar& int_divide(GMLVar& result, int32_t left, IGMLVar& right);
    static GMLVar& real_divide(GMLVar& result, double left, IGMLVar& right);
    static GMLVar& negate(GMLVar& result, IGMLVar& operand);

    static bool compare_equal(IGMLVar& left, IGMLVar& right);
    static bool compare_not_equal(IGMLVar& left, IGMLVar& right);
    static bool compare_equal_int(IGMLVar& left, int32_t right);
    static bool int_compare_equal(int32_t left, IGMLVar& right);
    static bool compare_not_equal_int(IGMLVar& left, int32_t right);
    static bool compare_equal_real(IGMLVar& left, double right);
    static bool compare_equal_bool(IGMLVar& left, bool right);
    static bool compare_less(IGMLVar& left, IGMLVar& right);
    static bool compare_less_int(IGMLVar& left, int32_t right);
    static bool compare_less_real(IGMLVar& left, double right);
    static bool real_compare_less(double left, IGMLVar& right);
    static bool compare_greater(IGMLVar& left, IGMLVar& right);
    static bool compare_greater_int(IGMLVar& left, int32_t right);
    static bool compare_greater_real(IGMLVar& left, double right);
    static bool real_compare_greater(double left, IGMLVar& right);
    static bool compare_less_equal(IGMLVar& left, IGMLVar& right);
    static bool compare_less_equal_int(IGMLVar& left, int32_t right);
    static bool compare_greater_equal(IGMLVar& left, IGMLVar& right);
    static bool compare_greater_equal_int(IGMLVar& left, int32_t right);
    static bool int_compare_greater_equal(int32_t left, IGMLVar& right);
    static bool real_compare_greater_equal(double left, IGMLVar& right);

    GMLVarKind type() override { return m_kind; }
    int32_t to_int() override;
    uint32_t to_uint() override;
    uint32_t array_length() override;
    double to_real() override;
    bool is_true() override;
    GMLObject* as_object() override;
    GMLObjectInstance* as_instance() override;
    ResourceHandle* as_sprite() override;
    ResourceHandle* as_background() override;
    const std::u16string& as_string() override;
    GMLColor* as_color() override;
    IndexRecord* as_room() override;
    IndexRecord* as_file() override;
    IndexRecord* as_sound() override;
    GMLList* as_list() override;
    GMLPath* as_path() override;
    GMLGrid* as_grid() override;
    IndexRecord* as_surface() override;
    GMLPair* as_pair() override;
    IndexRecord* as_font() override;
    GMLBox* as_box() override;
    InstanceAlarms* as_alarms() override;

    void serialize(ByteStreamWriter& out) override;
    PResult deserialize(ByteStreamReader& in) override;

    GMLVarHandle element2d(uint32_t i, uint32_t j) override;
    GMLVarHandle element(uint32_t index) override;
    GMLVarHandle Get(int32_t variable) override;

    GMLVar& assign_box(GMLBox* box) override;
    GMLVar& assign_font(IndexRecord* font) override;
    GMLVar& assign_pair(GMLPair* pair) override;
    GMLVar& assign_surface(IndexRecord* surface) override;
    GMLVar& assign_list(GMLList* list) override;
    GMLVar& assign_sound(IndexRecord* sound) override;
    GMLVar& assign_file(IndexRecord* file) override;
    GMLVar& assign_room(IndexRecord* room) override;
    GMLVar& assign_color(const GMLColor* color) override;
    GMLVar& assign_background(ResourceHandle* background) override;
    GMLVar& assign_sprite(ResourceHandle* sprite) override;
    GMLVar& assign_instance(GMLObjectInstance* instance) override;
    GMLVar& assign_object(GMLObject* object) override;
    GMLVar& assign_string(const std::u16string& text) override;
    GMLVar& assign_value(IGMLVar& other) override;
    GMLVar& assign_real(double x) override;
    GMLVar& assign_int(int32_t n) override;

    GMLVar& add_assign_int(int32_t n) override;
    GMLVar& add_assign_string(const std::u16string& text) override;
    GMLVar& add_assign_real(double x) override;
    GMLVar& add_assign(IGMLVar& other) override;
    GMLVar& subtract_assign_int(int32_t n) override;
    GMLVar& subtract_assign_real(double x) override;
    GMLVar& subtract_assign(IGMLVar& other) override;
    GMLVar& multiply_assign_int(int32_t n) override;
    GMLVar& multiply_assign_real(double x) override;
    GMLVar& multiply_assign(IGMLVar& other) override;
    GMLVar& divide_assign_int(int32_t n) override;
    GMLVar& divide_assign_real(double x) override;
    GMLVar& divide_assign(IGMLVar& other) override;

    enum class Arithmetic
    {
        Add,
        Subtract,
        Multiply,
        Divide
    };

private:
    friend class GMLObjectInstance; // reads its variables at the depth of its own record
    friend class GMLVarHandle;      // reads its value as the handle that holds it

    union Payload
    {
        int32_t i;
        double r;
        void* p;
        std::u16string* string;
        GMLArray* array;
        GMLObjectInstance* instance;
        GMLObject* object;
        ResourceHandle* resource;
        GMLVarTable* globals;
        GMLColor* color;
        IndexRecord* record;
        GMLList* list;
        GMLPath* path;
        GMLGrid* grid;
        GMLPair* pair;
        GMLBox* box;
        InstanceAlarms* alarms;
        GMLAlarmInstance* alarm;
    };

    // Reads one value nested depth levels deep in arrays, lists and global tables; self is the
    // handle holding this value, when there is one (an instance value read is listed by it).
    PResult deserializeAt(ByteStreamReader& in, int depth, const GMLVarHandle* self);
    PResult readPayload(ByteStreamReader& in, int depth, const GMLVarHandle* self);

    void setPointer(GMLVarKind kind, void* payload);
    void setCounter(int32_t counter); // of the alarm an alarm value holds
    void becomeArray();
    GMLVar& combine(Arithmetic op, GMLVarKind rightKind, int32_t n, double x);
    GMLVar& combineValue(Arithmetic op, IGMLVar& other);

    GMLVarKind m_kind = GMLVarKind::None;
    Payload m_payload{.p = nullptr};
};

// Plain division of two numbers as doubles.
inline double int_divide_int(int32_t a, int32_t b)
{
    return double(a) / b;
}
inline double real_divide_real(double a, double b)
{
    return a / b;
}
inline double real_divide_int(double a, int32_t b)
{
    return a / b;
}

// A shared reference to a pooled value: a pooled reference count and a pooled value
// block. Copying a handle shares the value; the last release destroys the value and
// gives both blocks back. A handle whose blocks could not be had (a pool ran dry) holds
// neither: it reads as none and every operation on it does nothing.
class GMLVarHandle
{
public:
    // The element of a handle array: a none value.
    GMLVarHandle();
    GMLVarHandle(const GMLVarHandle& other) noexcept; // shares
    GMLVarHandle(GMLVarHandle&& other) noexcept : m_refCount(other.m_refCount), m_value(other.m_value)
    {
        other.m_refCount = nullptr;
        other.m_value = nullptr;
    }
    GMLVarHandle& operator=(GMLVarHandle&& other) noexcept;
    // Copying a value into a variable is assign; re-pointing a handle is rebind.
    GMLVarHandle& operator=(const GMLVarHandle&) = delete;
    ~GMLVarHandle() { release(); }

    static GMLVarHandle from_type(GMLVarKind kind);
    static GMLVarHandle from_int(int32_t n);
    static GMLVarHandle from_real(double x);
    static GMLVarHandle from_string(const std::u16string& text);
    static GMLVarHandle from_cstring(const char16_t* text); // the game code's literals
    static GMLVarHandle from_value(IGMLVar& value);        // GMLVar's copy rule
    static GMLVarHandle from_instance(GMLObjectInstance* instance);
    static GMLVarHandle from_object(GMLObject* object);
    static GMLVarHandle from_path(GMLPath* path);
    static GMLVarHandle from_alarm(GMLAlarmInstance* alarm);
    static GMLVarHandle from_alarms(InstanceAlarms* alarms); // an instance's alarm list
    static GMLVarHandle from_sound(IndexRecord* sound);
    static GMLVarHandle from_color(const GMLColor& color);
    // A fresh count for a value object already built in a value-pool block; the last
    // release destroys it and returns the block there.
    static GMLVarHandle from_var(IGMLVar* value);
    // A handle that holds nothing.
    static GMLVarHandle none() { return GMLVarHandle(nullptr, nullptr); }

    // Builds a none handle in raw storage without looking at what it held.
    static void construct_empty(GMLVarHandle* storage);
    // Builds in raw storage a handle sharing other's value.
    static void copy_construct(GMLVarHandle* storage, const GMLVarHandle& other);
    // Lets go of what the handle held, then holds value (a value-pool block) with a fresh count.
    void rebind(IGMLVar* value);
    // Drops this handle's share; the last share destroys the value. The handle then holds nothing.
    void release();

    bool holds_value() const { return m_value != nullptr; }
    IGMLVar* value() const { return m_value; }
    int32_t use_count() const { return m_refCount ? *m_refCount : 0; }

    GMLVarKind type() const { return m_value ? m_value->type() : GMLVarKind::None; }
    int32_t to_int() const { return m_value ? m_value->to_int() : 0; }
    uint32_t to_uint() const { return m_value ? m_value->to_uint() : 0; }
    uint32_t array_length() const { return m_value ? m_value->array_length() : 0; }
    double to_real() const { return m_value ? m_value->to_real() : 0.0; }
    bool is_true() const { return m_value && m_value->is_true(); }
    GMLObject* as_object() const { return m_value ? m_value->as_object() : nullptr; }
    GMLObjectInstance* as_instance() const { return m_value ? m_value->as_instance() : nullptr; }
    ResourceHandle* as_sprite() const { return m_value ? m_value->as_sprite() : nullptr; }
    ResourceHandle* as_background() const { return m_value ? m_value->as_background() : nullptr; }
    const std::u16string& as_string() const;
    GMLColor* as_color() const { return m_value ? m_value->as_color() : nullptr; }
    IndexRecord* as_room() const { return m_value ? m_value->as_room() : nullptr; }
    IndexRecord* as_file() const { return m_value ? m_value->as_file() : nullptr; }
    IndexRecord* as_sound() const { return m_value ? m_value->as_sound() : nullptr; }
    GMLList* as_list() const { return m_value ? m_value->as_list() : nullptr; }
    GMLPath* as_path() const { return m_value ? m_value->as_path() : nullptr; }
    GMLGrid* as_grid() const { return m_value ? m_value->as_grid() : nullptr; }
    IndexRecord* as_surface() const { return m_value ? m_value->as_surface() : nullptr; }
    GMLPair* as_pair() const { return m_value ? m_value->as_pair() : nullptr; }
    IndexRecord* as_font() const { return m_value ? m_value->as_font() : nullptr; }
    GMLBox* as_box() const { return m_value ? m_value->as_box() : nullptr; }
    InstanceAlarms* as_alarms() const { return m_value ? m_value->as_alarms() : nullptr; }

    GMLVarHandle element(uint32_t index) const;
    GMLVarHandle element2d(uint32_t i, uint32_t j) const;
    GMLVarHandle Get(int32_t variable) const;

    // Writes nothing / reads nothing when the handle holds no value.
    void serialize(ByteStreamWriter& out) const
    {
        if (m_value)
            m_value->serialize(out);
    }
    PResult deserialize(ByteStreamReader& in) const;

    // Copies other's value into this handle's own value; the handles stay as they are.
    GMLVarHandle& assign(const GMLVarHandle& other);
    GMLVarHandle& assign_value(IGMLVar& other) { return apply(&IGMLVar::assign_value, other); }
    GMLVarHandle& assign_int(int32_t n) { return apply(&IGMLVar::assign_int, n); }
    GMLVarHandle& assign_real(double x) { return apply(&IGMLVar::assign_real, x); }
    GMLVarHandle& assign_string(const std::u16string& text) { return apply(&IGMLVar::assign_string, text); }
    GMLVarHandle& assign_instance(GMLObjectInstance* instance) { return apply(&IGMLVar::assign_instance, instance); }
    GMLVarHandle& assign_object(GMLObject* object) { return apply(&IGMLVar::assign_object, object); }
    GMLVarHandle& assign_sprite(ResourceHandle* sprite) { return apply(&IGMLVar::assign_sprite, sprite); }
    GMLVarHandle& assign_background(ResourceHandle* background)
    {
        return apply(&IGMLVar::assign_background, background);
    }
    GMLVarHandle& assign_color(const GMLColor* color) { return apply(&IGMLVar::assign_color, color); }
    GMLVarHandle& assign_room(IndexRecord* room) { return apply(&IGMLVar::assign_room, room); }
    GMLVarHandle& assign_file(IndexRecord* file) { return apply(&IGMLVar::assign_file, file); }
    GMLVarHandle& assign_sound(IndexRecord* sound) { return apply(&IGMLVar::assign_sound, sound); }
    GMLVarHandle& assign_font(IndexRecord* font) { return apply(&IGMLVar::assign_font, font); }
    GMLVarHandle& assign_surface(IndexRecord* surface) { return apply(&IGMLVar::assign_surface, surface); }
    GMLVarHandle& assign_list(GMLList* list) { return apply(&IGMLVar::assign_list, list); }
    GMLVarHandle& assign_pair(GMLPair* pair) { return apply(&IGMLVar::assign_pair, pair); }
    GMLVarHandle& assign_box(GMLBox* box) { return apply(&IGMLVar::assign_box, box); }

    GMLVarHandle& add_assign(const GMLVarHandle& other) { return applyHandle(&IGMLVar::add_assign, other); }
    GMLVarHandle& add_assign_int(int32_t n) { return apply(&IGMLVar::add_assign_int, n); }
    GMLVarHandle& add_assign_real(double x) { return apply(&IGMLVar::add_assign_real, x); }
    GMLVarHandle& add_assign_string(const std::u16string& text) { return apply(&IGMLVar::add_assign_string, text); }
    GMLVarHandle& subtract_assign(const GMLVarHandle& other) { return applyHandle(&IGMLVar::subtract_assign, other); }
    GMLVarHandle& subtract_assign_int(int32_t n) { return apply(&IGMLVar::subtract_assign_int, n); }
    GMLVarHandle& subtract_assign_real(double x) { return apply(&IGMLVar::subtract_assign_real, x); }
    GMLVarHandle& multiply_assign(const GMLVarHandle& other) { return applyHandle(&IGMLVar::multiply_assign, other); }
    GMLVarHandle& multiply_assign_int(int32_t n) { return apply(&IGMLVar::multiply_assign_int, n); }
    GMLVarHandle& multiply_assign_real(double x) { return apply(&IGMLVar::multiply_assign_real, x); }
    GMLVarHandle& divide_assign(const GMLVarHandle& other) { return applyHandle(&IGMLVar::divide_assign, other); }
    GMLVarHandle& divide_assign_int(int32_t n) { return apply(&IGMLVar::divide_assign_int, n); }
    GMLVarHandle& divide_assign_real(double x) { return apply(&IGMLVar::divide_assign_real, x); }

    // The operators of GMLVar on handles: arithmetic answers a new handle (count 1) and leaves
    // the operands as they are; a handle that holds nothing takes part as none.
    static GMLVarHandle add(const GMLVarHandle& left, const GMLVarHandle& right);
    static GMLVarHandle add_int(const GMLVarHandle& left, int32_t right);
    static GMLVarHandle add_real(const GMLVarHandle& left, double right);
    static GMLVarHandle int_add(int32_t left, const GMLVarHandle& right);
    static GMLVarHandle real_add(double left, const GMLVarHandle& right);
    static GMLVarHandle add_string(const GMLVarHandle& left, const std::u16string& right);
    static GMLVarHandle subtract(const GMLVarHandle& left, const GMLVarHandle& right);
    static GMLVarHandle subtract_int(const GMLVarHandle& left, int32_t right);
    static GMLVarHandle subtract_real(const GMLVarHandle& left, double right);
    static GMLVarHandle int_subtract(int32_t left, const GMLVarHandle& right);
    static GMLVarHandle real_subtract(double left, const GMLVarHandle& right);
    static GMLVarHandle multiply(const GMLVarHandle& left, const GMLVarHandle& right);
    static GMLVarHandle multiply_int(const GMLVarHandle& left, int32_t right);
    static GMLVarHandle multiply_real(const GMLVarHandle& left, double right);
    static GMLVarHandle int_multiply(int32_t left, const GMLVarHandle& right);
    static GMLVarHandle real_multiply(double left, const GMLVarHandle& right);
    static GMLVarHandle divide(const GMLVarHandle& left, const GMLVarHandle& right);
    static GMLVarHandle divide_int(const GMLVarHandle& left, int32_t right);
    static GMLVarHandle divide_real(const GMLVarHandle& left, double right);
    static GMLVarHandle int_divide(int32_t left, const GMLVarHandle& right);
    static GMLVarHandle real_divide(double left, const GMLVarHandle& right);
    static GMLVarHandle negate(const GMLVarHandle& operand);
    // The quotient as a plain double; the operands are shared for the call.
    static double divide_as_real(GMLVarHandle left, GMLVarHandle right);
    static double divide_int_as_real(GMLVarHandle left, int32_t right);
    static double divide_real_as_real(GMLVarHandle left, double right);
    static double int_divide_as_real(int32_t left, GMLVarHandle right);
    static double real_divide_as_real(double left, GMLVarHandle right);

    static bool compare_equal(const GMLVarHandle& left, const GMLVarHandle& right);
    static bool compare_not_equal(const GMLVarHandle& left, const GMLVarHandle& right);
    static bool compare_equal_int(const GMLVarHandle& left, int32_t right);
    static bool int_compare_equal(int32_t left, const GMLVarHandle& right);
    static bool compare_not_equal_int(const GMLVarHandle& left, int32_t right);
    static bool compare_equal_real(const GMLVarHandle& left, double right);
    static bool compare_equal_bool(const GMLVarHandle& left, bool right);
    static bool compare_less(const GMLVarHandle& left, const GMLVarHandle& right);
    static bool compare_less_int(const GMLVarHandle& left, int32_t right);
    static bool compare_less_real(const GMLVarHandle& left, double right);
    static bool real_compare_less(double left, const GMLVarHandle& right);
    static bool compare_greater(const GMLVarHandle& left, const GMLVarHandle& right);
    static bool compare_greater_int(const GMLVarHandle& left, int32_t right);
    static bool compare_greater_real(const GMLVarHandle& left, double right);
    static bool real_compare_greater(double left, const GMLVarHandle& right);
    static bool compare_less_equal(const GMLVarHandle& left, const GMLVarHandle& right);
    static bool compare_less_equal_int(const GMLVarHandle& left, int32_t right);
    static bool compare_greater_equal(const GMLVarHandle& left, const GMLVarHandle& right);
    static bool compare_greater_equal_int(const GMLVarHandle& left, int32_t right);
    static bool int_compare_greater_equal(int32_t left, const GMLVarHandle& right);
    static bool real_compare_greater_equal(double left, const GMLVarHandle& right);

private:
    GMLVarHandle(int32_t* refCount, IGMLVar* value) : m_refCount(refCount), m_value(value) {}
    // A handle on a new value block holding value, or one holding nothing.
    static GMLVarHandle make(GMLVar&& value);

    template <class Argument, class Parameter>
    GMLVarHandle& apply(IGMLVar& (IGMLVar::*operation)(Parameter), Argument&& argument)
    {
        if (m_value)
            (m_value->*operation)(argument);
        return *this;
    }
    // A handle operand that holds nothing takes part as a none value.
    GMLVarHandle& applyHandle(IGMLVar& (IGMLVar::*operation)(IGMLVar&), const GMLVarHandle& other);

    int32_t* m_refCount;
    IGMLVar* m_value;
};

} // namespace gml
