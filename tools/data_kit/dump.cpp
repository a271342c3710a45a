/*
 * Decodes the binary tables and archives into text and reads some of the tables back into structs.
 * dumpData chooses a dumper from kKinds, and the table dumpers walk the bytes with a Cursor while
 * they append to the caller's text. Counts and offsets come from the data itself, so the loops
 * watch the cursor as well as the count, and a short read turns into CorruptData at the end.
 * Records are decoded by the same layouts that the text sources are parsed with, and remarks start
 * with "#", which those sources take as a comment.
 */
#include "tools/data_kit/dump.h"

#include <cstring>
#include <string_view>

#include "tools/data_kit/archive.h"
#include "tools/data_kit/data_source.h"
#include "tools/data_kit/localisation.h"
#include "tools/data_kit/record_layouts.h"
#include "tools/data_kit/save_dump.h"

namespace Vellmark::DataKit {

namespace {

using Vudad::Result::Ok;

// Reads little-endian fields without ever passing the end; the first short read marks the
// cursor failed and every later read gives 0.
class Cursor
{
public:
    // Keeps a reference to the bytes, so they have to outlive the cursor. The start position may
    // come from the data and lie past the end; the first read then fails.
    explicit Cursor(const Bytes& bytes, size_t position = 0) : m_bytes(bytes), m_position(position) {}

    // Comparing with the bytes left, after the position is known to be within them, avoids a sum
    // that could wrap. It only asks: a false answer does not mark the cursor failed, so a loop may
    // end on it without an error.
    bool has(uint64_t size) const { return m_ok && m_position <= m_bytes.size() && size <= m_bytes.size() - m_position; }
    // The one place where the cursor moves or fails; the other reads go through it. A failed take
    // leaves the position where it was.
    const uint8_t* take(uint64_t size)
    {
        if (!has(size)) {
            m_ok = false;
            return nullptr;
        }
        const uint8_t* data = m_bytes.data() + m_position;
        m_position += size_t(size);
        return data;
    }
    uint32_t u32()
    {
        const uint8_t* p = take(4);
        // Each byte is widened before its shift, so a high top byte cannot run into the sign of an
        // int. The bytes 2C 01 00 00 give 0x12C = 300.
        return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
    }
    uint16_t u16()
    {
        const uint8_t* p = take(2);
        return p ? uint16_t(p[0] | p[1] << 8) : 0;
    }
    int32_t i32() { return int32_t(u32()); }
    std::string text(uint64_t size)
    {
        const uint8_t* p = take(size);
        return p ? std::string(reinterpret_cast<const char*>(p), size_t(size)) : std::string();
    }
    bool ok() const { return m_ok; }
    size_t position() const { return m_position; }
    size_t size() const { return m_bytes.size(); }

private:
    const Bytes& m_bytes;
    size_t m_position;
    bool m_ok = true;
};

// The closing step of most dumpers. Since a failure sticks to the cursor, one check here covers
// every read before it, and what was decoded up to then stays in the text above the note.
PResult endOf(const Cursor& in, std::string& text)
{
    if (in.ok())
        return Ok;
    text += "# the data ends early: " + std::to_string(in.size()) + " bytes\n";
    return Vudad::Result::CorruptData;
}

// Does no bounds check: the caller has to hold four bytes, as decodeRecord does for fields inside
// a record that was taken whole.
int32_t wordAt(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Expects layout.m_size bytes at record. A field with a negative offset is not stored in the
// record and keeps the default of the struct.
template <class R>
R decodeRecord(const RecordLayout<R>& layout, const uint8_t* record)
{
    R value{};
    for (const Field<R>& f : layout.m_fields) {
        if (f.m_offset < 0)
            continue;
        const uint8_t* p = record + f.m_offset;
        // A text may fill its field with no zero at the end, so the search for one stops at
        // m_textSize.
        if (f.m_text)
            (value.*f.m_text).assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), f.m_textSize));
        else
            value.*f.m_number = wordAt(p);
    }
    return value;
}

// An object field comes out by its name when the names list it.
template <class R>
void printRecord(const RecordLayout<R>& layout, const R& record, std::string& text, const std::string& prefix = "",
                 const ObjectNames& names = {})
{
    // The prefix comes straight after the kind because the parser wants the slot first: "view
    // slot=3 visible=1".
    text += layout.m_kind + prefix;
    for (const Field<R>& f : layout.m_fields) {
        text += std::string(" ") + f.m_key + "=";
        if (f.m_text) {
            text += quotedValue(record.*f.m_text);
            continue;
        }
        const int32_t number = record.*f.m_number;
        const auto named = std::string_view(f.m_key) == "object" ? names.m_names.find(number) : names.m_names.end();
        text += named != names.m_names.end() ? named->second : std::to_string(number);
    }
    text += "\n";
}

// Takes a whole record or nothing. False means the bytes ran out, and callers use it as their loop
// condition.
template <class R>
bool dumpRecord(Cursor& in, const RecordLayout<R>& layout, std::string& text, const std::string& prefix = "",
                const ObjectNames& names = {})
{
    const uint8_t* record = in.take(layout.m_size);
    if (record)
        printRecord(layout, decodeRecord(layout, record), text, prefix, names);
    return record != nullptr;
}

// The list grows word by word and nothing is reserved, since a damaged count could ask for
// gigabytes. A count of 5 with 8 bytes left gives two words and a failed cursor.
std::vector<int32_t> readWords(Cursor& in, uint32_t count)
{
    std::vector<int32_t> words;
    for (uint32_t i = 0; i < count && in.has(4); ++i)
        words.push_back(in.i32());
    // has() alone marks no failure, so this read, which cannot succeed, records that words are
    // missing.
    if (words.size() < count)
        in.take(4);
    return words;
}

// With an empty kind the result is only the tail of a line: dumpCollisionEvents puts "events 3"
// before " 4 5".
std::string joinedWords(const char* kind, const std::vector<int32_t>& words)
{
    std::string line = kind;
    for (int32_t word : words)
        line += " " + std::to_string(word);
    return line + "\n";
}

// The records of a common table; an index the record does not hold comes from the map.
template <class R>
PResult dumpTable(const RecordLayout<R>& layout, const Bytes& bytes, std::string& text)
{
    Cursor in(bytes);
    // The count is an argument and so is read before the words that follow it.
    std::vector<int32_t> map = readWords(in, in.u32());
    uint32_t count = in.u32();
    text += "# " + std::to_string(map.size()) + " map entries, " + std::to_string(count) + " records\n";
    for (uint32_t position = 0; position < count && in.ok(); ++position) {
        const uint8_t* record = in.take(layout.m_size);
        if (!record)
            break;
        R value = decodeRecord(layout, record);
        // The map leads from an index to a record position, so it is searched backwards for the
        // first index that leads here. With the map {-1, 0, 1} the record at position 1 has index
        // 2. If no entry leads to it, mapped stays -1.
        int32_t mapped = -1;
        for (size_t i = 0; i < map.size() && mapped < 0; ++i)
            mapped = map[i] == int32_t(position) ? int32_t(i) : -1;
        // A negative offset on the first field means that the record holds no index, and the map
        // has to supply it. Where the record has its own, the two are compared and a difference is
        // noted above the record.
        if (layout.m_fields[0].m_offset < 0)
            value.*layout.m_index = mapped;
        else if (mapped != value.*layout.m_index)
            text += "# the map does not lead to the next record\n";
        printRecord(layout, value, text);
    }
    return endOf(in, text);
}

// Counted sub-records of a room; a count larger than the bytes left stops at the end.
template <class R>
void dumpCounted(Cursor& in, const RecordLayout<R>& layout, std::string& text, const ObjectNames& names = {})
{
    uint32_t count = in.u32();
    for (uint32_t i = 0; i < count && dumpRecord(in, layout, text, "", names);)
        ++i;
}

PResult dumpRooms(const Bytes& bytes, const ObjectNames& names, std::string& text)
{
    Cursor in(bytes);
    std::vector<int32_t> map = readWords(in, in.u32());
    std::vector<int32_t> order = readWords(in, in.u32());
    uint32_t count = in.u32();
    text += "# " + std::to_string(map.size()) + " map entries, " + std::to_string(count) + " rooms\n";
    if (!order.empty())
        text += joinedWords("order", order);
    for (uint32_t r = 0; r < count && dumpRecord(in, kRoomLayout, text); ++r) {
        // A room is stored as its record, eight views without a count, then counted tiles,
        // instances and room backgrounds. The results of the views are not checked: after a
        // failure the counts below read as 0, and the next room record ends the loop.
        for (int slot = 0; slot < 8; ++slot)
            dumpRecord(in, kViewLayout, text, " slot=" + std::to_string(slot), names);
        dumpCounted(in, kTileLayout, text);
        dumpCounted(in, kInstanceLayout, text, names);
        dumpCounted(in, kRoomBackgroundLayout, text);
    }
    return endOf(in, text);
}

// Joins byte pairs, low byte first: 41 00 gives U+0041. The last byte of an odd size has no
// partner and is dropped.
std::string utf16Text(const uint8_t* bytes, uint32_t size)
{
    std::u16string text;
    for (uint32_t i = 0; i + 1 < size; i += 2)
        text += char16_t(bytes[i] | bytes[i + 1] << 8);
    return utf8FromUtf16(text);
}

// Works in two passes. The header lists a name and a block offset for each language, and the
// blocks are then read with cursors of their own, because an offset can point anywhere in the
// file. Header entries that were read whole are still dumped when the header ends early.
PResult dumpLocalisation(const Bytes& bytes, std::string& text)
{
    Cursor in(bytes);
    text += "localisation entries=" + std::to_string(in.u32()) + "\n";
    uint32_t languages = in.u32();
    std::vector<std::pair<std::string, uint32_t>> blocks;
    for (uint32_t i = 0; i < languages && in.ok(); ++i) {
        uint32_t length = in.u32();
        const uint8_t* name = in.take(length);
        uint32_t offset = in.u32();
        if (in.ok())
            blocks.emplace_back(utf16Text(name, length), offset);
    }
    for (const auto& [name, offset] : blocks) {
        text += "language name=" + quotedValue(name) + "\n";
        Cursor block(bytes, offset);
        if (block.u32() != 0 && block.ok())
            text += "# the reserved word is not 0\n";
        // A block holds entries of id, size in bytes and text until the end marker takes the place
        // of an id. A failed read gives id 0, which is not proof of an entry, so the loop tests
        // the block as well.
        for (uint32_t id = block.u32(); block.ok() && id != kLocalisationEndMarker; id = block.u32()) {
            uint32_t size = block.u32();
            const uint8_t* body = block.take(size);
            if (body) {
                text += "text id=" + std::to_string(id) + " text=" + quotedValue(utf16Text(body, size)) + "\n";
                if (size % 2)
                    text += "# the length is odd: one stray byte\n";
            }
        }
        // A broken block ends the dump here, and later languages are not printed.
        if (!block.ok()) {
            text += "# the block at " + std::to_string(offset) + " ends before its end marker\n";
            return Vudad::Result::CorruptData;
        }
    }
    return endOf(in, text);
}

PResult dumpAtlases(const Bytes& bytes, std::string& text)
{
    Cursor in(bytes);
    uint32_t count = in.u32();
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        // A name takes a fixed 128 bytes; the text stops at the first zero or fills them all.
        const auto* name = reinterpret_cast<const char*>(in.take(128));
        if (name)
            text += "atlas name=" + quotedValue(std::string(name, strnlen(name, 128))) + "\n";
    }
    text += joinedWords("spriteatlases", readWords(in, in.u32()));
    text += joinedWords("backgroundatlases", readWords(in, in.u32()));
    return endOf(in, text);
}

// The lists whole, up to where the bytes end early.
bool readEventLists(Cursor& in, std::vector<CollisionEventList>& lists)
{
    const uint32_t count = in.u32();
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        const int32_t object = in.i32();
        std::vector<int32_t> others = readWords(in, in.u32());
        // readWords may return part of a list when the bytes run out; such a list is dropped.
        if (in.ok())
            lists.push_back({object, std::move(others)});
    }
    return in.ok();
}

PResult dumpCollisionEvents(const Bytes& bytes, std::string& text)
{
    Cursor in(bytes);
    std::vector<CollisionEventList> lists;
    // The returned bool can be ignored, as endOf checks the same cursor.
    readEventLists(in, lists);
    for (const CollisionEventList& list : lists)
        text += "events " + std::to_string(list.m_object) + joinedWords("", list.m_others);
    return endOf(in, text);
}

PResult dumpCollisionMasks(const Bytes& bytes, std::string& text)
{
    Cursor in(bytes);
    uint32_t count = in.u32();
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        int32_t sprite = in.i32();
        // The declarations run from left to right, which is the order of the words in the file.
        uint32_t rowBytes = in.u32(), width = in.u32(), height = in.u32(), frames = in.u32();
        if (!in.ok())
            break;
        // Masks are printed wholly as comment lines, so the text source reads none of them back as
        // records.
        text += "# mask sprite=" + std::to_string(sprite) + " bytesperrow=" + std::to_string(rowBytes) +
                " width=" + std::to_string(width) + " height=" + std::to_string(height) +
                " frames=" + std::to_string(frames) + "\n";
        // Rows of no bytes hold no pixels; a count of them is no reason to loop.
        for (uint64_t row = 0; rowBytes > 0 && row < uint64_t(frames) * height && in.ok(); ++row) {
            const uint8_t* bits = in.take(rowBytes);
            std::string line = "#   ";
            // Pixel 10 is bit 2 of byte 1. Bytes per row come from the file and may not fit the
            // width, so x is held to both: a row of 1 byte shows at most 8 pixels, even at width
            // 12.
            for (uint32_t x = 0; bits && x < width && x / 8 < rowBytes; ++x)
                line += (bits[x / 8] >> (x & 7) & 1) ? '#' : '.';
            if (bits)
                text += line + "\n";
        }
    }
    return endOf(in, text);
}

PResult dumpWav(const Bytes& bytes, std::string& text)
{
    Cursor in(bytes);
    std::string riff = in.text(4);
    uint32_t size = in.u32();
    text += "# " + escapedText(riff) + " of " + std::to_string(size) + " bytes, " + escapedText(in.text(4)) + "\n";
    // Each chunk begins with 8 bytes of id and size. Fewer bytes left over end the loop without
    // counting as an early end.
    while (in.ok() && in.has(8)) {
        std::string id = in.text(4);
        uint32_t chunk = in.u32();
        text += "# chunk " + quotedValue(id) + " of " + std::to_string(chunk) + " bytes\n";
        if (id == "fmt " && chunk >= 16 && in.has(16)) {
            // A second cursor looks into the chunk, so the main one still stands at its start when
            // take skips the whole of it. The six fields add up to the 16 bytes tested above.
            Cursor format(bytes, in.position());
            text += "#   format " + std::to_string(format.u16());
            text += ", " + std::to_string(format.u16()) + " channels";
            text += ", " + std::to_string(format.u32()) + " Hz";
            text += ", " + std::to_string(format.u32()) + " bytes a second";
            text += ", blocks of " + std::to_string(format.u16());
            text += ", " + std::to_string(format.u16()) + " bits\n";
        }
        in.take(chunk);
    }
    return endOf(in, text);
}

// A font descriptor is text already.
PResult dumpText(const Bytes& bytes, std::string& text)
{
    text.append(bytes.begin(), bytes.end());
    return Ok;
}

struct ArchiveRecord
{
    std::string m_name;
    uint32_t m_size;
    uint32_t m_offset;
};

// Reads the data base, the count and then name, size and offset for each entry; offsets count from
// the data base. Entries cut off by the end are left out, and the note about it goes to text, so
// callers that want no note pass a string they discard.
PResult readDirectory(const Bytes& bytes, uint32_t& dataBase, std::vector<ArchiveRecord>& records, std::string& text)
{
    Cursor in(bytes);
    dataBase = in.u32();
    uint32_t count = in.u32();
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        uint32_t length = in.u32();
        std::string name = in.text(length);
        uint32_t size = in.u32();
        uint32_t offset = in.u32();
        if (in.ok())
            records.push_back({name, size, offset});
    }
    return endOf(in, text);
}

PResult dumpArchive(const Bytes& bytes, std::string& text)
{
    uint32_t dataBase = 0;
    std::vector<ArchiveRecord> records;
    // Collected apart, so that the note on an early end comes after the entries and not above the
    // heading.
    std::string notes;
    PResult result = readDirectory(bytes, dataBase, records, notes);
    text += "# archive: data base " + std::to_string(dataBase) + ", " + std::to_string(records.size()) + " entries\n";
    for (const ArchiveRecord& record : records) {
        text += "entry name=" + quotedValue(record.m_name) + " size=" + std::to_string(record.m_size) +
                " offset=" + std::to_string(record.m_offset) + "\n";
        // Added in 64 bits, as three 32-bit values could wrap and make an entry far outside look
        // as if it fits.
        if (uint64_t(dataBase) + record.m_offset + record.m_size > bytes.size())
            text += "# the entry lies beyond the end of the file\n";
    }
    text += notes;
    return result;
}

using Dumper = PResult (*)(const Bytes&, const ObjectNames&, std::string&);

struct Kind
{
    const char* m_name;
    Dumper m_dump;
};

// A name that starts with a dot is matched as a suffix, any other against the whole file name; the
// first match wins. The lambdas adapt dumpers that have no use for object names.
const Kind kKinds[] = {
    {kSoundsFile, [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpTable(kSoundLayout, b, t); }},
    {kFontsFile, [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpTable(kFontLayout, b, t); }},
    {kBackgroundsFile,
     [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpTable(kBackgroundLayout, b, t); }},
    {kSpritesFile, [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpTable(kSpriteLayout, b, t); }},
    {kObjectsFile, [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpTable(kObjectLayout, b, t); }},
    {kRoomsFile, dumpRooms},
    {kLocalisationFile, [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpLocalisation(b, t); }},
    {kAtlasesFile, [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpAtlases(b, t); }},
    {kCollisionEventsFile, [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpCollisionEvents(b, t); }},
    {kCollisionMasksFile, [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpCollisionMasks(b, t); }},
    {kDataSetEntry, [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpText(b, t); }},
    {".wad", [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpArchive(b, t); }},
    {".wav", [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpWav(b, t); }},
    {".fnt", [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpText(b, t); }},
    {".sav", [](const Bytes& b, const ObjectNames&, std::string& t) { return dumpSaveGame(b, t); }},
};

} // namespace

PResult dumpData(const std::string& name, const Bytes& bytes, std::string& text, const ObjectNames& names)
{
    // The content decides before the name does, so a save game is recognised under any file name.
    if (isSaveGame(bytes))
        return dumpSaveGame(bytes, text);
    std::string_view base = name;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so nothing is cut. In
    // "fonts/main.fnt" the slash is at 5 and six characters go.
    base.remove_prefix(std::min(base.size(), base.find_last_of('/') + 1));
    for (const Kind& kind : kKinds) {
        bool suffix = kind.m_name[0] == '.';
        if (suffix ? base.ends_with(kind.m_name) : base == kind.m_name)
            return kind.m_dump(bytes, names, text);
    }
    text += "# no dump for " + escapedText(name) + "\n";
    return Vudad::Result::NotSupported;
}

PResult dumpArchiveEntry(const Bytes& archive, const std::string& entry, std::string& text, const ObjectNames& names)
{
    // The directory first, for the note on where it ends early.
    uint32_t dataBase = 0;
    std::vector<ArchiveRecord> records;
    if (PResult result = readDirectory(archive, dataBase, records, text))
        return result;
    Bytes bytes;
    // The directory has just been read without error, so a failure other than NotFound can only
    // mean that the entry's bytes do not fit into the archive.
    const PResult result = readArchiveEntry(archive, entry, bytes);
    if (result == Vudad::Result::NotFound)
        text += "# no entry " + escapedText(entry) + "\n";
    else if (result)
        text += "# the entry lies beyond the end of the file\n";
    return result ? result : dumpData(entry, bytes, text, names);
}

// The first entry with the name counts, and a later one with the same name is not looked at. The
// bytes are replaced only on success; a damaged directory refuses the request even if the entry
// was listed before the damage.
PResult readArchiveEntry(const Bytes& archive, const std::string& entry, Bytes& bytes)
{
    uint32_t dataBase = 0;
    std::vector<ArchiveRecord> records;
    std::string notes;
    if (PResult result = readDirectory(archive, dataBase, records, notes))
        return result;
    for (const ArchiveRecord& record : records) {
        if (record.m_name != entry)
            continue;
        uint64_t start = uint64_t(dataBase) + record.m_offset;
        if (start + record.m_size > archive.size())
            return Vudad::Result::CorruptData;
        bytes.assign(archive.begin() + long(start), archive.begin() + long(start + record.m_size));
        return Ok;
    }
    return Vudad::Result::NotFound;
}

namespace {

// Leaves value unchanged when the bytes run out, so a struct keeps its defaults.
template <class R>
bool readRecord(Cursor& in, const RecordLayout<R>& layout, R& value)
{
    const uint8_t* record = in.take(layout.m_size);
    if (record)
        value = decodeRecord(layout, record);
    return record != nullptr;
}

// Only whole records are kept: a count the bytes do not hold stops at their end.
template <class R>
void readCounted(Cursor& in, const RecordLayout<R>& layout, std::vector<R>& records)
{
    const uint32_t count = in.u32();
    // One record serves every round, since readRecord assigns it whole.
    R record{};
    for (uint32_t i = 0; i < count && readRecord(in, layout, record); ++i)
        records.push_back(record);
}

template <class R>
PResult readTable(const RecordLayout<R>& layout, const Bytes& bytes, std::vector<R>& records)
{
    Cursor in(bytes);
    // The map is read only to move past it; records come out in file order, and a field without an
    // offset keeps its default.
    readWords(in, in.u32());
    readCounted(in, layout, records);
    return in.ok() ? Ok : Vudad::Result::CorruptData;
}

} // namespace

// Follows the layout that dumpRooms prints. The order is replaced, while rooms are added to those
// already present. On CorruptData the last room may be partly filled, so the result has to be
// checked before the rooms are used.
PResult readRoomTable(const Bytes& bytes, RoomTable& rooms)
{
    Cursor in(bytes);
    readWords(in, in.u32());
    rooms.m_order = readWords(in, in.u32());
    const uint32_t count = in.u32();
    for (uint32_t r = 0; r < count && in.ok(); ++r) {
        Room& room = rooms.m_rooms.emplace_back();
        readRecord(in, kRoomLayout, room);
        // Views have no count in the file; the size of m_views says how many to read.
        for (View& view : room.m_views)
            readRecord(in, kViewLayout, view);
        readCounted(in, kTileLayout, room.m_tiles);
        readCounted(in, kInstanceLayout, room.m_instances);
        readCounted(in, kRoomBackgroundLayout, room.m_backgrounds);
    }
    return in.ok() ? Ok : Vudad::Result::CorruptData;
}

PResult readObjectTable(const Bytes& bytes, std::vector<Object>& objects)
{
    return readTable(kObjectLayout, bytes, objects);
}

PResult readSpriteTable(const Bytes& bytes, std::vector<Sprite>& sprites)
{
    return readTable(kSpriteLayout, bytes, sprites);
}

PResult readCollisionEvents(const Bytes& bytes, std::vector<CollisionEventList>& lists)
{
    Cursor in(bytes);
    return readEventLists(in, lists) ? Ok : Vudad::Result::CorruptData;
}

// Appends the names but replaces both number lists. After a short read the later counts come back
// as 0, which leaves those lists empty.
PResult readAtlasTable(const Bytes& bytes, AtlasTable& atlases)
{
    Cursor in(bytes);
    const uint32_t count = in.u32();
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        const auto* name = reinterpret_cast<const char*>(in.take(128));
        if (name)
            atlases.m_atlases.emplace_back(name, strnlen(name, 128));
    }
    atlases.m_spriteAtlases = readWords(in, in.u32());
    atlases.m_backgroundAtlases = readWords(in, in.u32());
    return in.ok() ? Ok : Vudad::Result::CorruptData;
}

} // namespace Vellmark::DataKit
