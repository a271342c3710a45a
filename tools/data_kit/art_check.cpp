#include "tools/data_kit/art_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "tools/data_kit/image_description.h"
#include "tools/data_kit/source_lines.h"

namespace Vellmark::DataKit {

namespace {

using Vudad::Result::Ok;
using Shape = ImageDescription::Shape;

// The frame a guard's aim shows while his shot lasts (frame 0 is the aim before it).
constexpr int32_t kShotFrame = 1;

// What a frame holds at its middle texel (width / 2, height / 2): nothing drawn, or the last
// shape drawn there see-through or opaque (shapes replace the texels they draw).
enum Middle : unsigned
{
    kClear = 1,
    kSeeThrough = 2,
    kOpaque = 4,
};

// How the pictures of a line are read.
enum class Reading
{
    Symbol,
    Differ,
    Sign,   // a shape that signs the picture
    Empty,  // nothing drawn
    Size,   // the line's first picture's size
    Middle, // the middle texel, every frame
    Foot,
    Lying,
    Centre,
    Stands,
};

bool drawn(const Shape& shape)
{
    return shape.m_colour[3] > 0;
}

// One question of the table: its word, its reading and, for a sign or a middle, what a picture
// that fails is and the shape or the middles that answer.
struct Question
{
    const char* m_what;
    Reading m_reading;
    const char* m_lacks = "";
    unsigned m_middles = 0;
    bool (*m_sign)(const Shape&) = nullptr;
};

const Question kQuestions[] = {
    {"symbol", Reading::Symbol},
    {"differ", Reading::Differ},
    {"person", Reading::Sign, "a person drawn without a head", 0,
     [](const Shape& shape) { return shape.m_kind == "circle" && drawn(shape); }},
    {"pointer", Reading::Sign, "a cursor drawn without its crosshair ring", 0,
     [](const Shape& shape) {
         return shape.m_kind == "circle" && shape.m_numbers.count("thickness") && drawn(shape);
     }},
    // The flash is a burst of its own: a circle drawn in the shot's frame alone.
    {"shot", Reading::Sign, "a guard's aim whose shot's frame (1) shows no muzzle flash", 0,
     [](const Shape& shape) {
         return shape.m_kind == "circle" && shape.m_frame == kShotFrame && drawn(shape);
     }},
    {"empty", Reading::Empty},
    {"shape", Reading::Size},
    {"passage", Reading::Middle, "a passage drawn as a solid tile", kClear | kSeeThrough},
    {"shade", Reading::Middle, "a shade drawn as an opaque tile that hides what lies under it",
     kClear | kSeeThrough},
    {"doorway", Reading::Middle, "a door's frame drawn over the doorway, where a door standing in it shows",
     kClear},
    {"open", Reading::Middle, "an open door whose doorway is not see-through", kClear | kSeeThrough},
    {"shut", Reading::Middle, "a shut door whose doorway is not drawn whole", kOpaque},
    {"spot", Reading::Middle, "a place to stand drawn as a block that hides the room", kClear | kSeeThrough},
    {"foot", Reading::Foot},
    {"lying", Reading::Lying},
    {"centre", Reading::Centre},
    {"stands", Reading::Stands},
};

const Question* questionOf(const std::string& what)
{
    const auto found = std::find_if(std::begin(kQuestions), std::end(kQuestions),
                                    [&](const Question& question) { return what == question.m_what; });
    return found == std::end(kQuestions) ? nullptr : found;
}

// A picture's name as the parts folder files it, or an object's picture.
bool pictureWord(const std::string& word)
{
    int32_t index;
    if (word.starts_with("object="))
        return parseSourceNumber(std::string_view(word).substr(std::string_view("object=").size()), index);
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// A word of a stands line: a picture, "under=<index>", or "<picture>@<picture>".
bool standsWord(const std::string& word)
{
    int32_t index;
    if (word.starts_with("under="))
        return parseSourceNumber(std::string_view(word).substr(std::string_view("under=").size()), index);
    const size_t at = word.find('@');
    return at == std::string::npos ? pictureWord(word)
                                   : pictureWord(word.substr(0, at)) && pictureWord(word.substr(at + 1));
}

const char* middleName(Middle middle)
{
    return middle == kClear ? "clear" : middle == kSeeThrough ? "see-through" : "opaque";
}

Middle middleOf(const RgbaImage& frame)
{
    const uint8_t alpha = frame.pixel(frame.m_width / 2, frame.m_height / 2)[3];
    return alpha == 0 ? kClear : alpha < 255 ? kSeeThrough : kOpaque;
}

// The box round the texels a frame draws, right and bottom the column and the row past it; all
// 0 when it draws none. Its bottom is where a figure's foot stands.
struct Box
{
    uint32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

Box drawnBox(const RgbaImage& frame)
{
    Box box{frame.m_width, frame.m_height, 0, 0};
    for (uint32_t y = 0; y < frame.m_height; ++y) {
        for (uint32_t x = 0; x < frame.m_width; ++x) {
            if (frame.pixel(x, y)[3] == 0)
                continue;
            box = {std::min(box.m_left, x), std::min(box.m_top, y), std::max(box.m_right, x + 1),
                   std::max(box.m_bottom, y + 1)};
        }
    }
    return box.m_right == 0 ? Box{} : box;
}

// Columns and rows of a picture, the last ones included.
struct Span
{
    int64_t m_left, m_top, m_right, m_bottom;
};

std::string spanText(const Span& span)
{
    return "columns " + std::to_string(span.m_left) + " to " + std::to_string(span.m_right) + ", rows " +
           std::to_string(span.m_top) + " to " + std::to_string(span.m_bottom);
}

// The texels a mask record holds in a frame ("/" between rows, the frames' rows one after another;
// a mask of one frame serves them all); none when it holds none there.
std::optional<Span> maskSpan(const std::string& rows, int32_t height, size_t frame)
{
    std::vector<std::string_view> lines;
    for (size_t from = 0; from <= rows.size();) {
        const size_t end = std::min(rows.find('/', from), rows.size());
        lines.push_back(std::string_view(rows).substr(from, end - from));
        from = end + 1;
    }
    if (height <= 0 || lines.size() < size_t(height))
        return std::nullopt;
    const size_t frames = lines.size() / size_t(height);
    const size_t first = std::min(frame, frames - 1) * size_t(height);
    std::optional<Span> span;
    for (size_t row = 0; row < size_t(height); ++row) {
        const std::string_view line = lines[first + row];
        const size_t left = line.find('#'), right = line.rfind('#');
        if (left == std::string_view::npos)
            continue;
        const int64_t y = int64_t(row);
        if (!span)
            span = Span{int64_t(left), y, int64_t(right), y};
        span = Span{std::min(span->m_left, int64_t(left)), span->m_top, std::max(span->m_right, int64_t(right)), y};
    }
    return span;
}

std::string hexColour(const uint8_t* colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x%02x%02x", colour[0], colour[1], colour[2]);
    return text;
}

// The check over the table's lines, in order: the faults found, the device kinds named, each
// symbol's face and the descriptions drawn so far (a picture serves several lines).
class Check
{
public:
    Check(const ArtRecords& records, const ArtPictures& pictures) : m_records(records), m_pictures(pictures)
    {
    }

    void line(const Question& question, const ArtLine& line)
    {
        switch (question.m_reading) {
        case Reading::Symbol:
            return symbol(line);
        case Reading::Differ:
            return differ(line);
        case Reading::Centre:
            return eachPicture(question, line, [&](const Named& named) { centre(named); });
        case Reading::Foot:
        case Reading::Lying:
            return eachPicture(question, line, [&](const Named& named) { stance(question, named); });
        case Reading::Size:
            return sameSize(question, line);
        case Reading::Sign:
            return eachDrawn(question, line, [&](const Named& named, const ImageDescription& image) {
                if (std::none_of(image.m_shapes.begin(), image.m_shapes.end(), question.m_sign))
                    fault(named.m_label + " is " + question.m_lacks);
            });
        case Reading::Middle:
            return eachDrawn(question, line, [&](const Named& named, const ImageDescription& image) {
                middle(question, named, image);
            });
        case Reading::Empty:
            return eachDrawn(question, line,
                             [&](const Named& named, const ImageDescription& image) { empty(named, image); });
        case Reading::Stands:
            return stands(line);
        }
    }

    std::vector<std::string> faults()
    {
        if (m_kinds.size() < kFewestDeviceKinds)
            fault("the table names " + std::to_string(m_kinds.size()) + " device kinds");
        return std::move(m_faults);
    }

private:
    // A picture a line names: its name in the parts folder and how a fault calls it.
    struct Named
    {
        std::string m_name;
        std::string m_label;
    };

    void fault(std::string text) { m_faults.push_back(std::move(text)); }

    // The picture a word names: "object=<index>" the one the object's record gives it (what the
    // runtime draws of it); none, with its fault, where the record gives none.
    std::optional<Named> named(const std::string& word, const std::string& role)
    {
        if (!word.starts_with("object="))
            return Named{word, word};
        const std::string object = word.substr(std::string("object=").size());
        const std::optional<std::string> sprite = m_records.field("object", "index", object, "sprite");
        const std::optional<std::string> name =
            sprite ? m_records.field("sprite", "index", *sprite, "name") : std::nullopt;
        if (!name) {
            fault("object " + object + " (" + role + ") has no picture");
            return std::nullopt;
        }
        return Named{*name, *name + " (object " + object + "'s)"};
    }

    // The picture's description as the kit draws it; none where it has none or the kit refuses it
    // (its reader's log line says why).
    const ImageDescription* described(const std::string& name)
    {
        auto [at, added] = m_described.try_emplace(name);
        if (added) {
            const std::optional<std::string> text = m_pictures.m_description(name);
            ImageDescription image;
            if (text && renderImageDescription(*text, name + ".txt", image) == Ok)
                at->second = std::move(image);
        }
        return at->second ? &*at->second : nullptr;
    }

    template <typename Visit> void eachPicture(const Question& question, const ArtLine& line, Visit visit)
    {
        for (const std::string& word : line.m_fields) {
            if (const std::optional<Named> picture = named(word, std::string("a ") + question.m_what))
                visit(*picture);
        }
    }

    // Each picture of the line drawn, or its fault.
    template <typename Visit> void eachDrawn(const Question& question, const ArtLine& line, Visit visit)
    {
        eachPicture(question, line, [&](const Named& picture) {
            if (const ImageDescription* image = described(picture.m_name))
                visit(picture, *image);
            else
                fault(picture.m_label + " (a " + question.m_what + ") has no picture");
        });
    }

    // Two kinds never share the colour inside the frame and the letter.
    void symbol(const ArtLine& line)
    {
        VUDAD_ASSERT(!line.m_fields.empty());
        const std::string& kind = line.m_fields[0];
        m_kinds.insert(kind);
        for (size_t i = 1; i < line.m_fields.size(); ++i) {
            const std::optional<Named> picture = named(line.m_fields[i], kind);
            const ImageDescription* image = picture ? described(picture->m_name) : nullptr;
            if (picture && !image)
                fault(picture->m_label + " (" + kind + ") has no picture");
            if (!image)
                continue;
            std::string colour = "none", letter = "none";
            for (const Shape& shape : image->m_shapes) {
                const bool inFrame =
                    shape.m_kind == "rect" && shape.m_numbers.at("x") == 1 && shape.m_numbers.at("y") == 1;
                if (colour == "none" && inFrame)
                    colour = hexColour(shape.m_colour);
                else if (shape.m_kind == "pixels") {
                    letter.clear();
                    for (const std::string& row : shape.m_rows)
                        letter += row + "/";
                }
            }
            const auto [face, added] = m_faces.try_emplace(colour + " " + letter, kind);
            if (!added && face->second != kind)
                fault(picture->m_label + " (" + kind + ") shows the colour and letter of " + face->second +
                      ": " + colour);
        }
    }

    // Every two of the packed frames differ.
    void differ(const ArtLine& line)
    {
        std::vector<std::pair<std::string, RgbaImage>> seen;
        for (size_t i = 0; i + 1 < line.m_fields.size(); i += 2) {
            const std::optional<Named> picture = named(line.m_fields[i], "a picture to tell apart");
            if (!picture)
                continue;
            const std::string& frame = line.m_fields[i + 1];
            int32_t index = 0;
            parseSourceNumber(frame, index);
            std::optional<RgbaImage> image = m_pictures.m_frame(picture->m_name, index);
            if (!image) {
                fault("no picture " + picture->m_name + "_" + frame);
                continue;
            }
            const auto same = std::find_if(seen.begin(), seen.end(), [&](const auto& other) {
                return other.second.m_width == image->m_width && other.second.m_height == image->m_height &&
                       other.second.m_pixels == image->m_pixels;
            });
            const std::string label = picture->m_label + " frame " + frame;
            if (same != seen.end())
                fault(same->first + " and " + label + " are the same picture");
            seen.emplace_back(label, std::move(*image));
        }
    }

    // Every picture of the line the size of its first.
    void sameSize(const Question& question, const ArtLine& line)
    {
        std::string first, size;
        eachDrawn(question, line, [&](const Named& named, const ImageDescription& image) {
            const std::string found = "width=" + std::to_string(image.m_frames[0].m_width) +
                                      " height=" + std::to_string(image.m_frames[0].m_height);
            if (size.empty()) {
                size = found;
                first = named.m_label;
            } else if (found != size) {
                fault(named.m_label + " (" + found + ") has not the shape of " + first + " (" + size + ")");
            }
        });
    }

    // The middle wanted in every frame: a door animates, and a flying panel slides and rests on its
    // last two.
    void middle(const Question& question, const Named& picture, const ImageDescription& image)
    {
        for (size_t frame = 0; frame < image.m_frames.size(); ++frame) {
            const Middle found = middleOf(image.m_frames[frame]);
            if (!(question.m_middles & found)) {
                fault(picture.m_label + " is " + question.m_lacks + " (its middle is " + middleName(found) +
                      " in frame " + std::to_string(frame) + ")");
                return;
            }
        }
    }

    void empty(const Named& picture, const ImageDescription& image)
    {
        for (size_t frame = 0; frame < image.m_frames.size(); ++frame) {
            const Box box = drawnBox(image.m_frames[frame]);
            if (box.m_right > 0) {
                fault(picture.m_label + " draws something where it must draw nothing: frame " +
                      std::to_string(frame) + " draws from (" + std::to_string(box.m_left) + ", " +
                      std::to_string(box.m_top) + ") to (" + std::to_string(box.m_right - 1) + ", " +
                      std::to_string(box.m_bottom - 1) + ")");
                return;
            }
        }
    }

    // Where a figure meets the floor. A figure the game stands where it places its origin has its
    // origin on the line under its lowest drawn row in its first frame: half in the floor
    // otherwise. A body ends lying on its last frame: what that frame draws is wider than high (a
    // standing figure there was a Player shot dead on his feet), and its lowest row is the box's
    // bottom row, which the body's landing keeps on the floor: lower, he lay sunk in it, higher,
    // above it.
    void stance(const Question& question, const Named& picture)
    {
        const bool lying = question.m_reading == Reading::Lying;
        const char* role = lying ? "a body lying" : "a figure on its foot";
        const std::optional<std::string> field =
            m_records.field("sprite", "name", picture.m_name, lying ? "bottom" : "yorigin");
        const ImageDescription* image = described(picture.m_name);
        int32_t row = 0;
        if (!image || !field || !parseSourceNumber(*field, row)) {
            fault(picture.m_label + " (" + role + ") has no picture or no record");
            return;
        }
        const size_t frame = lying ? image->m_frames.size() - 1 : 0;
        const Box box = drawnBox(image->m_frames[frame]);
        const int64_t under = box.m_bottom;
        if (!lying && under != row)
            fault(picture.m_label + " has its origin at row " + std::to_string(row) +
                  ", not at its foot (row " + std::to_string(under) + "): it stands in the floor");
        if (!lying)
            return;
        if (under != int64_t(row) + 1)
            fault(picture.m_label + " (a body lying) draws its lowest row at " + std::to_string(under - 1) +
                  ", not on its box's bottom row " + std::to_string(row));
        const uint32_t width = box.m_right - box.m_left, height = box.m_bottom - box.m_top;
        if (width <= height)
            fault(picture.m_label + " (a body lying) does not lie: its last frame (" + std::to_string(frame) +
                  ") draws " + std::to_string(width) + " wide and " + std::to_string(height) + " high");
    }

    // An icon the game draws centred on a point (a help sign's, on the sign's middle line, left of
    // its panel) has its origin at its middle: from its corner it hangs below and right of it.
    void centre(const Named& picture)
    {
        int32_t numbers[4];
        const char* const keys[4] = {"width", "height", "xorigin", "yorigin"};
        for (size_t i = 0; i < 4; ++i) {
            const std::optional<std::string> field =
                m_records.field("sprite", "name", picture.m_name, keys[i]);
            if (!field || !parseSourceNumber(*field, numbers[i])) {
                fault(picture.m_label + " (an icon drawn centred) has no record");
                return;
            }
        }
        const int32_t middleX = numbers[0] / 2, middleY = numbers[1] / 2;
        if (numbers[2] != middleX || numbers[3] != middleY)
            fault(picture.m_label + " has its origin at (" + std::to_string(numbers[2]) + ", " +
                  std::to_string(numbers[3]) + "), not at its middle (" + std::to_string(middleX) + ", " +
                  std::to_string(middleY) + ")");
    }

    // A number field of a picture's sprite record, by the picture's name.
    std::optional<int32_t> spriteNumber(const std::string& name, const std::string& field) const
    {
        const std::optional<std::string> text = m_records.field("sprite", "name", name, field);
        int32_t number = 0;
        return text && parseSourceNumber(*text, number) ? std::optional<int32_t>(number) : std::nullopt;
    }

    bool objectUnder(const std::string& object, const std::string& root) const
    {
        std::set<std::string> seen;
        for (std::string at = object; !at.empty() && seen.insert(at).second;) {
            if (at == root)
                return true;
            at = m_records.field("object", "index", at, "parent").value_or("");
        }
        return false;
    }

    void stands(const ArtLine& line)
    {
        for (const std::string& word : line.m_fields) {
            const size_t at = word.find('@');
            if (at != std::string::npos) {
                standsWhereDrawn(word.substr(0, at), word.substr(at + 1));
            } else if (word.starts_with("under=")) {
                const std::string root = word.substr(std::string("under=").size());
                for (const std::string& object : m_records.values("object", "index")) {
                    const auto flag = [&](const char* field) {
                        return m_records.field("object", "index", object, field) == "1";
                    };
                    if (objectUnder(object, root) && flag("solid") && flag("visible"))
                        standsWhereDrawn("object=" + object, "");
                }
            } else {
                standsWhereDrawn(word, "");
            }
        }
    }

    // The thing's collision shape against what its picture (or the picture it stands for) draws, in
    // that picture's columns and rows: the sides and the top in every frame the shape holds
    // anything, the bottom too in the first.
    void standsWhereDrawn(const std::string& shapeWord, const std::string& drawnWord)
    {
        const char* role = "a thing standing where it is drawn";
        const std::optional<Named> shape = named(shapeWord, role);
        const std::optional<Named> drawn = named(drawnWord.empty() ? shapeWord : drawnWord, role);
        if (!shape || !drawn)
            return;
        const std::string label =
            shape->m_label + (drawnWord.empty() ? "" : " (standing for " + drawn->m_label + ")");
        const ImageDescription* image = described(drawn->m_name);
        const std::optional<int32_t> index = spriteNumber(shape->m_name, "index");
        int32_t box[8];
        const char* const fields[8] = {"left", "top", "right", "bottom", "xorigin", "yorigin", "xorigin", "yorigin"};
        bool known = image && index;
        for (size_t i = 0; i < 8 && known; ++i) {
            const std::optional<int32_t> number = spriteNumber(i < 6 ? shape->m_name : drawn->m_name, fields[i]);
            known = number.has_value();
            box[i] = number.value_or(0);
        }
        if (!known) {
            fault(label + " (" + role + ") has no picture or no record");
            return;
        }
        // The shape's texels in the picture's columns and rows: the two share their origin.
        const int64_t dx = box[6] - box[4], dy = box[7] - box[5];
        const std::string sprite = std::to_string(*index);
        const std::optional<std::string> mask = m_records.field("mask", "sprite", sprite, "rows");
        int32_t maskHeight = 0;
        parseSourceNumber(m_records.field("mask", "sprite", sprite, "height").value_or(""), maskHeight);
        const size_t frames = drawnWord.empty() ? image->m_frames.size() : 1;
        for (size_t frame = 0; frame < frames; ++frame) {
            const std::optional<Span> at = mask ? maskSpan(*mask, maskHeight, frame)
                                                : std::optional<Span>(Span{box[0], box[1], box[2], box[3]});
            if (!at)
                continue;
            const Span stands{at->m_left + dx, at->m_top + dy, at->m_right + dx, at->m_bottom + dy};
            const Box seen = drawnBox(image->m_frames[frame]);
            const std::string where = label + " stands in " + spanText(stands) + " of frame " + std::to_string(frame);
            if (seen.m_right == 0) {
                fault(where + ", where nothing is drawn");
                return;
            }
            const Span drawnSpan{seen.m_left, seen.m_top, int64_t(seen.m_right) - 1, int64_t(seen.m_bottom) - 1};
            if (stands.m_left != drawnSpan.m_left || stands.m_right != drawnSpan.m_right ||
                stands.m_top != drawnSpan.m_top || (frame == 0 && stands.m_bottom != drawnSpan.m_bottom)) {
                fault(where + ", where it is drawn in " + spanText(drawnSpan) +
                      ": a character meets it off its picture");
                return;
            }
        }
    }

    const ArtRecords& m_records;
    const ArtPictures& m_pictures;
    std::vector<std::string> m_faults{};
    std::set<std::string> m_kinds{};
    std::map<std::string, std::string> m_faces{}; // "<colour> <letter>" -> the first kind showing it
    std::map<std::string, std::optional<ImageDescription>> m_described{};
};

} // namespace

PResult readArtTable(std::string_view text, const std::string& sourceName, std::vector<ArtLine>& lines)
{
    lines.clear();
    return eachSourceLine(text, sourceName, [&](const SourceLine& line) -> PResult {
        const Question* question = questionOf(line.kind());
        if (!question)
            return line.error("\"" + line.kind() + "\" is no question of the art check");
        ArtLine read{line.kind(), {}};
        for (size_t i = 1; i < line.size(); ++i)
            read.m_fields.push_back(line.token(i));
        const bool symbol = question->m_reading == Reading::Symbol,
                   differ = question->m_reading == Reading::Differ;
        if (read.m_fields.size() < (symbol ? 2u : 1u))
            return line.error(symbol ? "a symbol line names its kind, then its pictures"
                                     : "the line names no picture");
        for (size_t i = symbol ? 1 : 0; i < read.m_fields.size(); ++i) {
            int32_t frame;
            const bool isFrame = differ && i % 2 == 1;
            const bool word = question->m_reading == Reading::Stands ? standsWord(read.m_fields[i])
                                                                      : pictureWord(read.m_fields[i]);
            if (isFrame ? !parseSourceNumber(read.m_fields[i], frame) || frame < 0 : !word)
                return line.error("\"" + read.m_fields[i] + "\" is no " +
                                  (isFrame ? "frame number" : "picture's name"));
        }
        if (differ && read.m_fields.size() % 2)
            return line.error("a differ line names pictures and their frames in pairs");
        lines.push_back(std::move(read));
        return Ok;
    });
}

PResult ArtRecords::read(std::string_view text, const std::string& sourceName)
{
    return eachSourceLine(text, sourceName, [&](const SourceLine& line) -> PResult {
        if (line.kind() != "object" && line.kind() != "sprite" && line.kind() != "mask")
            return Ok;
        std::map<std::string, std::string> fields;
        if (PResult result = line.eachValue(0, [&](const std::string& key, const std::string& value) {
                fields[key] = value;
                return true;
            }))
            return result;
        for (const auto& [key, value] : fields)
            m_first.try_emplace(line.kind() + " " + key + "=" + value, m_records.size());
        m_kinds.push_back(line.kind());
        m_records.push_back(std::move(fields));
        return Ok;
    });
}

std::vector<std::string> ArtRecords::values(const std::string& kind, const std::string& key) const
{
    std::vector<std::string> found;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const auto value = m_records[i].find(key);
        if (m_kinds[i] != kind || value == m_records[i].end())
            continue;
        const auto first = m_first.find(kind + " " + key + "=" + value->second);
        if (first != m_first.end() && first->second == i)
            found.push_back(value->second);
    }
    return found;
}

std::optional<std::string> ArtRecords::field(const std::string& kind, const std::string& key,
                                             const std::string& value, const std::string& field) const
{
    const auto record = m_first.find(kind + " " + key + "=" + value);
    if (record == m_first.end())
        return std::nullopt;
    const auto found = m_records[record->second].find(field);
    return found == m_records[record->second].end() ? std::nullopt
                                                    : std::optional<std::string>(found->second);
}

ArtPictures partsPictures(const std::string& parts)
{
    // A missing file is a fault the check names, not an error to log.
    const auto fileBytes = [](const std::string& path) -> std::optional<std::string> {
        std::error_code error;
        std::string bytes;
        if (!std::filesystem::is_regular_file(path, error) || loadFile(path, bytes) != Ok)
            return std::nullopt;
        return bytes;
    };
    return {[=](const std::string& name) { return fileBytes(parts + "/descriptions/" + name + ".txt"); },
            [=](const std::string& name, int32_t frame) -> std::optional<RgbaImage> {
                const std::string path = parts + "/images/" + name + "_" + std::to_string(frame) + ".png";
                const std::optional<std::string> bytes = fileBytes(path);
                RgbaImage image;
                if (!bytes || decodePng(Bytes(bytes->begin(), bytes->end()), path, image) != Ok)
                    return std::nullopt;
                return image;
            }};
}

std::vector<std::string> artFaults(const std::vector<ArtLine>& table, const ArtRecords& records,
                                   const ArtPictures& pictures)
{
    Check check(records, pictures);
    for (const ArtLine& line : table) {
        const Question* question = questionOf(line.m_what);
        VUDAD_ASSERT_MSG(question, "a line readArtTable read");
        check.line(*question, line);
    }
    return check.faults();
}

} // namespace Vellmark::DataKit
