#pragma once

#include "tools/data_kit/png_image.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The art check: what the game's placeholder art must tell apart (tests/game/game_data/
// art_states.txt), asked of the pictures as the kit draws them from their descriptions, of their
// packed frames and of the set's records. One line of the table names a question and the pictures
// it is asked of:
//   symbol KIND SPRITE...     a device kind's symbols; no two kinds share the colour inside the
//                             frame (the rect drawn from (1, 1)) and the letter (the last pixels)
//   differ SPRITE FRAME...    every two of those packed frames differ in their pixels
//   person SPRITE...          a head: a circle drawn
//   pointer SPRITE...         a crosshair ring: a circle drawn with a thickness
//   shot SPRITE...            the muzzle flash in the shot's frame: a circle drawn in frame 1 alone
//   empty SPRITE...           no texel drawn in any frame
//   shape SPRITE...           the size of the line's first picture
//   passage, shade, open, spot SPRITE...
//                             the middle texel see-through or clear in every frame
//   doorway SPRITE...         the middle texel clear in every frame
//   shut SPRITE...            the middle texel opaque in every frame
//   foot SPRITE...            the origin (the record's yorigin) on the row under the lowest row
//                             frame 0 draws
//   lying SPRITE...           the last frame drawn wider than high, its lowest drawn row the
//                             record's bottom row
//   centre SPRITE...          the origin (the record's xorigin, yorigin) at the middle (width / 2,
//                             height / 2)
//   stands SPRITE...          a thing stands where it is drawn: in every frame its collision shape
//                             holds any of (its mask's rows of that frame, else its record's box),
//                             the shape spans the columns the frame draws from the row it draws
//                             first, and in the first frame, the thing at rest, down to the row it
//                             draws last; "under=<index>" names every object the records place
//                             under that one (itself too) that is solid and drawn, and
//                             "<shape>@<picture>" an unseen block by the picture it stands for (in
//                             that picture's first frame, the two placed at one origin)
// A picture named "object=<index>" is the one the object's record gives it, as the runtime draws it.
// Fewer than kFewestDeviceKinds symbol kinds is a fault of its own: the table lost its symbols.
namespace Vellmark::DataKit {

constexpr size_t kFewestDeviceKinds = 20;

// A line of the table: its question ("symbol", "differ", ...) and the words after it.
struct ArtLine
{
    std::string m_what;
    std::vector<std::string> m_fields;
};

// Reads the table ("#" starts a comment). Result::InvalidArgument with a log line
// "<source>:<line>: ..." for a question it does not know, a line that names no picture, a symbol
// line without its kind's pictures or a differ line whose words are not pictures and frame numbers.
PResult readArtTable(std::string_view text, const std::string& sourceName, std::vector<ArtLine>& lines);

// The object and sprite records of the set's record tables, each field as written; the first
// record of a thing (a kind with a key's value) wins, as the set's build takes them.
class ArtRecords
{
public:
    // Adds a table's object, sprite and mask records after those read; the other lines pass unread.
    // Result::InvalidArgument with a log line for a line the kit's source reader refuses.
    PResult read(std::string_view text, const std::string& sourceName);

    // The field of the first record of the kind ("object", "sprite", "mask") whose key has that
    // value; none where no record has it, or that record not the field.
    std::optional<std::string> field(const std::string& kind, const std::string& key,
                                     const std::string& value, const std::string& field) const;
    // The key's value of each first record of the kind that has it, in the order read.
    std::vector<std::string> values(const std::string& kind, const std::string& key) const;

private:
    std::vector<std::string> m_kinds{};
    std::vector<std::map<std::string, std::string>> m_records{};
    std::map<std::string, size_t> m_first{}; // "<kind> <key>=<value>" -> its first record
};

// Where the check finds a picture by its name: its description's text, and the packed picture of
// one of its frames; none where there is no such file.
struct ArtPictures
{
    std::function<std::optional<std::string>(const std::string& name)> m_description;
    std::function<std::optional<RgbaImage>(const std::string& name, int32_t frame)> m_frame;
};

// A data set's pictures in its parts folder: descriptions/<name>.txt, images/<name>_<frame>.png.
ArtPictures partsPictures(const std::string& parts);

// The faults, one line each, in the table's order; none when the art tells everything apart.
std::vector<std::string> artFaults(const std::vector<ArtLine>& table, const ArtRecords& records,
                                   const ArtPictures& pictures);

} // namespace Vellmark::DataKit
