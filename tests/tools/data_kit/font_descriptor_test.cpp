/*
 * Checks the XML that writeFontDescriptor produces by reading it back with TinyXML and comparing
 * attributes as text. One sample font, menuFont, is the reference for the three tests: the first
 * compares elements and attributes, the second overrides the stated counts, and the third parses a
 * text source and compares its written form with the sample's. The sample, the expected strings
 * and the text source therefore have to change together.
 */
#include "tools/data_kit/font_descriptor.h"
#include "tools/data_kit/data_source.h"

#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;

FontDescriptor menuFont()
{
    FontDescriptor font;
    // The ampersand and double quotes in the face name come back intact only if the writer escapes
    // them for XML.
    font.m_info = {"Vell & \"Mark\" <1>", 24, 1, 0, "it's", 1, 100, 1, 1, {1, 2, 3, 4}, {5, -6}, 2};
    // No page count is given here: the expected pages=1 follows from the single entry in m_pages.
    font.m_common = {30, 24, 256, 128, 0, 1, 3, 3, 3};
    font.m_pages = {{0, "menu_0.png"}};
    // Id 65 stands before 37 and the first test expects that order in the XML, so a writer that
    // sorted its glyphs would fail it.
    font.m_chars = {{65, 1, 2, 3, 4, -5, 6, 7, 0, 15}, {37, 10, 0, 8, 9, 0, 1, 9, 0, 15}};
    font.m_kernings = {{65, 37, -2}};
    return font;
}

std::string parsedText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Every attribute of an element, in order, as "name=value" joined with spaces.
std::string attributesOf(const TiXmlElement* element)
{
    // TinyXML hands attributes back in document order with entities decoded, so one comparison of
    // the joined string catches a missing, extra, renamed or reordered attribute.
    std::string result;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        result += std::string(result.empty() ? "" : " ") + a->Name() + "=" + a->Value();
    return result;
}

TEST(FontDescriptor, EveryElementCarriesExactlyTheAttributesTheFontReaderTakes)
{
    TiXmlDocument document;
    document.Parse(parsedText(writeFontDescriptor(menuFont())).c_str());
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    const TiXmlElement* font = document.RootElement();
    ASSERT_TRUE(font);
    EXPECT_STREQ(font->Value(), "font");
    const TiXmlElement* info = font->FirstChildElement("info");
    ASSERT_TRUE(info);
    EXPECT_EQ(attributesOf(info), "face=Vell & \"Mark\" <1> size=24 bold=1 italic=0 charset=it's unicode=1 "
                                  "stretchH=100 smooth=1 aa=1 padding=1,2,3,4 spacing=5,-6 outline=2");
    EXPECT_EQ(attributesOf(font->FirstChildElement("common")),
              "lineHeight=30 base=24 scaleW=256 scaleH=128 pages=1 packed=0 alphaChnl=1 redChnl=3 greenChnl=3 "
              "blueChnl=3");
    const TiXmlElement* page = font->FirstChildElement("pages")->FirstChildElement("page");
    EXPECT_EQ(attributesOf(page), "id=0 file=menu_0.png");
    EXPECT_FALSE(page->NextSiblingElement());
    const TiXmlElement* chars = font->FirstChildElement("chars");
    EXPECT_EQ(attributesOf(chars), "count=2");
    const TiXmlElement* glyph = chars->FirstChildElement("char");
    EXPECT_EQ(attributesOf(glyph), "id=65 x=1 y=2 width=3 height=4 xoffset=-5 yoffset=6 xadvance=7 page=0 chnl=15");
    EXPECT_EQ(attributesOf(glyph->NextSiblingElement("char")),
              "id=37 x=10 y=0 width=8 height=9 xoffset=0 yoffset=1 xadvance=9 page=0 chnl=15");
    const TiXmlElement* kernings = font->FirstChildElement("kernings");
    EXPECT_EQ(attributesOf(kernings), "count=1");
    EXPECT_EQ(attributesOf(kernings->FirstChildElement("kerning")), "first=65 second=37 amount=-2");
}

TEST(FontDescriptor, ForgedCountsDifferFromTheElementsWritten)
{
    FontDescriptor font = menuFont();
    // The glyph count is set to 1 while two glyphs are present. The zeros below must be written as
    // 0: taken for "no override", they would give 1, the real number of pages and of kernings.
    font.m_forgedCharCount = 1;
    font.m_forgedPageCount = 0;
    font.m_forgedKerningCount = 0;
    TiXmlDocument document;
    document.Parse(parsedText(writeFontDescriptor(font)).c_str());
    const TiXmlElement* root = document.RootElement();
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->FirstChildElement("chars")->Attribute("count"), "1");
    EXPECT_STREQ(root->FirstChildElement("common")->Attribute("pages"), "0");
    EXPECT_STREQ(root->FirstChildElement("kernings")->Attribute("count"), "0");
    // The second glyph is still written although the count says 1, so a forged value changes the
    // attribute and not the elements.
    EXPECT_TRUE(root->FirstChildElement("chars")->FirstChildElement("char")->NextSiblingElement("char"));
}

// The text source of `vellmark-data font` describes every value the writer takes.
TEST(FontDescriptor, ATextSourceGivesTheSameDescriptorAsItsRecords)
{
    // The second char line leaves out page and chnl, so the comparison below holds only if they
    // default to 0 and 15, the values menuFont gives that glyph.
    const std::string source = "# the menu font\n"
                               "info face=\"Vell & \\\"Mark\\\" <1>\" size=24 bold=1 italic=0 charset=it's unicode=1"
                               " stretchH=100 smooth=1 aa=1 padding=1,2,3,4 spacing=5,-6 outline=2\n"
                               "common lineHeight=30 base=24 scaleW=256 scaleH=128 packed=0 alphaChnl=1 redChnl=3"
                               " greenChnl=3 blueChnl=3\n"
                               "page id=0 file=menu_0.png\n"
                               "char id=65 x=1 y=2 width=3 height=4 xoffset=-5 yoffset=6 xadvance=7 page=0 chnl=15\n"
                               "char id=37 x=10 y=0 width=8 height=9 xoffset=0 yoffset=1 xadvance=9\n"
                               "kerning first=65 second=37 amount=-2\n";
    FontDescriptor parsed;
    ASSERT_EQ(parseFontSource(source, "menu.txt", parsed), Vudad::Result::Ok);
    EXPECT_EQ(parsedText(writeFontDescriptor(parsed)), parsedText(writeFontDescriptor(menuFont())));

    // In turn: an unknown element, an id that is no number, a padding with two of its four values,
    // and a page with an attribute that pages do not have.
    for (const char* bad : {"glyph id=1\n", "char id=x\n", "info padding=1,2\n", "page name=a.png\n"}) {
        FontDescriptor refused;
        EXPECT_EQ(parseFontSource(bad, "bad.txt", refused), Vudad::Result::InvalidArgument) << bad;
    }
}

} // namespace
} // namespace DataKitTest
