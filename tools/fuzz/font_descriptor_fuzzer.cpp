// libFuzzer over the bitmap font reader: any input is a font descriptor's text, parsed by TinyXML
// and visited by the font, then every text rule run over the font it gave. With
// VUDAD_FUZZ_SEEDS=<folder> set, the first run writes seed files made by the data kit into that
// folder.
#include <cstring>
#include <memory>
#include <string>

#include "app/text/bitmap_font_file.h"
#include "app/text/text_layout.h"
#include "tools/data_kit/font_descriptor.h"
#include "tools/fuzz/data_fuzz_support.h"

namespace {

namespace kit = Vellmark::DataKit;

kit::FontDescriptor seedFont()
{
    kit::FontDescriptor font;
    font.m_info = {.m_face = "Seed", .m_size = 10, .m_padding = {1, 2, 3, 4}, .m_spacing = {1, 1}};
    font.m_common = {.m_lineHeight = 10, .m_base = 8, .m_scaleW = 64, .m_scaleH = 64};
    font.m_pages = {{0, "Seed_0.png"}};
    for (int32_t id : {'a', 'b', '%', '#'})
        font.m_chars.push_back({.m_id = id, .m_x = 4, .m_width = 4, .m_height = 6, .m_xOffset = 1, .m_yOffset = 2,
                                .m_xAdvance = 6});
    font.m_kernings = {{'a', 'b', -1}};
    return font;
}

void writeSeeds(const char* folder)
{
    kit::FontDescriptor icons = seedFont();
    icons.m_common.m_redChnl = icons.m_common.m_greenChnl = icons.m_common.m_blueChnl = 3;
    kit::FontDescriptor forged = seedFont();
    forged.m_forgedCharCount = 2;
    forged.m_forgedPageCount = 0x7fffffff;
    forged.m_forgedKerningCount = -1;
    DataFuzz::writeSeed(folder, "plain", kit::writeFontDescriptor(seedFont()));
    DataFuzz::writeSeed(folder, "icons", kit::writeFontDescriptor(icons));
    DataFuzz::writeSeed(folder, "forged_counts", kit::writeFontDescriptor(forged));
    kit::Bytes cut = kit::writeFontDescriptor(seedFont());
    cut.resize(cut.size() * 2 / 3);
    DataFuzz::writeSeed(folder, "cut", cut);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DataFuzz::start(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Zero-terminated as the loader reads it, in a block of exactly that size, so a read past the
    // end is caught.
    const std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    const auto font = shell::createBitmapFontFile(text.get(), "Fonts/Fuzz.fnt");
    const std::u16string sample = u"ab#\\#%z\n\u00e9a";
    shell::TextLayout::StringWidth(*font, sample);
    shell::TextLayout::StringHeight(*font, sample, -1);
    shell::TextLayout::Vertex vertices[4 * 16];
    for (int32_t align = 0; align < 6; ++align)
        shell::TextLayout::LayOut(*font, sample, {align, 5 - align, align - 1, 64.0f, 64.0f}, vertices, 16);
    return 0;
}
