/*
 * Turns line-based text into a DataSet or a FontDescriptor, and a finished DataSet into its table
 * files. parseDataSource picks a parser from kLineKinds by the kind of the line, and the parsers
 * all add to the same set, so the place of a line matters: tiles, instances and views go to the
 * last room read, texts to the last language. Plain records are filled through layouts that pair
 * keys with struct members. An error comes back as a result other than Ok, and what earlier lines
 * added stays in the set.
 */
#include "tools/data_kit/data_source.h"

#include <algorithm>
#include <functional>

#include "engine/core/log.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/font_descriptor.h"
#include "tools/data_kit/record_layouts.h"

namespace Vellmark::DataKit {

namespace {

using Vudad::Result::Ok;

// Matches each key=value pair against the layout and stores it through a pointer to member. Keys
// may come in any order, a repeated key overwrites the earlier value, and a key the layout lacks
// makes the callback return false. The skip argument passes over leading values that the caller
// has read itself, as the slot of a view.
template <class R>
PResult readRecord(const SourceLine& line, const RecordLayout<R>& layout, R& record, size_t skip = 0)
{
    return line.eachValue(skip, [&](const std::string& key, const std::string& value) {
        for (const Field<R>& f : layout.m_fields) {
            if (key != f.m_key)
                continue;
            // A field is either text or number; a null m_text marks a number, which has to parse.
            if (f.m_text) {
                record.*f.m_text = value;
                return true;
            }
            return parseSourceNumber(value, record.*f.m_number);
        }
        return false;
    });
}

// The record is added with its defaults before the line is read, so keys left out keep them. When
// the line is refused the half-filled record stays in the vector, so a caller has to heed the
// result.
template <class R>
PResult appendRecord(const SourceLine& line, const RecordLayout<R>& layout, std::vector<R>& records)
{
    records.emplace_back();
    return readRecord(line, layout, records.back());
}

// Handles the kinds of line that belong to a room. They carry no room index and go to the last
// room in the set, which may have come from an earlier source, since readDataSources fills one set
// from all its files.
PResult parseRoomPart(const SourceLine& line, DataSet& data)
{
    if (data.m_rooms.m_rooms.empty())
        return line.error("no room before this " + line.kind());
    Room& room = data.m_rooms.m_rooms.back();
    if (line.kind() == "tile")
        return appendRecord(line, kTileLayout, room.m_tiles);
    if (line.kind() == "roombackground")
        return appendRecord(line, kRoomBackgroundLayout, room.m_backgrounds);
    // Instances, rows and views may name an object in place of its number. The names are resolved
    // on the whole line first, so that the layouts below have only numbers to parse; tiles and
    // backgrounds have returned by now.
    std::optional<SourceLine> resolved;
    if (PResult result = resolveObjectName(line, data.m_objectNames, resolved))
        return result;
    if (line.kind() == "instance")
        return appendRecord(*resolved, kInstanceLayout, room.m_instances);
    if (line.kind() == "row")
        return expandRow(*resolved, room.m_instances);
    // Only views are left here. They fill one of the fixed slots of the room instead of growing a
    // list, so the slot has to be known before the other values are stored: "view slot=2
    // visible=1" writes to m_views[2]. A second line for the same slot changes only the keys it
    // gives.
    int32_t slot = -1;
    std::string_view first = line.size() > 1 ? std::string_view(line.token(1)) : std::string_view();
    if (!first.starts_with("slot=") || !parseSourceNumber(first.substr(5), slot) || slot < 0 ||
        size_t(slot) >= room.m_views.size())
        return line.error("a view needs slot=0..7 first");
    // The 1 skips the slot value, which is no field of kViewLayout.
    return readRecord(*resolved, kViewLayout, room.m_views[size_t(slot)], 1);
}

// Serves three kinds of line that have to come in order: localisation creates the table, language
// opens a list in it, and text adds to the list opened last. A line that comes too early is
// refused, because there is nothing to attach it to.
PResult parseLocalisation(const SourceLine& line, DataSet& data)
{
    if (line.kind() == "localisation") {
        // A later line sets the count again and keeps the languages read so far.
        if (!data.m_localisation)
            data.m_localisation.emplace();
        return line.eachValue(0, [&](const std::string& key, const std::string& value) {
            int32_t entries;
            bool valid = key == "entries" && parseSourceNumber(value, entries);
            data.m_localisation->m_entryCount = uint32_t(entries);
            return valid;
        });
    }
    if (!data.m_localisation)
        return line.error("no localisation line before this " + line.kind());
    std::vector<Language>& languages = data.m_localisation->m_languages;
    if (line.kind() == "language") {
        languages.emplace_back();
        return line.eachValue(0, [&](const std::string& key, const std::string& value) {
            languages.back().m_name = utf16FromUtf8(value);
            return key == "name";
        });
    }
    // The check also protects languages.back() below, which needs a language to exist.
    if (languages.empty())
        return line.error("no language before this text");
    LocalisedText text;
    PResult result = line.eachValue(0, [&](const std::string& key, const std::string& value) {
        int32_t id;
        if (key == "id" && parseSourceNumber(value, id))
            text.m_id = uint32_t(id);
        else if (key == "text")
            text.m_text = utf16FromUtf8(value);
        else
            return false;
        return true;
    });
    languages.back().m_texts.push_back(text);
    return result;
}

// Serves the atlas names and both number lists. The first of these lines creates the table, so a
// set without any of them leaves m_atlases empty and writeDataSet makes no atlas file.
PResult parseAtlasLine(const SourceLine& line, DataSet& data)
{
    if (!data.m_atlases)
        data.m_atlases.emplace();
    AtlasTable& atlases = *data.m_atlases;
    if (line.kind() == "spriteatlases")
        return line.numbers(atlases.m_spriteAtlases);
    if (line.kind() == "backgroundatlases")
        return line.numbers(atlases.m_backgroundAtlases);
    // Each atlas line adds one name at the end, so the reading order gives the atlases their
    // positions.
    return line.eachValue(0, [&](const std::string& key, const std::string& value) {
        atlases.m_atlases.push_back(value);
        return key == "name";
    });
}

PResult parseEvents(const SourceLine& line, DataSet& data)
{
    std::vector<int32_t> numbers;
    if (PResult result = line.numbers(numbers))
        return result;
    // The first number is the object and the rest are its partners: "events 3 4 5" stores {3, {4,
    // 5}}. An object alone is accepted and gets an empty list, but a line without numbers has no
    // object to file it under.
    if (numbers.empty())
        return line.error("events need the object first");
    if (!data.m_collisionEvents)
        data.m_collisionEvents.emplace();
    data.m_collisionEvents->push_back({numbers[0], std::vector<int32_t>(numbers.begin() + 1, numbers.end())});
    return Ok;
}

// The rows give the frames: height rows each, pixels "#" (solid) or ".".
PResult parseMask(const SourceLine& line, DataSet& data)
{
    CollisionMask mask;
    std::vector<std::string> rows;
    PResult result = line.eachValue(0, [&](const std::string& key, const std::string& value) {
        if (key == "rows") {
            // Splits at "/" and keeps empty pieces, because start may equal the size once more:
            // ".#/" gives ".#" and an empty row, and an empty value gives one empty row. Without a
            // further "/" the minimum turns npos into the size, and the next start lies past the
            // end.
            for (size_t start = 0; start <= value.size();) {
                size_t end = std::min(value.find('/', start), value.size());
                rows.push_back(value.substr(start, end - start));
                start = end + 1;
            }
            return true;
        }
        // The remaining keys are numbers; an unknown key leaves the pointer null and makes the
        // callback return false.
        int32_t* field = key == "sprite"   ? &mask.m_sprite
                         : key == "width"  ? &mask.m_width
                         : key == "height" ? &mask.m_height
                                           : nullptr;
        return field && parseSourceNumber(value, *field);
    });
    if (result)
        return result;
    // The keys may come in any order, so the rows are checked against the size only after the
    // whole line is read. With height 2, four rows make two frames and three are refused. A height
    // of zero or less passes only without rows, which also keeps the remainders here and below
    // from dividing by zero.
    if (mask.m_height <= 0 ? !rows.empty() : rows.size() % size_t(mask.m_height) != 0)
        return line.error(std::to_string(rows.size()) + " rows make no whole frames of " +
                          std::to_string(mask.m_height));
    for (size_t row = 0; row < rows.size(); ++row) {
        // A negative width becomes a huge size_t that no row can match, so it is refused as soon
        // as there is a row.
        if (rows[row].size() != size_t(mask.m_width) || rows[row].find_first_not_of(".#") != std::string::npos)
            return line.error("row " + std::to_string(row) + " is not " + std::to_string(mask.m_width) +
                              " pixels of \".\" and \"#\"");
        // Rows 0, height, 2 * height and so on each open a new frame; the first always does, so
        // back() below has a frame to fill.
        if (row % size_t(mask.m_height) == 0)
            mask.m_frames.emplace_back();
        for (char pixel : rows[row])
            mask.m_frames.back().push_back(pixel == '#');
    }
    if (!data.m_collisionMasks)
        data.m_collisionMasks.emplace();
    data.m_collisionMasks->push_back(std::move(mask));
    return Ok;
}

// "order 1 2" appends to the room order; "order first 1 2" puts the rooms before those of every
// other line, so that a later source can start the game in its own rooms.
PResult parseOrder(const SourceLine& line, DataSet& data)
{
    // Several "first" lines keep their own reading order, because each inserts after the rooms
    // that earlier ones put in front. From the order 0 1, "order first 5 6" gives 5 6 0 1 with
    // m_firstRooms at 2, and "order first 7" then gives 5 6 7 0 1.
    const bool first = line.size() > 1 && line.token(1) == "first";
    std::vector<int32_t> rooms;
    if (PResult result = line.numbers(rooms, first ? 1 : 0))
        return result;
    std::vector<int32_t>& order = data.m_rooms.m_order;
    const size_t at = first ? data.m_firstRooms : order.size();
    order.insert(order.begin() + std::ptrdiff_t(at), rooms.begin(), rooms.end());
    // Has to grow together with the insertion, or the next "first" line would land in the wrong
    // place.
    data.m_firstRooms += first ? rooms.size() : 0;
    return Ok;
}

using LineParser = PResult (*)(const SourceLine&, DataSet&);

struct LineKind
{
    const char* m_kind;
    LineParser m_parse;
};

// Adding a kind of line means adding an entry here. Kinds that share a parser are told apart again
// inside it by line.kind().
const LineKind kLineKinds[] = {
    {"sound", [](const SourceLine& l, DataSet& d) { return appendRecord(l, kSoundLayout, d.m_sounds); }},
    {"font", [](const SourceLine& l, DataSet& d) { return appendRecord(l, kFontLayout, d.m_fonts); }},
    {"background", [](const SourceLine& l, DataSet& d) { return appendRecord(l, kBackgroundLayout, d.m_backgrounds); }},
    {"sprite", [](const SourceLine& l, DataSet& d) { return appendRecord(l, kSpriteLayout, d.m_sprites); }},
    {"object", [](const SourceLine& l, DataSet& d) { return appendRecord(l, kObjectLayout, d.m_objects); }},
    {"room", [](const SourceLine& l, DataSet& d) { return appendRecord(l, kRoomLayout, d.m_rooms.m_rooms); }},
    {"view", parseRoomPart},
    {"tile", parseRoomPart},
    {"instance", parseRoomPart},
    {"row", parseRoomPart},
    {"roombackground", parseRoomPart},
    {"order", parseOrder},
    {"localisation", parseLocalisation},
    {"language", parseLocalisation},
    {"text", parseLocalisation},
    {"atlas", parseAtlasLine},
    {"spriteatlases", parseAtlasLine},
    {"backgroundatlases", parseAtlasLine},
    {"events", parseEvents},
    {"mask", parseMask},
};

// The numbers of a font descriptor's element by attribute name; "padding" and "spacing" take
// comma-separated lists.
template <class R>
struct NumberKey
{
    const char* m_key;
    int32_t R::*m_field;
};

// Tries the number keys first and passes what they do not know to the optional callback, which
// takes the texts and lists of an element. Without a callback an unknown key gives false. N is
// deduced from the table, so each element can have one of its own length.
template <class R, size_t N>
PResult fontElement(const SourceLine& line, R& record, const NumberKey<R> (&keys)[N],
                    const std::function<bool(const std::string&, const std::string&)>& other = {})
{
    return line.eachValue(0, [&](const std::string& key, const std::string& value) {
        for (const NumberKey<R>& k : keys) {
            if (key == k.m_key)
                return parseSourceNumber(value, record.*k.m_field);
        }
        return other && other(key, value);
    });
}

// Needs exactly count values: the first count - 1 end at a comma and the last takes all that
// remains. For four values "1,2,3" fails for want of a third comma, and in "1,2,3,4,5" the last
// piece is "4,5", which is left to parseSourceNumber. Values before a failure are already stored.
bool parseList(const std::string& value, int32_t* values, size_t count)
{
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t end = i + 1 < count ? value.find(',', start) : value.size();
        if (end == std::string::npos || !parseSourceNumber(std::string_view(value).substr(start, end - start), values[i]))
            return false;
        start = end + 1;
    }
    return true;
}

// The info and common elements write into the one struct the font has, so a repeated line
// overwrites its keys. Each page, char and kerning line adds an entry, in reading order.
PResult parseFontLine(const SourceLine& line, FontDescriptor& font)
{
    static constexpr NumberKey<FontInfo> kInfo[] = {
        {"size", &FontInfo::m_size},     {"bold", &FontInfo::m_bold},     {"italic", &FontInfo::m_italic},
        {"unicode", &FontInfo::m_unicode}, {"stretchH", &FontInfo::m_stretchH}, {"smooth", &FontInfo::m_smooth},
        {"aa", &FontInfo::m_aa},         {"outline", &FontInfo::m_outline}};
    static constexpr NumberKey<FontCommon> kCommon[] = {
        {"lineHeight", &FontCommon::m_lineHeight}, {"base", &FontCommon::m_base},
        {"scaleW", &FontCommon::m_scaleW},         {"scaleH", &FontCommon::m_scaleH},
        {"packed", &FontCommon::m_packed},         {"alphaChnl", &FontCommon::m_alphaChnl},
        {"redChnl", &FontCommon::m_redChnl},       {"greenChnl", &FontCommon::m_greenChnl},
        {"blueChnl", &FontCommon::m_blueChnl}};
    static constexpr NumberKey<Glyph> kChar[] = {
        {"id", &Glyph::m_id},           {"x", &Glyph::m_x},           {"y", &Glyph::m_y},
        {"width", &Glyph::m_width},     {"height", &Glyph::m_height}, {"xoffset", &Glyph::m_xOffset},
        {"yoffset", &Glyph::m_yOffset}, {"xadvance", &Glyph::m_xAdvance}, {"page", &Glyph::m_page},
        {"chnl", &Glyph::m_chnl}};
    static constexpr NumberKey<Kerning> kKerning[] = {
        {"first", &Kerning::m_first}, {"second", &Kerning::m_second}, {"amount", &Kerning::m_amount}};
    static constexpr NumberKey<FontPage> kPage[] = {{"id", &FontPage::m_id}};
    const std::string& kind = line.kind();
    if (kind == "info") {
        return fontElement(line, font.m_info, kInfo, [&](const std::string& key, const std::string& value) {
            if (key == "face" || key == "charset")
                (key == "face" ? font.m_info.m_face : font.m_info.m_charset) = value;
            else if (key == "padding" || key == "spacing")
                return key == "padding" ? parseList(value, font.m_info.m_padding.data(), 4)
                                        : parseList(value, font.m_info.m_spacing.data(), 2);
            else
                return false;
            return true;
        });
    }
    if (kind == "common")
        return fontElement(line, font.m_common, kCommon);
    if (kind == "page") {
        FontPage& page = font.m_pages.emplace_back();
        return fontElement(line, page, kPage, [&](const std::string& key, const std::string& value) {
            page.m_file = value;
            return key == "file";
        });
    }
    if (kind == "char")
        return fontElement(line, font.m_chars.emplace_back(), kChar);
    if (kind == "kerning")
        return fontElement(line, font.m_kernings.emplace_back(), kKerning);
    return line.error("unknown font element \"" + kind + "\"");
}

} // namespace

PResult parseDataSource(std::string_view text, const std::string& sourceName, DataSet& data)
{
    return eachSourceLine(text, sourceName, [&](const SourceLine& line) {
        const LineKind* kind = nullptr;
        // The kinds in the table differ from one another, so at most one entry matches.
        for (const LineKind& k : kLineKinds)
            kind = line.kind() == k.m_kind ? &k : kind;
        if (!kind)
            return line.error("unknown record \"" + line.kind() + "\"");
        return kind->m_parse(line, data);
    });
}

// Stops at the first source that cannot be loaded or parsed; records from the sources before it
// stay in the set.
PResult readDataSources(const std::vector<std::string>& sources, DataSet& data)
{
    for (const std::string& file : expandFolders(sources, ".txt")) {
        std::string text;
        if (loadFile(file, text) != Ok)
            return Vudad::Result::InvalidArgument;
        if (PResult result = parseDataSource(text, file, data))
            return result;
    }
    return Ok;
}

PResult parseFontSource(std::string_view text, const std::string& sourceName, FontDescriptor& font)
{
    return eachSourceLine(text, sourceName, [&](const SourceLine& line) { return parseFontLine(line, font); });
}

PResult writeDataSet(const DataSet& data, const std::string& folder, const WriteOptions& options)
{
    // One possible file. The writer of an optional table dereferences its optional, so m_write may
    // run only when m_present is true.
    struct Output
    {
        const char* m_file;
        bool m_present;
        std::function<PResult(Bytes&)> m_write;
    };
    const Output outputs[] = {
        {kSoundsFile, true, [&](Bytes& b) { return writeSounds(data.m_sounds, b, options); }},
        {kFontsFile, true, [&](Bytes& b) { return writeFonts(data.m_fonts, b, options); }},
        {kBackgroundsFile, true, [&](Bytes& b) { return writeBackgrounds(data.m_backgrounds, b, options); }},
        {kSpritesFile, true, [&](Bytes& b) { return writeSprites(data.m_sprites, b, options); }},
        {kObjectsFile, true, [&](Bytes& b) { return writeObjects(data.m_objects, b, options); }},
        {kRoomsFile, true, [&](Bytes& b) { return writeRooms(data.m_rooms, b, options); }},
        {kLocalisationFile, bool(data.m_localisation),
         [&](Bytes& b) { return writeLocalisation(*data.m_localisation, b, options); }},
        {kAtlasesFile, bool(data.m_atlases), [&](Bytes& b) { return writeAtlasTable(*data.m_atlases, b, options); }},
        {kCollisionEventsFile, bool(data.m_collisionEvents),
         [&](Bytes& b) { return writeCollisionEvents(*data.m_collisionEvents, b, options); }},
        // A set without masks has every sprite collide by its box: an empty table, which the game
        // needs all the same.
        {kCollisionMasksFile, true,
         [&](Bytes& b) {
             // The fallback is an empty list, so a set without masks gives a table with a count of
             // 0.
             return writeCollisionMasks(data.m_collisionMasks.value_or(std::vector<CollisionMask>()), b, options);
         }},
    };
    // Every table is made before any is saved, so a refused record leaves the folder as it was.
    std::vector<std::pair<const char*, Bytes>> files;
    for (const Output& output : outputs) {
        if (!output.m_present)
            continue;
        files.emplace_back(output.m_file, Bytes());
        if (PResult result = output.m_write(files.back().second))
            return result;
    }
    // Saving stops at the first failure, and the files saved before it remain in the folder.
    for (const auto& [file, bytes] : files) {
        if (PResult result = saveFile(folder + "/" + file, bytes))
            return result;
    }
    return Ok;
}

} // namespace Vellmark::DataKit
