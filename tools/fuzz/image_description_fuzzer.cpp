// libFuzzer over the kit's image descriptions: an input is a description's text. What renders
// small enough is turned into its files, and a font's descriptor source read back.
#include <string_view>

#include "tools/data_kit/data_source.h"
#include "tools/data_kit/image_description.h"

namespace kit = Vellmark::DataKit;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kit::ImageDescription image;
    if (kit::renderImageDescription(std::string_view(reinterpret_cast<const char*>(data), size), "input", image) !=
        Vudad::Result::Ok)
        return 0;
    size_t texels = 0;
    for (const kit::RgbaImage& frame : image.m_frames)
        texels += size_t(frame.m_width) * frame.m_height;
    // PNG encoding is libpng's; large pictures would only slow the run.
    if (texels <= 4096) {
        std::vector<std::pair<std::string, kit::Bytes>> files;
        kit::describedFiles(image, "input", files);
    }
    if (image.m_kind == kit::ImageDescription::Kind::Font) {
        kit::FontDescriptor font;
        kit::parseFontSource(kit::fontSourceOf(image, "input"), "input", font);
    }
    return 0;
}
