#pragma once

// Save games put together field by field from their byte layout, for the save dump's tests and
// the seeds of its fuzz target.
#include "tools/data_kit/byte_emitter.h"

#include <functional>
#include <string_view>

namespace SaveGameBytes {

using Vellmark::DataKit::ByteEmitter;
using Vellmark::DataKit::Bytes;
using Part = std::function<void(ByteEmitter&)>;

constexpr uint32_t kEndOfEntries = 0xDEADBEEF;

inline void real(ByteEmitter& out, double x)
{
    out.bytes(&x, 8);
}

inline void intValue(ByteEmitter& out, int32_t n)
{
    out.u32(1);
    out.i32(n);
}

inline void realValue(ByteEmitter& out, double x)
{
    out.u32(2);
    real(out, x);
}

inline void stringValue(ByteEmitter& out, std::u16string_view text)
{
    out.u32(3);
    out.i32(int32_t(text.size()));
    if (!text.empty()) {
        out.bytes(text.data(), text.size() * 2);
        out.u16(0);
    }
}

inline void noneValues(ByteEmitter& out, int count)
{
    for (int i = 0; i < count; ++i)
        out.u32(0);
}

// No tiles, next id 0, no layers.
inline void noTiles(ByteEmitter& out)
{
    out.zeros(12);
}

// One room's slot and state record: a stored room's block is the whole 32768-byte state area.
inline void room(ByteEmitter& out, int32_t slot, uint8_t persistent, bool stored, const Part& values,
                 const Part& tiles, const Part& instances)
{
    out.i32(slot);
    out.i32(slot);
    out.u8(persistent);
    out.u8(0);
    size_t lengthAt = out.position();
    out.u32(0);
    size_t blockAt = out.position();
    values(out);
    tiles(out);
    if (stored)
        out.zeros(32768 - (out.position() - blockAt));
    out.patchU32(lengthAt, uint32_t(out.position() - blockAt));
    tiles(out);
    instances(out);
}

// A room of none values, no tiles and no instances.
inline void plainRoom(ByteEmitter& out, int32_t slot)
{
    room(
        out, slot, 0, false, [](ByteEmitter& o) { noneValues(o, 22); }, noTiles,
        [](ByteEmitter& o) { o.u32(0); });
}

struct SaveParts
{
    Part globals = [](ByteEmitter&) {};
    Part builtins = [](ByteEmitter& out) { noneValues(out, 24); };
    uint32_t counter = 100000;
    int32_t current = -1;
    Part rooms = [](ByteEmitter&) {};
};

// Marker, globals (the entries, then the end word), the 24 built-ins, counter, the rooms section
// (current room index, the rooms, the end word), end marker.
inline Bytes saveGame(const SaveParts& parts)
{
    Bytes bytes;
    ByteEmitter out(bytes);
    out.bytes("__VELLMARK__182__SAVE__BEGIN__");
    out.u8(0);
    parts.globals(out);
    out.u32(kEndOfEntries);
    parts.builtins(out);
    out.u32(parts.counter);
    out.i32(parts.current);
    parts.rooms(out);
    out.u32(kEndOfEntries);
    out.bytes("__VELLMARK__182__SAVE__END__");
    out.u8(0);
    return bytes;
}

// Two globals, a persistent room left (one tile), the current room with two instances, one
// holding an alarm and the other the first instance in a variable. The room left has its whole
// 32768-byte state area, as the game writes it, unless it is cut short for quicker tests.
inline Bytes smallState(bool wholeStateArea = true)
{
    auto builtins = [](ByteEmitter& out) {
        intValue(out, 640);
        intValue(out, 480);
        intValue(out, 30);
        out.u32(4); // view_xview
        out.u32(1);
        realValue(out, 0.5);
        noneValues(out, 15);
        stringValue(out, u".");
        out.u32(11); // room
        out.u32(3);
        intValue(out, 0);
        intValue(out, 0);
        intValue(out, 0);
    };
    auto storedValues = [](ByteEmitter& out) {
        out.u32(4); // view_angle
        out.u32(1);
        realValue(out, 0.0);
        noneValues(out, 16);
        intValue(out, 30);
        noneValues(out, 2);
        out.u32(10); // background_color
        real(out, 0.0);
        real(out, 0.0);
        real(out, 1.0);
        noneValues(out, 1);
    };
    auto oneTile = [](ByteEmitter& out) {
        out.u32(1);
        out.u32(1);
        for (int32_t word : {0, 16, 32, 5, 0, 0, 16, 16, 100})
            out.i32(word);
        float alpha = 1.0f;
        out.bytes(&alpha, 4);
        out.u32(1);
        out.i32(100);
        out.u8(0);
    };
    auto instances = [](ByteEmitter& out) {
        out.u32(2);
        for (int32_t word : {10, 100001, 0, 0, 100001, 10})
            out.i32(word);
        out.u32(0); // alarm: the list, owner, alarm 1 at 30
        out.u32(21);
        out.i32(100001);
        out.u32(1);
        out.i32(30);
        out.u32(kEndOfEntries);
        out.u32(35); // sprite_index
        out.i32(2);
        out.u32(46); // x
        real(out, 32.5);
        out.u32(49); // y
        real(out, 48.0);
        out.u32(kEndOfEntries);
        for (int32_t word : {11, 100002, 0, 0, 100002, 11})
            out.i32(word);
        out.u32(46);
        real(out, 0.0);
        out.u32(300); // the first instance, whole
        out.u32(5);
        out.i32(100001);
        out.i32(10);
        out.u32(46);
        real(out, 32.5);
        out.u32(kEndOfEntries);
        out.u32(kEndOfEntries);
    };
    return saveGame(
        {.globals =
             [](ByteEmitter& out) {
                 out.u32(5);
                 intValue(out, 7);
                 out.u32(1448);
                 stringValue(out, u"caf\u00e9");
             },
         .builtins = builtins,
         .counter = 100002,
         .current = 3,
         .rooms =
             [&](ByteEmitter& out) {
                 room(out, 2, 1, wholeStateArea, storedValues, oneTile, [](ByteEmitter& o) { o.u32(0); });
                 room(
                     out, 3, 0, false, [](ByteEmitter& o) { noneValues(o, 22); }, noTiles, instances);
             }});
}

} // namespace SaveGameBytes
