// libFuzzer over the art check's readers: an input is the check's table, then after a line "---"
// a record table, then after another one description that every picture the table names takes.
// What reads is checked, when the description draws small enough.
#include <string>
#include <string_view>

#include "tools/data_kit/art_check.h"
#include "tools/data_kit/image_description.h"

namespace kit = Vellmark::DataKit;

namespace {

// The input's part before the next "\n---\n" (or its end), taken off the input.
std::string_view takePart(std::string_view& input)
{
    const size_t end = input.find("\n---\n");
    const std::string_view part = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 5);
    return part;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view table = takePart(input), records = takePart(input);
    std::vector<kit::ArtLine> lines;
    kit::ArtRecords read;
    if (kit::readArtTable(table, "table", lines) != Vudad::Result::Ok ||
        read.read(records, "records") != Vudad::Result::Ok)
        return 0;
    const std::string description(input);
    kit::ImageDescription image;
    size_t texels = 0;
    if (kit::renderImageDescription(description, "description", image) == Vudad::Result::Ok) {
        for (const kit::RgbaImage& frame : image.m_frames)
            texels += size_t(frame.m_width) * frame.m_height;
    }
    // Every picture draws the description again: large ones would only slow the run.
    if (texels > 4096)
        return 0;
    const kit::ArtPictures pictures{
        [&](const std::string&) { return std::optional<std::string>(description); },
        [&](const std::string&, int32_t frame) -> std::optional<kit::RgbaImage> {
            if (size_t(frame) >= image.m_frames.size())
                return std::nullopt;
            return image.m_frames[size_t(frame)];
        }};
    kit::artFaults(lines, read, pictures);
    return 0;
}
