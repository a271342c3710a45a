// The save game read from its byte layout alone, as an oracle for tests of the game's own
// writer and loader; it shares nothing with them.
//
// Output: one line per field, "<path> key=value ...", paths without spaces, in file order:
//   marker/begin at=0 text="__VELLMARK__182__SAVE__BEGIN__"
//   global/<index> <value>                    each global in the file; then
//   globals count=<n>
//   builtin/<name> <value>                    the 24 built-ins, named (room_width ... game_end_request)
//   counter value=<last instance id>
//   rooms current=<index or -1>
//   room/<slot> index=<i> persistent=<0|1> firstvisit=<0|1> length=<L>
//   room/<slot>/state/<name> <value>          the 22 room-state values (view_angle ... background_visible)
//   room/<slot>/state/tiles count=<n> nextid=<id>
//   room/<slot>/state/tiles/<k> id=<id> x= y= background= left= top= width= height= depth= alpha=
//                                             (id=-1 alone for a missing tile)
//   room/<slot>/state/layers count=<n>
//   room/<slot>/state/layers/<k> depth=<d> hidden=<0|1>
//   room/<slot>/state/rest bytes=<n> nonzero=<n>   the state block's bytes after its tiles
//   room/<slot>/tiles ..., room/<slot>/tiles/<k> ..., room/<slot>/layers ...   the tiles after the block
//   room/<slot>/instances count=<n>
//   room/<slot>/instances/<k> object=<o> id=<id> reserved2=<w> reserved1=<w>
//   room/<slot>/instances/<k>/record id=<id> object=<o>
//   room/<slot>/instances/<k>/var/<n> <value>            a variable held as a value
//   room/<slot>/instances/<k>/var/<n> builtin=<name> real=<x> | int=<n>   a built-in's raw bytes
//   rooms count=<n>
//   marker/end at=<offset> text="__VELLMARK__182__SAVE__END__"
// A <value> is "kind=<k>" and its payload:
//   0 none, 20 box, 22 alarm: nothing     1: int=<n>          2: real=<x>
//   3: units=<n> text="<UTF-8>" [terminator=<unit>]   (\" \\ and \uXXXX for controls and lone surrogates)
//   4 array, 14 list: count=<n>, elements on <path>/<i>
//   5: id=<id> object=<o>, its variables on <path>/var/<n>
//   6: object=<o>   7: sprite=<i>   8: background=<i>   11: room=<i>   12: file=<i>   13: sound=<i>
//   19: font=<i>    9: nothing, its entries on <path>/<n>   10: red=<x> green=<x> blue=<x>
//   15: held=0 | held=<flag> header=<hex> count=<n>, points on <path>/<i> x= y= length=
//   16: words=<w0>,...,<w5> data=<hex>   17: held=0 | held=<flag> width=<w> height=<h>
//   18: second=<a> first=<b>   21: owner=<id>, alarms on <path>/<n> counter=<c>
// Numbers are decimal (32-bit signed), reals in their shortest exact form. The last line of a
// damaged save is "damaged at byte <N>: <reason>".
#include "tools/data_kit/save_dump.h"

#include "tools/data_kit/localisation.h"

#include <charconv>
#include <cstring>
#include <set>
#include <string_view>

namespace Vellmark::DataKit {

namespace {

constexpr std::string_view kBeginMarker = "__VELLMARK__182__SAVE__BEGIN__";
constexpr std::string_view kEndMarker = "__VELLMARK__182__SAVE__END__";
// Closes each run of numbered entries and the list of room slots. It lies above every entry limit
// in use here, so it cannot be mistaken for an entry's number.
constexpr uint32_t kEndOfEntries = 0xDEADBEEF;
constexpr uint32_t kLastKind = 22;
constexpr uint32_t kLastGlobal = 1448;
constexpr uint32_t kLastVariable = 1127;
constexpr int32_t kLastObject = 699;
constexpr int32_t kLastRoom = 163;
constexpr int kRoomBuffers = 10;
constexpr uint32_t kStateArea = 32768;
// Together the two areas make 1048576 bytes, so a room's instances may take 1015808. Raising
// kStateArea lowers this limit by the same amount.
constexpr uint32_t kInstanceArea = 1048576 - kStateArea;
// The game refuses values nested deeper (arrays, lists, global tables, instances in values),
// and so does this reader: a crafted file must not exhaust the stack.
constexpr int kMaxNesting = 64;

// The file holds these values without names, so the order here is the file's order: read() gives
// the first value the first name, and so on. A name moved or left out would mislabel the values
// after it.
const char* const kSavedBuiltins[24] = {
    "room_width",   "room_height",     "room_speed",           "view_xview",      "view_yview",
    "view_wview",   "view_hview",      "view_hport",           "view_wport",      "view_xport",
    "view_yport",   "view_object",     "view_hspeed",          "view_vspeed",     "view_hborder",
    "view_vborder", "view_visible",    "view_enabled",         "view_current",    "working_directory",
    "room",         "room_persistent", "game_restart_request", "game_end_request"};

// Matched to the file by position in the same way, once for each room's state block. The tile list
// follows the last of them directly, so a wrong number of names would make the tiles start at the
// wrong byte.
const char* const kRoomStateValues[22] = {
    "view_angle",   "view_hport",   "view_hview",       "view_wport",        "view_xport",   "view_xview",
    "view_yport",   "view_yview",   "view_wview",       "view_object",       "view_hspeed",  "view_vspeed",
    "view_hborder", "view_vborder", "view_visible",     "view_enabled",      "view_current", "room_speed",
    "background_x", "background_y", "background_color", "background_visible"};

// Instance variables whose slot is a built-in with behaviour: saved as raw bytes of this width.
struct RawBuiltin
{
    uint32_t m_number;
    const char* m_name;
    // In bytes: 8 is read as a double, any other width as a 32-bit int.
    int m_width;
};

// The numbers have gaps because a variable that is not listed is saved as an ordinary value with a
// kind word. A row too many or too few, or a wrong width, puts the reader out of step with every
// byte after that variable.
const RawBuiltin kRawBuiltins[] = {{1, "bbox_bottom", 8},
                                   {2, "bbox_left", 8},
                                   {3, "bbox_right", 8},
                                   {4, "bbox_top", 8},
                                   {5, "depth", 4},
                                   {6, "direction", 8},
                                   {7, "friction", 8},
                                   {8, "gravity", 8},
                                   {9, "gravity_direction", 8},
                                   {10, "hspeed", 8},
                                   {12, "image_alpha", 8},
                                   {13, "image_angle", 8},
                                   {15, "image_index", 4},
                                   {16, "image_number", 4},
                                   {19, "image_xscale", 8},
                                   {20, "image_yscale", 8},
                                   {21, "mask_index", 4},
                                   {30, "persistent", 4},
                                   {32, "solid", 4},
                                   {33, "speed", 8},
                                   {34, "sprite_height", 4},
                                   {35, "sprite_index", 4},
                                   {36, "sprite_width", 4},
                                   {44, "visible", 4},
                                   {45, "vspeed", 8},
                                   {46, "x", 8},
                                   {47, "xprevious", 8},
                                   {49, "y", 8},
                                   {50, "yprevious", 8}};

// Null is a normal answer: it tells instance() to read the variable as a value with its own kind.
const RawBuiltin* rawBuiltin(uint32_t number)
{
    for (const RawBuiltin& builtin : kRawBuiltins) {
        if (builtin.m_number == number)
            return &builtin;
    }
    return nullptr;
}

template <class T> std::string number(T value)
{
    // The shortest form of a double has at most 24 characters, so 64 always suffice and the error
    // code of to_chars needs no look.
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string hex(const uint8_t* bytes, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        // The high half comes first, so the byte 0x1F gives "1f".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string unitEscape(char16_t unit)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        text += kDigits[unit >> shift & 15];
    return text;
}

// UTF-16 as quoted UTF-8 on one line: controls and unpaired surrogates escaped.
std::string quotedUtf16(std::u16string_view units)
{
    std::string text = "\"";
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t unit = units[i];
        bool lead = unit >= 0xD800 && unit < 0xDC00;
        // A lead surrogate with its trail right after it is one character, so both units are
        // converted together and the trail is skipped. A lead at the end of the text, or a trail
        // on its own, drops through to the escape below.
        if (lead && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            text += utf8FromUtf16(units.substr(i, 2));
            ++i;
        } else if (unit == '"' || unit == '\\') {
            text += '\\';
            text += char(unit);
        } else if (unit < 0x20 || unit == 0x7F || (unit >= 0xD800 && unit < 0xE000)) {
            text += unitEscape(unit);
        } else {
            text += utf8FromUtf16(units.substr(i, 1));
        }
    }
    return text + "\"";
}

// Walks the save once, printing as it goes. Every read is checked against m_end: the end of the
// file, or of the room-state block being read. The first fault ends the walk.
class SaveReader
{
public:
    // Both references are kept, so the bytes and the text must outlive the reader. Output is
    // appended to the text.
    SaveReader(const Bytes& bytes, std::string& text) : m_bytes(bytes), m_text(text), m_end(bytes.size()) {}

    bool read();

private:
    // Returns false so that a check can report and leave in one statement. Callers pass the false
    // straight up, which is why a damaged save gets a single damage line, after the lines of all
    // that was read before it.
    bool fault(size_t at, const std::string& reason)
    {
        m_text += "damaged at byte " + std::to_string(at) + ": " + reason + "\n";
        return false;
    }
    // Relies on m_position never passing m_end: each step forward is checked first. Otherwise this
    // unsigned subtraction would wrap to a huge number and let reads through.
    size_t left() const { return m_end - m_position; }
    bool take(size_t size, const char* what, const uint8_t*& data)
    {
        // Compares the size with what is left instead of adding it to the position, so a huge size
        // cannot wrap round. On a fault the position stays where it was.
        if (size > left())
            return fault(m_position,
                         std::string(what) + (m_end == m_bytes.size() ? " runs past the end of the file"
                                                                      : " runs past the state block"));
        data = m_bytes.data() + m_position;
        m_position += size;
        return true;
    }
    bool u32(uint32_t& value, const char* what)
    {
        const uint8_t* p = nullptr;
        if (!take(4, what, p))
            return false;
        // Put together byte by byte, lowest first, so the result does not depend on the machine's
        // byte order or on alignment.
        value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return true;
    }
    bool i32(int32_t& value, const char* what)
    {
        uint32_t word;
        return u32(word, what) && (value = int32_t(word), true);
    }
    // Copies the bytes as they stand, so T must be a plain number or an array of them. With an
    // array, sizeof covers the whole of it: a double[3] reads 24 bytes in one go.
    template <class T> bool raw(T& value, const char* what)
    {
        const uint8_t* p = nullptr;
        return take(sizeof value, what, p) && (std::memcpy(&value, p, sizeof value), true);
    }
    void line(const std::string& path, const std::string& fields) { m_text += path + " " + fields + "\n"; }
    // A count of items of at least itemSize bytes each, read at the current position.
    bool count(int32_t& value, size_t itemSize, const char* what)
    {
        size_t at = m_position;
        if (!i32(value, what))
            return false;
        if (value < 0)
            return fault(at, "negative " + std::string(what) + " " + std::to_string(value));
        // Stops a huge count before any loop starts on it. With 100 bytes left and items of at
        // least 28, a count of 3 passes (84) and 4 is refused (112). The product is taken in 64
        // bits so that it cannot wrap. Since itemSize is a minimum, larger items can still run out
        // later, and take() reports that.
        if (uint64_t(value) * itemSize > left())
            return fault(at, std::string(what) + " " + std::to_string(value) + " beyond the " +
                                 std::to_string(left()) + " bytes left");
        return true;
    }

    bool marker(std::string_view text, const char* name);
    bool value(const std::string& path, int depth);
    bool payload(const std::string& path, uint32_t kind, int depth);
    template <class Entry> bool numbered(const char* what, uint32_t last, Entry entry);
    bool globals(const std::string& path, int depth, int& count);
    bool instance(const std::string& path, const std::string& head, const std::string& variables, int depth);
    bool alarms(const std::string& path);
    bool tiles(const std::string& path);
    bool room(uint32_t slot);
    bool rooms();
    bool ending();

    const Bytes& m_bytes;
    std::string& m_text;
    size_t m_position = 0;
    size_t m_end;
    std::set<int32_t> m_roomsSeen;
    std::set<int32_t> m_instanceIds;
};

bool SaveReader::marker(std::string_view text, const char* name)
{
    size_t at = m_position;
    const uint8_t* p;
    if (left() < text.size() || std::memcmp(m_bytes.data() + at, text.data(), text.size()) != 0)
        return fault(at, std::string("no ") + name + " marker");
    // Asks for one byte more than the text, so a file that stops right after the marker's text is
    // reported as running past the end, not as lacking its 0.
    if (!take(text.size() + 1, (std::string("the ") + name + " marker").c_str(), p))
        return false;
    if (p[text.size()] != 0)
        return fault(at + text.size(), std::string("the ") + name + " marker lacks its 0");
    line(std::string("marker/") + name, "at=" + std::to_string(at) + " text=\"" + std::string(text) + "\"");
    return true;
}

bool SaveReader::value(const std::string& path, int depth)
{
    size_t at = m_position;
    uint32_t kind;
    if (!u32(kind, "a value's kind"))
        return false;
    if (kind > kLastKind)
        return fault(at, "kind " + std::to_string(kind) + " over 22");
    // Depth 0 is a value at the top, so 64 levels below it are still read and the 65th is refused.
    // The check comes before the payload, where the recursion happens.
    if (depth > kMaxNesting)
        return fault(at, "nesting deeper than " + std::to_string(kMaxNesting));
    return payload(path, kind, depth);
}

bool SaveReader::payload(const std::string& path, uint32_t kind, int depth)
{
    const std::string head = "kind=" + std::to_string(kind);
    // This is the position just after the kind word, so the faults below point at the payload's
    // first field and not at the kind.
    size_t at = m_position;
    int32_t n = 0;
    switch (kind) {
    case 0:
    case 20:
    case 22:
        line(path, head);
        return true;
    case 1:
        return i32(n, "an int") && (line(path, head + " int=" + std::to_string(n)), true);
    case 2: {
        double x;
        return raw(x, "a real") && (line(path, head + " real=" + number(x)), true);
    }
    case 3: {
        if (!i32(n, "a string's length"))
            return false;
        // For a length of 0 or less nothing more is read, not even a terminator. The number is
        // printed as it stands, negative ones included.
        if (n < 1) {
            line(path, head + " units=" + std::to_string(n) + " text=\"\"");
            return true;
        }
        // The length does not count the terminator, so one unit is added: a length of 3 takes 8
        // bytes. The sum is done in 64 bits because the largest length would overflow an int.
        if ((uint64_t(n) + 1) * 2 > left())
            return fault(at, "string length " + std::to_string(n) + " beyond the " + std::to_string(left()) +
                                 " bytes left");
        // Copied into a string of its own because the bytes in the file need not be aligned for
        // 16-bit units. The last unit is the terminator; it is kept out of the text and printed
        // only when it is not 0.
        std::u16string units(size_t(n) + 1, u'\0');
        std::memcpy(units.data(), m_bytes.data() + m_position, units.size() * 2);
        m_position += units.size() * 2;
        std::string fields =
            head + " units=" + std::to_string(n) + " text=" + quotedUtf16({units.data(), size_t(n)});
        if (units.back() != 0)
            fields += " terminator=" + std::to_string(units.back());
        line(path, fields);
        return true;
    }
    case 4:
    case 14:
        // An element is at least its kind word, hence 4 bytes each.
        if (!count(n, 4, kind == 4 ? "array count" : "list count"))
            return false;
        line(path, head + " count=" + std::to_string(n));
        for (int32_t i = 0; i < n; ++i) {
            if (!value(path + "/" + std::to_string(i), depth + 1))
                return false;
        }
        return true;
    case 5:
        // The instance is one level deeper and its variables one more, since instance() adds 1
        // again. A value held by an instance in a value at depth 3 is therefore read at depth 5.
        return instance(path, head + " ", path, depth + 1);
    case 6:
        if (!i32(n, "an object index"))
            return false;
        if (n < 0 || n > kLastObject)
            return fault(at, "object " + std::to_string(n) + " outside 0..699");
        line(path, head + " object=" + std::to_string(n));
        return true;
    case 9: {
        line(path, head);
        // Needed by globals() but not printed: a nested table shows its entries alone, while
        // read() prints the count of the outermost one.
        int entryCount = 0;
        return globals(path, depth + 1, entryCount);
    }
    case 10: {
        double rgb[3];
        if (!raw(rgb, "a colour"))
            return false;
        line(path, head + " red=" + number(rgb[0]) + " green=" + number(rgb[1]) + " blue=" + number(rgb[2]));
        return true;
    }
    case 7:
    case 8:
    case 11:
    case 12:
    case 13:
    case 19: {
        // Indexed by kind - 7, so kind 11 takes entry 4, "room". The two blanks stand for kinds 9
        // and 10, which have cases of their own, and keep the later names in place. The index
        // itself is not checked against a range, so -1 prints as it is.
        static const char* const kIndexNames[] = {"sprite", "background", "", "", "room", "file", "sound"};
        const char* name = kind == 19 ? "font" : kIndexNames[kind - 7];
        return i32(n, "an index") && (line(path, head + " " + name + "=" + std::to_string(n)), true);
    }
    case 15: {
        // A single byte, unlike a surface's flag below, which is a 32-bit word.
        uint8_t held;
        if (!raw(held, "a path's flag"))
            return false;
        if (!held) {
            line(path, head + " held=0");
            return true;
        }
        const uint8_t* header;
        // The 8 header bytes are printed as hex without being interpreted. A point is three
        // doubles, 24 bytes, and checking the count against that size is what lets the loop below
        // ignore the result of raw().
        if (!take(8, "a path's header", header) || !count(n, 24, "path point count"))
            return false;
        line(path, head + " held=" + std::to_string(held) + " header=" + hex(header, 8) +
                       " count=" + std::to_string(n));
        for (int32_t i = 0; i < n; ++i) {
            double point[3];
            raw(point, "a path point"); // the count was checked against the bytes left
            line(path + "/" + std::to_string(i),
                 "x=" + number(point[0]) + " y=" + number(point[1]) + " length=" + number(point[2]));
        }
        return true;
    }
    case 16: {
        int32_t words[6];
        if (!raw(words, "a grid's header"))
            return false;
        if (words[2] < 0 || words[3] < 0)
            return fault(at,
                         "negative grid size " + std::to_string(words[2]) + " x " + std::to_string(words[3]));
        // The third and fourth words are the two sizes, and their product is the number of data
        // bytes after the 24-byte header: 20 x 15 takes 300. Negative sizes are refused first,
        // because two of them would multiply to a positive size.
        uint64_t size = uint64_t(words[2]) * uint64_t(words[3]);
        if (size > left())
            return fault(at, "grid of " + std::to_string(size) + " bytes beyond the " +
                                 std::to_string(left()) + " bytes left");
        std::string fields = head + " words=";
        for (int i = 0; i < 6; ++i)
            fields += (i ? "," : "") + std::to_string(words[i]);
        line(path, fields + " data=" + hex(m_bytes.data() + m_position, size_t(size)));
        m_position += size_t(size);
        return true;
    }
    case 17: {
        if (!i32(n, "a surface's flag"))
            return false;
        if (!n) {
            line(path, head + " held=0");
            return true;
        }
        // Only the size is read; the next value begins right after these two ints.
        int32_t size[2];
        if (!raw(size, "a surface's size"))
            return false;
        line(path, head + " held=" + std::to_string(n) + " width=" + std::to_string(size[0]) +
                       " height=" + std::to_string(size[1]));
        return true;
    }
    case 18: {
        int32_t words[2];
        if (!raw(words, "a pair"))
            return false;
        // Printed in the file's order, in which the word named second comes first.
        line(path, head + " second=" + std::to_string(words[0]) + " first=" + std::to_string(words[1]));
        return true;
    }
    case 21:
        return alarms(path);
    }
    return false; // every kind up to 22 is handled above
}

// Numbered entries up to the end word, each number at most last, each entry read by `entry`:
// global tables, instance variables and alarm lists are written so.
template <class Entry> bool SaveReader::numbered(const char* what, uint32_t last, Entry entry)
{
    for (;;) {
        size_t at = m_position;
        uint32_t number;
        if (!u32(number, what))
            return false;
        // Tested before the limit, because the end word is larger than any limit and would
        // otherwise be reported as an entry out of range. The loop needs no count: each pass takes
        // at least 4 bytes, so a table without its end word stops at m_end.
        if (number == kEndOfEntries)
            return true;
        if (number > last)
            return fault(at,
                         std::string(what) + " " + std::to_string(number) + " over " + std::to_string(last));
        // The entry must read exactly the bytes that belong to its number, as the next word is
        // taken for a number or the end word.
        if (!entry(number))
            return false;
    }
}

// Adds to count without resetting it, so the caller starts it at 0. The entries are read at the
// depth given; a caller that nests a table adds the level itself.
bool SaveReader::globals(const std::string& path, int depth, int& count)
{
    return numbered("global index", kLastGlobal, [&](uint32_t index) {
        ++count;
        return value(path + "/" + std::to_string(index), depth);
    });
}

// There are two paths because a room's instance prints its id and object on ".../record" but its
// variables beside that, on ".../var/<n>". An instance inside a value passes the same path for
// both, and puts its kind in head.
bool SaveReader::instance(const std::string& path, const std::string& head, const std::string& variables,
                          int depth)
{
    size_t at = m_position;
    int32_t id, object;
    if (!i32(id, "an instance id") || !i32(object, "an instance's object"))
        return false;
    if (object < 0 || object > kLastObject)
        return fault(at + 4, "object " + std::to_string(object) + " outside 0..699");
    line(path, head + "id=" + std::to_string(id) + " object=" + std::to_string(object));
    return numbered("variable", kLastVariable, [&](uint32_t variable) {
        const std::string slot = variables + "/var/" + std::to_string(variable);
        const RawBuiltin* builtin = rawBuiltin(variable);
        // A listed built-in has no kind word: its raw bytes follow the number at once. Variable 46
        // is thus 8 bytes printed as "builtin=x real=...", and variable 5 is 4 bytes printed as
        // "builtin=depth int=...".
        if (!builtin)
            return value(slot, depth + 1);
        if (builtin->m_width == 8) {
            double x;
            return raw(x, "a built-in's real") &&
                   (line(slot, std::string("builtin=") + builtin->m_name + " real=" + number(x)), true);
        }
        int32_t n;
        return i32(n, "a built-in's int") &&
               (line(slot, std::string("builtin=") + builtin->m_name + " int=" + std::to_string(n)), true);
    });
}

bool SaveReader::alarms(const std::string& path)
{
    int32_t owner;
    if (!i32(owner, "an alarm list's owner"))
        return false;
    line(path, "kind=21 owner=" + std::to_string(owner));
    // The alarm numbers have no limit of their own, so the largest number below the end word is
    // used; anything above the end word is refused.
    return numbered("alarm", kEndOfEntries - 1, [&](uint32_t alarm) {
        int32_t counter;
        return i32(counter, "an alarm counter") &&
               (line(path + "/" + std::to_string(alarm), "counter=" + std::to_string(counter)), true);
    });
}

// A tile list: counts and ids of the tiles, then the layers' depths and hidden flags.
bool SaveReader::tiles(const std::string& path)
{
    int32_t tileCount, nextId, layerCount;
    // A missing tile is its id alone, so 4 bytes is the least a tile can take.
    if (!count(tileCount, 4, "tile count") || !i32(nextId, "the next tile id"))
        return false;
    line(path + "tiles", "count=" + std::to_string(tileCount) + " nextid=" + std::to_string(nextId));
    for (int32_t k = 0; k < tileCount; ++k) {
        int32_t tile[9];
        float alpha;
        const std::string tilePath = path + "tiles/" + std::to_string(k);
        if (!i32(tile[0], "a tile id"))
            return false;
        // A negative id has no fields after it. Reading the 36 bytes here would swallow the tiles
        // that follow.
        if (tile[0] < 0) {
            line(tilePath, "id=" + std::to_string(tile[0]));
            continue;
        }
        const uint8_t* p = nullptr;
        if (!take(36, "a tile", p))
            return false;
        // The 36 bytes are eight ints, which go behind the id already in tile[0], and the alpha as
        // a 4-byte float. The names in kFields follow the same order.
        std::memcpy(tile + 1, p, 32);
        std::memcpy(&alpha, p + 32, 4);
        static const char* const kFields[] = {"id",  "x",     "y",      "background", "left",
                                              "top", "width", "height", "depth"};
        std::string fields;
        for (int i = 0; i < 9; ++i)
            fields += std::string(kFields[i]) + "=" + std::to_string(tile[i]) + " ";
        line(tilePath, fields + "alpha=" + number(alpha));
    }
    // A layer is a 4-byte depth and a 1-byte flag with no padding between layers, hence 5 bytes
    // each and two separate reads.
    if (!count(layerCount, 5, "layer count"))
        return false;
    line(path + "layers", "count=" + std::to_string(layerCount));
    for (int32_t k = 0; k < layerCount; ++k) {
        int32_t depth = 0;
        uint8_t hidden = 0;
        raw(depth, "a layer");
        raw(hidden, "a layer"); // both within the counted bytes
        line(path + "layers/" + std::to_string(k),
             "depth=" + std::to_string(depth) + " hidden=" + std::to_string(hidden));
    }
    return true;
}

// One room's state record after its slot index.
bool SaveReader::room(uint32_t slot)
{
    const std::string path = "room/" + std::to_string(slot);
    int32_t index;
    uint8_t flags[2];
    uint32_t length;
    size_t indexAt = m_position;
    if (!i32(index, "a room's index"))
        return false;
    // The slot came from the list of rooms and is at most 163, so a negative index, which turns
    // into a huge unsigned number, can never match it.
    if (uint32_t(index) != slot)
        return fault(indexAt,
                     "the state of slot " + std::to_string(slot) + " names room " + std::to_string(index));
    if (!raw(flags, "a room's flags"))
        return false;
    size_t lengthAt = m_position;
    if (!u32(length, "a room's state length"))
        return false;
    if (length > kStateArea)
        return fault(lengthAt, "state length " + std::to_string(length) + " over 32768");
    // Checked here because the block's end becomes m_end below; an end past the file would let
    // take() hand out bytes that are not there.
    if (length > left())
        return fault(lengthAt, "state length " + std::to_string(length) + " beyond the " +
                                   std::to_string(left()) + " bytes left");
    line(path, "index=" + std::to_string(index) + " persistent=" + std::to_string(flags[0]) +
                   " firstvisit=" + std::to_string(flags[1]) + " length=" + std::to_string(length));

    // The block holds the values and tiles a room restores; reads stay inside it.
    const size_t blockEnd = m_position + length;
    // From here left(), take() and count() measure against the block, so a value or tile count
    // that does not fit in it is a fault even when the file goes on. A return before m_end is set
    // back is harmless, as a fault ends the walk.
    m_end = blockEnd;
    for (const char* name : kRoomStateValues) {
        if (!value(path + "/state/" + name, 0))
            return false;
    }
    if (!tiles(path + "/state/"))
        return false;
    size_t nonzero = 0;
    // What the values and tiles leave unused is summed up instead of printed. If they take 1200
    // bytes of a 32768-byte block, the rest is 31568 bytes, and nonzero tells whether anything is
    // in it.
    for (size_t i = m_position; i < blockEnd; ++i)
        nonzero += m_bytes[i] != 0;
    line(path + "/state/rest",
         "bytes=" + std::to_string(blockEnd - m_position) + " nonzero=" + std::to_string(nonzero));
    // Skips that rest and opens the limit to the whole file again. Both are needed before the next
    // tile list, which starts at the block's end.
    m_position = blockEnd;
    m_end = m_bytes.size();

    if (!tiles(path + "/"))
        return false;
    size_t instancesAt = m_position;
    int32_t instanceCount;
    // An instance is at least its four words, its id and object and the end word.
    if (!count(instanceCount, 28, "instance count"))
        return false;
    line(path + "/instances", "count=" + std::to_string(instanceCount));
    for (int32_t k = 0; k < instanceCount; ++k) {
        const std::string instancePath = path + "/instances/" + std::to_string(k);
        size_t recordAt = m_position;
        int32_t words[4];
        if (!raw(words, "an instance's record"))
            return false;
        // The set belongs to the reader, not to the room, so an id used in one room is refused in
        // a later one too. The id is the record's second word, hence the 4 added to the position.
        if (!m_instanceIds.insert(words[1]).second)
            return fault(recordAt + 4, "instance id " + std::to_string(words[1]) + " repeated");
        line(instancePath, "object=" + std::to_string(words[0]) + " id=" + std::to_string(words[1]) +
                               " reserved2=" + std::to_string(words[2]) +
                               " reserved1=" + std::to_string(words[3]));
        // The record has an id and object of its own, printed beside those of the four words; the
        // two pairs are not compared, so a difference shows in the dump.
        if (!instance(instancePath + "/record", "", instancePath, 0))
            return false;
    }
    // Measured from the count word, so its 4 bytes are part of the size held against the area.
    size_t size = m_position - instancesAt;
    if (size > kInstanceArea)
        return fault(instancesAt, "instances of " + std::to_string(size) +
                                      " bytes do not fit the instance area of " +
                                      std::to_string(kInstanceArea) + " bytes");
    return true;
}

bool SaveReader::rooms()
{
    size_t currentAt = m_position;
    int32_t current;
    if (!i32(current, "the current room"))
        return false;
    // A current room of -1 is accepted and stands for none; the check after the loop passes it
    // over.
    if (current < -1 || current > kLastRoom)
        return fault(currentAt, "current room " + std::to_string(current) + " outside -1..163");
    line("rooms", "current=" + std::to_string(current));
    for (;;) {
        size_t at = m_position;
        uint32_t slot;
        if (!u32(slot, "a room slot"))
            return false;
        if (slot == kEndOfEntries)
            break;
        if (slot > uint32_t(kLastRoom))
            return fault(at, "room " + std::to_string(int32_t(slot)) + " outside 0..163");
        if (!m_roomsSeen.insert(int32_t(slot)).second)
            return fault(at, "room " + std::to_string(slot) + " twice");
        // The slot is already in the set here, so ten rooms pass and the eleventh is refused at
        // its slot number, before its state is read.
        if (m_roomsSeen.size() > kRoomBuffers)
            return fault(at, "more than 10 rooms");
        if (!room(slot))
            return false;
    }
    // Can be told only once all rooms are read. The position reported is that of the end word just
    // taken, where the room would have had to come.
    if (current >= 0 && !m_roomsSeen.count(current))
        return fault(m_position - 4, "the saved current room " + std::to_string(current) + " is missing");
    line("rooms", "count=" + std::to_string(m_roomsSeen.size()));
    return true;
}

// The end marker and its 0 must follow the rooms' end word and close the file.
bool SaveReader::ending()
{
    const size_t markerSize = kEndMarker.size() + 1;
    // The position must not lie past the end of the file, or the unsigned subtraction wraps. Both
    // calls below keep to that, the second through the size check in front of it.
    auto endMarkerAt = [&](size_t at) {
        return m_bytes.size() - at >= markerSize &&
               std::memcmp(m_bytes.data() + at, kEndMarker.data(), kEndMarker.size()) == 0 &&
               m_bytes[at + kEndMarker.size()] == 0;
    };
    if (!endMarkerAt(m_position)) {
        // A complete marker at the very end of the file shows that bytes were put in between;
        // without one, marker() reports what it finds at the current position.
        if (m_bytes.size() - m_position > markerSize && endMarkerAt(m_bytes.size() - markerSize))
            return fault(m_position, "bytes between the rooms' end and the end marker");
        return marker(kEndMarker, "end"); // names what is wrong with it
    }
    if (m_bytes.size() - m_position > markerSize)
        return fault(m_position + markerSize, "bytes after the end marker");
    return marker(kEndMarker, "end");
}

// The parts carry no offsets or tags to find them by, so each is read where the one before it
// stopped. That fixes the order of the calls, and it is why the walk cannot go on after a fault.
bool SaveReader::read()
{
    if (!marker(kBeginMarker, "begin"))
        return false;
    int globalCount = 0;
    if (!globals("global", 0, globalCount))
        return false;
    line("globals", "count=" + std::to_string(globalCount));
    for (const char* name : kSavedBuiltins) {
        if (!value(std::string("builtin/") + name, 0))
            return false;
    }
    int32_t counter;
    if (!i32(counter, "the instance counter"))
        return false;
    line("counter", "value=" + std::to_string(counter));
    return rooms() && ending();
}

} // namespace

// Looks at the marker's text and not at the 0 behind it, so a save cut short still counts as a
// save, and dumpSaveGame tells where it breaks off.
bool isSaveGame(const Bytes& bytes)
{
    return bytes.size() >= kBeginMarker.size() &&
           std::memcmp(bytes.data(), kBeginMarker.data(), kBeginMarker.size()) == 0;
}

// The text is added to and not cleared. With CorruptData it still holds the lines read before the
// fault, then the line that names it.
PResult dumpSaveGame(const Bytes& bytes, std::string& text)
{
    return SaveReader(bytes, text).read() ? Vudad::Result::Ok : Vudad::Result::CorruptData;
}

} // namespace Vellmark::DataKit
