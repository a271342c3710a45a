// The save dump against saves put together byte by byte.
#include "tests/tools/data_kit/save_game_bytes.h"
#include "tools/data_kit/dump.h"
#include "tools/data_kit/save_dump.h"

#include <gtest/gtest.h>

namespace DataKitTest {
namespace {

using namespace SaveGameBytes;
using Vellmark::DataKit::dumpData;
using Vellmark::DataKit::dumpSaveGame;
namespace Result = Vudad::Result;

// Builds the lines the dump writes for variables of kind 0, which have no payload after the kind
// word. The names have to be given in the order the save stores them, because the expected dump is
// compared as one whole text: noneLines("builtin/", {"view_yview"}) gives "builtin/view_yview
// kind=0\n".
std::string noneLines(const std::string& prefix, std::initializer_list<const char*> names)
{
    std::string text;
    for (const char* name : names)
        text += prefix + name + " kind=0\n";
    return text;
}

// Returns the last line with its newline kept, which is why the tests that compare it add "\n" to
// the expected fault.
std::string lastLine(const std::string& text)
{
    // The search starts at the second character from the end to step over the newline that closes
    // the last line. For "a\nb\n" it starts at index 2, finds the newline at 1 and returns "b\n";
    // a text of a single line has no earlier newline and comes back whole.
    size_t start = text.rfind('\n', text.size() - 2);
    return text.substr(start == std::string::npos ? 0 : start + 1);
}

// Compares the dump of a whole save as one string, so a missing, extra or reordered line fails it.
// It goes through dumpData with a file name, where the other tests call dumpSaveGame directly, and
// so also covers the way from the general dump to the save dump.
TEST(SaveDump, ASmallStateIsListedFieldByField)
{
    const Bytes save = smallState();
    const std::string expected =
        "marker/begin at=0 text=\"__VELLMARK__182__SAVE__BEGIN__\"\n"
        "global/5 kind=1 int=7\n"
        "global/1448 kind=3 units=4 text=\"caf\u00e9\"\n"
        "globals count=2\n"
        "builtin/room_width kind=1 int=640\n"
        "builtin/room_height kind=1 int=480\n"
        "builtin/room_speed kind=1 int=30\n"
        "builtin/view_xview kind=4 count=1\n"
        "builtin/view_xview/0 kind=2 real=0.5\n" +
        noneLines("builtin/",
                  {"view_yview", "view_wview", "view_hview", "view_hport", "view_wport", "view_xport",
                   "view_yport", "view_object", "view_hspeed", "view_vspeed", "view_hborder", "view_vborder",
                   "view_visible", "view_enabled", "view_current"}) +
        "builtin/working_directory kind=3 units=1 text=\".\"\n"
        "builtin/room kind=11 room=3\n"
        "builtin/room_persistent kind=1 int=0\n"
        "builtin/game_restart_request kind=1 int=0\n"
        "builtin/game_end_request kind=1 int=0\n"
        "counter value=100002\n"
        "rooms current=3\n"
        "room/2 index=2 persistent=1 firstvisit=0 length=32768\n"
        "room/2/state/view_angle kind=4 count=1\n"
        "room/2/state/view_angle/0 kind=2 real=0\n" +
        noneLines("room/2/state/",
                  {"view_hport", "view_hview", "view_wport", "view_xport", "view_xview", "view_yport",
                   "view_yview", "view_wview", "view_object", "view_hspeed", "view_vspeed", "view_hborder",
                   "view_vborder", "view_visible", "view_enabled", "view_current"}) +
        "room/2/state/room_speed kind=1 int=30\n"
        "room/2/state/background_x kind=0\n"
        "room/2/state/background_y kind=0\n"
        "room/2/state/background_color kind=10 red=0 green=0 blue=1\n"
        "room/2/state/background_visible kind=0\n" +
        "room/2/state/tiles count=1 nextid=1\n"
        "room/2/state/tiles/0 id=0 x=16 y=32 background=5 left=0 top=0 width=16 height=16 depth=100 alpha=1\n"
        "room/2/state/layers count=1\n"
        "room/2/state/layers/0 depth=100 hidden=0\n"
        "room/2/state/rest bytes=32579 nonzero=0\n" // 32768 less 132 bytes of values and 57 of tiles
        "room/2/tiles count=1 nextid=1\n"
        "room/2/tiles/0 id=0 x=16 y=32 background=5 left=0 top=0 width=16 height=16 depth=100 alpha=1\n"
        "room/2/layers count=1\n"
        "room/2/layers/0 depth=100 hidden=0\n"
        "room/2/instances count=0\n"
        "room/3 index=3 persistent=0 firstvisit=0 length=100\n" +
        noneLines("room/3/state/",
                  {"view_angle",       "view_hport",        "view_hview",   "view_wport",   "view_xport",
                   "view_xview",       "view_yport",        "view_yview",   "view_wview",   "view_object",
                   "view_hspeed",      "view_vspeed",       "view_hborder", "view_vborder", "view_visible",
                   "view_enabled",     "view_current",      "room_speed",   "background_x", "background_y",
                   "background_color", "background_visible"}) +
        "room/3/state/tiles count=0 nextid=0\n"
        "room/3/state/layers count=0\n"
        "room/3/state/rest bytes=0 nonzero=0\n"
        "room/3/tiles count=0 nextid=0\n"
        "room/3/layers count=0\n"
        "room/3/instances count=2\n"
        "room/3/instances/0 object=10 id=100001 reserved2=0 reserved1=0\n"
        "room/3/instances/0/record id=100001 object=10\n"
        "room/3/instances/0/var/0 kind=21 owner=100001\n"
        "room/3/instances/0/var/0/1 counter=30\n"
        "room/3/instances/0/var/35 builtin=sprite_index int=2\n"
        "room/3/instances/0/var/46 builtin=x real=32.5\n"
        "room/3/instances/0/var/49 builtin=y real=48\n"
        "room/3/instances/1 object=11 id=100002 reserved2=0 reserved1=0\n"
        "room/3/instances/1/record id=100002 object=11\n"
        "room/3/instances/1/var/46 builtin=x real=0\n"
        "room/3/instances/1/var/300 kind=5 id=100001 object=10\n"
        "room/3/instances/1/var/300/var/46 builtin=x real=32.5\n"
        "rooms count=2\n"
        "marker/end at=" +
        std::to_string(save.size() - 29) + " text=\"__VELLMARK__182__SAVE__END__\"\n";
    std::string text;
    ASSERT_EQ(dumpData("slot1.bin", save, text), Result::Ok) << text;
    EXPECT_EQ(text, expected);
}

// Cuts the save at each length from 0 to one byte short of whole. Each cut has to be refused, and
// the output must be a true beginning of the whole dump followed by one fault line.
TEST(SaveDump, EveryCutEndsWithTheFaultAfterTheLinesReadSoFar)
{
    // The short form leaves out the zeros that fill the 32768-byte state area. The loop dumps the
    // save once per byte, so the full area would add tens of thousands of dumps.
    const Bytes save = smallState(false);
    std::string whole;
    ASSERT_EQ(dumpSaveGame(save, whole), Result::Ok);
    for (size_t size = 0; size < save.size(); ++size) {
        const Bytes cut(save.begin(), save.begin() + long(size));
        std::string text;
        ASSERT_EQ(dumpSaveGame(cut, text), Result::CorruptData) << size;
        // The lines before the fault are the text without this last line, so its length also
        // serves to split the two below.
        const std::string last = lastLine(text);
        ASSERT_EQ(last.rfind("damaged at byte ", 0), 0u) << size << ": " << last;
        // "damaged at byte " is 16 characters long, and stoul stops at the colon after the number.
        // The offset is where the failed read or check began, so it may lie before the cut but not
        // beyond it.
        EXPECT_LE(std::stoul(last.substr(16)), size) << last;
        ASSERT_EQ(whole.compare(0, text.size() - last.size(), text, 0, text.size() - last.size()), 0) << size;
    }
}

// The lines of global 5 holding a value written by the part.
std::string globalLines(const Part& value)
{
    std::string text;
    // The part is captured by reference, which is enough because saveGame runs it before
    // returning.
    EXPECT_EQ(dumpSaveGame(saveGame({.globals =
                                         [&](ByteEmitter& out) {
                                             out.u32(5);
                                             value(out);
                                         }}),
                           text),
              Result::Ok)
        << text;
    // Drops the begin marker's line and stops before the count of globals. If the dump failed
    // before that count, find gives npos and substr returns the rest of the text, so the caller's
    // comparison shows where it ended.
    const size_t first = text.find('\n') + 1;
    return text.substr(first, text.find("globals count=") - first);
}

// Writes the words as they are, kind words included: words({6, 699}) is a value of kind 6 with
// payload 699. The list is copied into a vector because the array behind an initializer_list does
// not outlive the call, while the part runs later.
Part words(std::initializer_list<uint32_t> list)
{
    std::vector<uint32_t> all = list;
    return [all](ByteEmitter& out) {
        for (uint32_t word : all)
            out.u32(word);
    };
}

// Joins two parts in order. Both are captured by copy, so temporaries can be passed, as the tables
// below do.
Part then(const Part& first, const Part& second)
{
    return [=](ByteEmitter& out) {
        first(out);
        second(out);
    };
}

// Writes bare 8-byte doubles with no kind word, so a real value needs words({2}) in front of it.
// The list is copied for the same reason as in words.
Part reals(std::initializer_list<double> list)
{
    std::vector<double> all = list;
    return [all](ByteEmitter& out) {
        for (double x : all)
            real(out, x);
    };
}

// Gives global 5 one value at a time and compares the lines that value alone produces. Kinds 1, 4,
// 5, 10 and 11 are missing from the table because the small state above holds them; together the
// two cover kinds 0 to 22.
TEST(SaveDump, EachKindShowsItsPayload)
{
    struct Case
    {
        Part value;
        std::string lines;
    };
    // The first string has 7 units: a, the quote, the backslash, the newline, a lone surrogate and
    // a surrogate pair. The lone one is printed as an escape, the pair as one UTF-8 character. A
    // count of 0 or -1 is followed by neither units nor terminator. In 0x00420041 the low half is
    // the unit "A" and the high half, 0x42, stands where the terminating 0 belongs, so it is shown
    // as 66. Kinds 9 and 21 hold index and value pairs up to the end word, while kind 14 stores a
    // count.
    const Case cases[] = {
        {words({0}), "global/5 kind=0\n"},
        {then(words({2}), reals({-0.1})), "global/5 kind=2 real=-0.1\n"},
        {[](ByteEmitter& o) { stringValue(o, u"a\"\\\n\xD800\U0001F600"); },
         "global/5 kind=3 units=7 text=\"a\\\"\\\\\\u000A\\uD800\xF0\x9F\x98\x80\"\n"},
        {words({3, 0}), "global/5 kind=3 units=0 text=\"\"\n"},
        {words({3, 0xFFFFFFFF}), "global/5 kind=3 units=-1 text=\"\"\n"},
        {words({3, 1, 0x00420041}), "global/5 kind=3 units=1 text=\"A\" terminator=66\n"},
        {then(words({14, 2}), then(words({7, 900}), words({8, 0xFFFFFFFF}))),
         "global/5 kind=14 count=2\nglobal/5/0 kind=7 sprite=900\nglobal/5/1 kind=8 background=-1\n"},
        {words({9, 1448, 12, 3, 0xDEADBEEF}), "global/5 kind=9\nglobal/5/1448 kind=12 file=3\n"},
        {words({6, 699}), "global/5 kind=6 object=699\n"},
        {words({13, 4}), "global/5 kind=13 sound=4\n"},
        {words({19, 2}), "global/5 kind=19 font=2\n"},
        {[](ByteEmitter& o) {
             // The held flag of kind 15 is a single byte, unlike the whole word of kind 17, and
             // after a 0 the value ends.
             o.u32(15);
             o.u8(0);
         },
         "global/5 kind=15 held=0\n"},
        {[](ByteEmitter& o) {
             // With the flag set there follow 8 header bytes, a count, and three doubles for each
             // entry counted.
             o.u32(15);
             o.u8(1);
             o.bytes("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
             o.u32(1);
             reals({1.5, 2, 3})(o);
         },
         "global/5 kind=15 held=1 header=0102030405060708 count=1\nglobal/5/0 x=1.5 y=2 length=3\n"},
        {then(words({16, 9, 8, 2, 3, 7, 6}), [](ByteEmitter& o) { o.bytes("\x00\x01\x02\xfd\xfe\xff", 6); }),
         "global/5 kind=16 words=9,8,2,3,7,6 data=000102fdfeff\n"},
        {words({17, 0}), "global/5 kind=17 held=0\n"},
        {words({17, 1, 64, 32}), "global/5 kind=17 held=1 width=64 height=32\n"},
        {words({18, 0xFFFFFFFF, 7}), "global/5 kind=18 second=-1 first=7\n"},
        {words({20}), "global/5 kind=20\n"},
        {words({21, 0xFFFFFFFF, 5, 0, 0xDEADBEEF}), "global/5 kind=21 owner=-1\nglobal/5/5 counter=0\n"},
        {words({22}), "global/5 kind=22\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(globalLines(c.value), c.lines);
}

// One entry of the globals section: the index, then the value. saveGame adds the end word after
// it, so the part must not write its own.
Part global(uint32_t index, const Part& value)
{
    return [=](ByteEmitter& out) {
        out.u32(index);
        value(out);
    };
}

// count arrays of one element, each the element of the one before; the innermost element follows.
Part nestedArraysAround(int count)
{
    // Each level is 8 bytes, kind 4 and a count of 1, so the value inside n arrays starts 8 * n
    // bytes after the outermost kind word. The fault offsets below rest on this.
    return [=](ByteEmitter& out) {
        for (int i = 0; i < count; ++i) {
            out.u32(4);
            out.u32(1);
        }
    };
}

Part nestedArrays(int count)
{
    // The int inside lies at depth count, since the outermost array is at depth 0.
    return then(nestedArraysAround(count), [](ByteEmitter& out) { intValue(out, 1); });
}

// The fault line as the dump words it, without its newline. The offset counts from the start of
// the save, not from the section or block being read.
std::string at(size_t offset, const std::string& reason)
{
    return "damaged at byte " + std::to_string(offset) + ": " + reason;
}

// The game reads values up to depth 64; an instance in a value holds its variables two levels down.
TEST(SaveDump, ValuesAreReadDownToTheGamesNestingLimit)
{
    // An instance value of kind 5: id 100001, object 10, then variable 300 as the int 9 and the
    // end word. Inside 62 arrays the instance is at depth 62 and its variable at 64, the last
    // depth allowed; inside 63 the variable falls at 65.
    auto instanceHolding = [](int arrays) {
        return then(nestedArraysAround(arrays), words({5, 100001, 10, 300, 1, 9, 0xDEADBEEF}));
    };
    std::string text;
    EXPECT_EQ(dumpSaveGame(saveGame({.globals = global(5, nestedArrays(64))}), text), Result::Ok);
    EXPECT_NE(text.find(" kind=1 int=1\n"), std::string::npos);
    // Cleared so that the next search cannot match a line of the dump before.
    text.clear();
    EXPECT_EQ(dumpSaveGame(saveGame({.globals = global(5, instanceHolding(62))}), text), Result::Ok)
        << lastLine(text);
    EXPECT_NE(text.find("/var/300 kind=1 int=9\n"), std::string::npos);
    text.clear();
    EXPECT_EQ(dumpSaveGame(saveGame({.globals = global(5, instanceHolding(63))}), text), Result::CorruptData);
    // Global 5's value starts at byte 35, after the 31-byte marker and the index. Then come 63
    // arrays of 8 bytes and 16 bytes of kind, id, object and variable index, so the fault is at
    // the kind word of the variable's value, byte 555.
    EXPECT_EQ(lastLine(text), at(35 + 63 * 8 + 16, "nesting deeper than 64") + "\n");
}

// A room holding instances of the ids given, the first with a variable written by the part.
Part roomWithInstances(int32_t slot, std::vector<int32_t> ids, uint32_t variable, const Part& value)
{
    // The ids and the value are captured by copy because the part runs after this function has
    // returned; the inner lambda may use references, as room calls it before returning.
    return [=](ByteEmitter& out) {
        room(
            out, slot, 0, false, [](ByteEmitter& o) { noneValues(o, 22); }, noTiles,
            [&](ByteEmitter& o) {
                o.u32(uint32_t(ids.size()));
                for (int32_t id : ids) {
                    // Six words head an instance: object, id, two reserved words, then the
                    // record's own id and object. They take 24 bytes, which the offsets in the
                    // damage table count on.
                    for (int32_t word : {10, id, 0, 0, id, 10})
                        o.i32(word);
                    // The test is on the id, not the position, so a second instance with the first
                    // one's id gets the variable as well.
                    if (id == ids.front()) {
                        o.u32(variable);
                        value(o);
                    }
                    o.u32(kEndOfEntries);
                }
            });
    };
}

Part rooms(std::initializer_list<int32_t> slots)
{
    // Copied for the same reason as in words: the part outlives the list.
    std::vector<int32_t> list = slots;
    return [list](ByteEmitter& out) {
        for (int32_t slot : list)
            plainRoom(out, slot);
    };
}

// Overwrites bytes without moving the rest, so offsets after the change still hold. The save is
// taken by value and the caller's copy stays as it was; offset plus the new bytes must lie within
// it.
Bytes replaced(Bytes bytes, size_t offset, std::initializer_list<uint8_t> with)
{
    std::copy(with.begin(), with.end(), bytes.begin() + long(offset));
    return bytes;
}

// Removes bytes, so whatever follows moves down by count.
Bytes erased(Bytes bytes, size_t offset, size_t count)
{
    bytes.erase(bytes.begin() + long(offset), bytes.begin() + long(offset + count));
    return bytes;
}

// Adds bytes before offset; an offset equal to the size appends them.
Bytes inserted(Bytes bytes, size_t offset, std::initializer_list<uint8_t> with)
{
    bytes.insert(bytes.begin() + long(offset), with);
    return bytes;
}

// With no globals: the current room index, the first room's slot, length, block and instance count.
constexpr size_t kRooms = 31 + 4 + 96 + 4;
// Slot, the state's room index and two single bytes come between the current room index and the
// length: 4 + 4 + 4 + 1 + 1 = 14.
constexpr size_t kFirstLength = kRooms + 14;
constexpr size_t kFirstBlock = kRooms + 18;
// The block of a room with 22 none values and no tiles is 22 * 4 + 12 = 100 bytes, and the tiles
// are written again after it in another 12. This holds for plainRoom and roomWithInstances, not
// for rooms with other values.
constexpr size_t kFirstInstances = kFirstBlock + 100 + 12;
// Slot 4, room index 4, two single bytes, length 4, block 100, tiles 12 and instance count 4.
constexpr size_t kPlainRoom = 130;

// Each case damages one thing and names the exact byte and wording of the fault. Offsets are built
// from the layout constants above, so a change to the writers in save_game_bytes.h has to be
// carried over to them.
TEST(SaveDump, DamagedSavesAreRefusedAtTheByteOfTheFault)
{
    const Bytes empty = saveGame({});
    // Where the end marker starts. The empty save is 172 bytes long, so this is 143.
    const size_t emptyEnd = empty.size() - 29;
    struct Case
    {
        const char* name;
        Bytes save;
        std::string fault;
    };
    const Bytes oneRoom = saveGame({.rooms = rooms({4})});
    auto intVariable = [](ByteEmitter& o) { intValue(o, 1); };
    const Case cases[] = {
        {"marker only", Bytes(empty.begin(), empty.begin() + 31),
         at(31, "global index runs past the end of the file")},
        {"wrong marker", replaced(empty, 3, {'X'}), at(0, "no begin marker")},
        {"marker without its 0", erased(empty, 30, 1), at(30, "the begin marker lacks its 0")},
        {"kind 23", saveGame({.globals = global(5, [](ByteEmitter& o) { o.u32(23); })}),
         at(35, "kind 23 over 22")},
        {"global 1449", saveGame({.globals = global(1449, intVariable)}),
         at(31, "global index 1449 over 1448")},
        {"string count 2^31 - 1",
         saveGame({.globals = global(5,
                                     [](ByteEmitter& o) {
                                         // Index, kind and count take 12 bytes, which makes the
                                         // save 184 bytes long. The count ends at byte 43, leaving
                                         // the 141 bytes named in the fault.
                                         o.u32(3);
                                         o.u32(0x7FFFFFFF);
                                     })}),
         at(39, "string length 2147483647 beyond the 141 bytes left")},
        {"array count beyond the bytes",
         saveGame({.globals = global(5,
                                     [](ByteEmitter& o) {
                                         o.u32(4);
                                         // The smallest count refused here: an element takes at
                                         // least the 4 bytes of its kind, and 36 * 4 = 144 exceeds
                                         // 141, while 35 * 4 = 140 would not.
                                         o.u32(36);
                                     })}),
         at(39, "array count 36 beyond the 141 bytes left")},
        {"negative list count",
         saveGame({.globals = global(5,
                                     [](ByteEmitter& o) {
                                         o.u32(14);
                                         // For a list a negative count is a fault, whereas a
                                         // string of count -1 reads as empty.
                                         o.i32(-1);
                                     })}),
         at(39, "negative list count -1")},
        // The innermost value of 65 nested arrays lies at depth 65.
        {"65 nested arrays", saveGame({.globals = global(5, nestedArrays(65))}),
         at(35 + 65 * 8, "nesting deeper than 64")},
        {"10,000 nested arrays", saveGame({.globals = global(5, nestedArrays(10000))}),
         at(35 + 65 * 8, "nesting deeper than 64")},
        {"object 700",
         saveGame({.globals = global(5,
                                     [](ByteEmitter& o) {
                                         o.u32(6);
                                         o.u32(700);
                                     })}),
         at(39, "object 700 outside 0..699")},
        {"variable 1128",
         saveGame({.current = 3, .rooms = roomWithInstances(3, {100001}, 1128, intVariable)}),
         at(kFirstInstances + 4 + 24, "variable 1128 over 1127")},
        {"instance object 700",
         replaced(saveGame({.rooms = roomWithInstances(3, {100001}, 300, intVariable)}),
                  kFirstInstances + 4 + 20, {0xBC, 2}),
         at(kFirstInstances + 4 + 20, "object 700 outside 0..699")},
        {"instance id twice", saveGame({.rooms = roomWithInstances(3, {100001, 100001}, 300, intVariable)}),
         at(kFirstInstances + 4 + 24 + 12 + 4 + 4, "instance id 100001 repeated")},
        {"instances beyond the instance area",
         saveGame({.rooms = roomWithInstances(3, {100001}, 300,
                                              [](ByteEmitter& o) {
                                                  o.u32(16);
                                                  // The data of kind 16 is the third word times the
                                                  // fourth, here 1015808 * 1 bytes. With the instance
                                                  // count, the 24-byte head, the variable index, the
                                                  // kind, these six words and the end word, 64 bytes
                                                  // in total, the instances come to 1015872. The fault
                                                  // is put at their count.
                                                  for (int32_t word : {0, 0, 1015808, 1, 0, 0})
                                                      o.i32(word);
                                                  o.zeros(1015808);
                                              })}),
         at(kFirstInstances, "instances of 1015872 bytes do not fit the instance area of 1015808 bytes")},
        {"room 164", saveGame({.rooms = rooms({164})}), at(kRooms + 4, "room 164 outside 0..163")},
        {"11 rooms", saveGame({.rooms = rooms({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}),
         at(kRooms + 4 + 10 * kPlainRoom, "more than 10 rooms")},
        {"a room twice", saveGame({.rooms = rooms({4, 4})}), at(kRooms + 4 + kPlainRoom, "room 4 twice")},
        {"a state naming another room", replaced(oneRoom, kRooms + 8, {5}),
         at(kRooms + 8, "the state of slot 4 names room 5")},
        {"state length 40000", replaced(oneRoom, kFirstLength, {0x40, 0x9C}),
         at(kFirstLength, "state length 40000 over 32768")},
        {"values beyond the state block", replaced(oneRoom, kFirstLength, {50}),
         at(kFirstBlock + 48, "a value's kind runs past the state block")},
        {"tiles beyond the state block", replaced(oneRoom, kFirstBlock + 88, {3}),
         at(kFirstBlock + 88, "tile count 3 beyond the 8 bytes left")},
        {"current room absent", saveGame({.current = 5, .rooms = rooms({4})}),
         at(kRooms + 4 + kPlainRoom, "the saved current room 5 is missing")},
        {"current room 164", saveGame({.current = 164}), at(kRooms, "current room 164 outside -1..163")},
        {"bytes before the end marker", inserted(empty, emptyEnd, {0}),
         at(emptyEnd, "bytes between the rooms' end and the end marker")},
        {"bytes after the end marker", inserted(empty, empty.size(), {0}),
         at(empty.size(), "bytes after the end marker")},
        {"no end marker", replaced(empty, emptyEnd + 2, {'X'}), at(emptyEnd, "no end marker")},
        {"end marker without its 0", erased(empty, empty.size() - 1, 1),
         at(emptyEnd, "the end marker runs past the end of the file")},
    };
    // The expectations do not stop the loop, so one run reports each failing case, with its name
    // from the trace.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        EXPECT_EQ(dumpSaveGame(c.save, text), Result::CorruptData);
        // The fault has to be the last line and match whole; lines dumped before it are not
        // compared here.
        EXPECT_EQ(lastLine(text), c.fault + "\n");
    }
}

} // namespace
} // namespace DataKitTest
