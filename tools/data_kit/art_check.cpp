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
            if (isFrame ? !parseSourceNumber(read.m_fields[i], frame) || frame < 0
                        : !pictureWord(read.m_fields[i]))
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
        if (line.kind() != "object" && line.kind() != "sprite")
            return Ok;
        std::map<std::string, std::string> fields;
        if (PResult result = line.eachValue(0, [&](const std::string& key, const std::string& value) {
                fields[key] = value;
                return true;
            }))
            return result;
        for (const auto& [key, value] : fields)
            m_first.try_emplace(line.kind() + " " + key + "=" + value, m_records.size());
        m_records.push_back(std::move(fields));
        return Ok;
    });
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
