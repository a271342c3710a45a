/*
 * Describes fixed-size binary records as constexpr tables and turns a record into bytes by walking
 * them. A Field ties a key and a byte offset to a pointer to member, and a RecordLayout gathers a
 * record type's fields with its kind word and total size. checkRecordNames and emitRecord are
 * templates over those tables, so they take up a new field from its table entry, provided the
 * layout's size still covers it. Names are checked first, because emitRecord returns no result
 * that could report a bad one.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/data_kit/asset_tables.h"

// Where each field of a fixed-size record lies, and the key that names it in build sources
// and dumps. Writers, the source parser and the dump all go by these tables.
namespace Vellmark::DataKit {

// Each entry sets exactly one of m_number and m_text. Text entries pass nullptr for m_number to
// reach m_text by position, and emitRecord tests m_text first, so an entry with neither would go
// through a null member pointer.
template <class R>
struct Field
{
    const char* m_key;
    int32_t m_offset;                  // -1: the value is not stored in the record
    int32_t R::*m_number = nullptr;    // an i32 (or u32) at the offset
    std::string R::*m_text = nullptr;  // or a zero-terminated text field
    // The field's width in the record, 0 for numbers. What follows a text starts at m_offset plus
    // this or later: a Sound's name at 8, 40 wide, is followed by the volume at 48.
    uint32_t m_textSize = 0;
};

template <class R>
struct RecordLayout
{
    const char* m_kind;
    uint32_t m_size;
    // A view, not a copy: the field arrays below are inline constexpr, so their static storage
    // keeps it valid.
    std::span<const Field<R>> m_fields;
    int32_t R::*m_index = nullptr; // the resource index, for records kept in a map
    uint32_t m_capacity = 0;       // of that map
};

inline constexpr Field<Sound> kSoundFields[] = {
    {"index", 0, &Sound::m_index}, {"name", 8, nullptr, &Sound::m_name, 40}, {"volume", 48, &Sound::m_volume}};
inline constexpr Field<Font> kFontFields[] = {{"index", 0, &Font::m_index}, {"name", 4, nullptr, &Font::m_name, 40}};
// The index is not in the bytes, so the record opens with 4 zero bytes before the name.
inline constexpr Field<Background> kBackgroundFields[] = {{"index", -1, &Background::m_index},
                                                          {"name", 4, nullptr, &Background::m_name, 72},
                                                          {"width", 76, &Background::m_width},
                                                          {"height", 80, &Background::m_height}};
// The frames field ends at 40 and the name begins at 56, so bytes 40 to 55 come out as zeros.
inline constexpr Field<Sprite> kSpriteFields[] = {
    {"index", 0, &Sprite::m_index},       {"width", 4, &Sprite::m_width},
    {"height", 8, &Sprite::m_height},     {"xorigin", 12, &Sprite::m_xOrigin},
    {"yorigin", 16, &Sprite::m_yOrigin},  {"left", 20, &Sprite::m_boxLeft},
    {"right", 24, &Sprite::m_boxRight},   {"top", 28, &Sprite::m_boxTop},
    {"bottom", 32, &Sprite::m_boxBottom}, {"frames", 36, &Sprite::m_frames},
    {"name", 56, nullptr, &Sprite::m_name, 56}, {"flags", 112, &Sprite::m_flags}};
inline constexpr Field<Object> kObjectFields[] = {
    {"index", 0, &Object::m_index},          {"sprite", 4, &Object::m_sprite},  {"depth", 8, &Object::m_depth},
    {"parent", 12, &Object::m_parent},       {"mask", 16, &Object::m_mask},     {"solid", 20, &Object::m_solid},
    {"visible", 24, &Object::m_visible},     {"persistent", 28, &Object::m_persistent},
    {"collision", 32, &Object::m_collision}, {"pooling", 36, &Object::m_pooling}};

inline constexpr Field<Room> kRoomFields[] = {
    {"index", 0, &Room::m_index},           {"width", 4, &Room::m_width},   {"height", 8, &Room::m_height},
    {"persistent", 12, &Room::m_persistent}, {"viewsenabled", 16, &Room::m_viewsEnabled}, {"speed", 20, &Room::m_speed},
    {"colour", 24, &Room::m_colour}};
inline constexpr Field<View> kViewFields[] = {
    {"visible", 0, &View::m_visible}, {"xview", 4, &View::m_xView},     {"yview", 8, &View::m_yView},
    {"wview", 12, &View::m_wView},    {"hview", 16, &View::m_hView},    {"xport", 20, &View::m_xPort},
    {"yport", 24, &View::m_yPort},    {"wport", 28, &View::m_wPort},    {"hport", 32, &View::m_hPort},
    {"hborder", 36, &View::m_hBorder}, {"vborder", 40, &View::m_vBorder}, {"hspeed", 44, &View::m_hSpeed},
    {"vspeed", 48, &View::m_vSpeed},  {"object", 52, &View::m_object}};
inline constexpr Field<Tile> kTileFields[] = {
    {"x", 0, &Tile::m_x},         {"y", 4, &Tile::m_y},          {"background", 8, &Tile::m_background},
    {"left", 12, &Tile::m_left},  {"top", 16, &Tile::m_top},     {"width", 20, &Tile::m_width},
    {"height", 24, &Tile::m_height}, {"depth", 28, &Tile::m_depth}};
inline constexpr Field<PlacedInstance> kInstanceFields[] = {{"id", 0, &PlacedInstance::m_id},
                                                            {"object", 4, &PlacedInstance::m_object},
                                                            {"x", 8, &PlacedInstance::m_x},
                                                            {"y", 12, &PlacedInstance::m_y}};
inline constexpr Field<RoomBackground> kRoomBackgroundFields[] = {
    {"visible", 0, &RoomBackground::m_visible},   {"foreground", 4, &RoomBackground::m_foreground},
    {"background", 8, &RoomBackground::m_background}, {"x", 12, &RoomBackground::m_x},
    {"y", 16, &RoomBackground::m_y},              {"htiled", 20, &RoomBackground::m_hTiled},
    {"vtiled", 24, &RoomBackground::m_vTiled},    {"hspeed", 28, &RoomBackground::m_hSpeed},
    {"vspeed", 32, &RoomBackground::m_vSpeed},    {"stretch", 36, &RoomBackground::m_stretch}};

inline constexpr RecordLayout<Sound> kSoundLayout{"sound", 60, kSoundFields, &Sound::m_index, kSoundCapacity};
inline constexpr RecordLayout<Font> kFontLayout{"font", 44, kFontFields, &Font::m_index, kFontCapacity};
inline constexpr RecordLayout<Background> kBackgroundLayout{"background", 84, kBackgroundFields, &Background::m_index, kBackgroundCapacity};
inline constexpr RecordLayout<Sprite> kSpriteLayout{"sprite", 116, kSpriteFields, &Sprite::m_index, kSpriteCapacity};
inline constexpr RecordLayout<Object> kObjectLayout{"object", 40, kObjectFields, &Object::m_index, kObjectCapacity};
inline constexpr RecordLayout<Room> kRoomLayout{"room", 28, kRoomFields, &Room::m_index, kRoomCapacity};
// From here on the layouts leave m_index null and m_capacity 0, so code that keys records by index
// must not rely on either.
inline constexpr RecordLayout<View> kViewLayout{"view", 56, kViewFields};
inline constexpr RecordLayout<Tile> kTileLayout{"tile", 32, kTileFields};
// The last field, y, ends at 16, so the size of 20 leaves 4 trailing zero bytes.
inline constexpr RecordLayout<PlacedInstance> kInstanceLayout{"instance", 20, kInstanceFields};
inline constexpr RecordLayout<RoomBackground> kRoomBackgroundLayout{"roombackground", 40, kRoomBackgroundFields};

// The record's bytes: every stored field at its offset (the tables list them in offset
// order), the gaps and the rest zero. Names must have been checked (checkRecordNames).
template <class R>
void emitRecord(ByteEmitter& out, const RecordLayout<R>& layout, const R& record)
{
    // Offsets count from here, since the emitter may already hold earlier output.
    size_t start = out.position();
    for (const Field<R>& f : layout.m_fields) {
        if (f.m_offset < 0)
            continue;
        // The subtraction below is unsigned: a field listed out of order, or overlapping the one
        // before it, would wrap to a huge count of zeros.
        VUDAD_ASSERT_MSG(start + size_t(f.m_offset) >= out.position(), "fields listed in offset order");
        out.zeros(start + size_t(f.m_offset) - out.position());
        if (f.m_text)
            out.text(record.*f.m_text, f.m_textSize);
        else
            out.i32(record.*f.m_number);
    }
    // For a Sound, the index ends at 4, 4 zeros lead to the name at 8, the volume runs from 48 to
    // 52, and 8 zeros here fill the record to 60.
    VUDAD_ASSERT(start + layout.m_size >= out.position());
    out.zeros(start + layout.m_size - out.position());
}

template <class R>
PResult checkRecordNames(const RecordLayout<R>& layout, const R& record, const std::string& what,
                         const WriteOptions& options)
{
    for (const Field<R>& f : layout.m_fields) {
        if (f.m_text) {
            // A result that tests true is a refusal and ends the walk, so the caller gets the
            // first bad name's result only.
            if (PResult result = checkName(record.*f.m_text, f.m_textSize, what, options))
                return result;
        }
    }
    return Vudad::Result::Ok;
}

} // namespace Vellmark::DataKit
