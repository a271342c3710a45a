/*
 * Holds the expected table of texture formats and checks the records, their derived flags, the
 * list built at start-up and the lookup by name against it. Records can be fetched by id at any
 * time, but are found by name only while linked into one global list. Registration puts each
 * record at the head, so the list reads in reverse table order. As that list is shared, the
 * fixture fills it before each of its tests and empties it afterwards.
 */
#include "engine/core/reflection_handles.h"
#include "engine/rendering/texture_format.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

// One expected record. The flags are the final value, with the bits derived from the id already
// included, and block-compressed rows have a component count of 0.
struct FormatRow
{
    const char* name;
    uint32_t id;
    uint32_t bitsPerPixel;
    uint32_t flags;
    uint32_t glFormat;
    uint32_t glInternalFormat;
    uint32_t glType;
    uint32_t components;
};

// In registration order.
const FormatRow kRows[] = {
    {"L8", 0, 8, 0xE78, GL_LUMINANCE, GL_INTENSITY, GL_UNSIGNED_BYTE, 1},
    {"A8", 1, 8, 0x1078, GL_LUMINANCE, GL_INTENSITY, GL_UNSIGNED_BYTE, 1},
    {"LA8", 2, 16, 0x1E78, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2},
    {"RG8", 3, 16, 0x678, GL_RG, GL_RG8, GL_UNSIGNED_BYTE, 2},
    {"L16", 4, 16, 0xE78, GL_LUMINANCE, GL_INTENSITY16, GL_UNSIGNED_SHORT, 1},
    {"A16", 5, 16, 0x1078, GL_LUMINANCE, GL_INTENSITY16, GL_UNSIGNED_SHORT, 1},
    {"LA16", 6, 32, 0x1E78, GL_LUMINANCE_ALPHA, GL_LUMINANCE16_ALPHA16, GL_UNSIGNED_SHORT, 2},
    {"RG16", 7, 32, 0x678, GL_RG, GL_RG16, GL_UNSIGNED_SHORT, 2},
    {"ARGB1555", 8, 16, 0x1E78, GL_BGRA, GL_RGB5_A1, GL_UNSIGNED_SHORT_1_5_5_5_REV, 4},
    {"ARGB4444", 9, 16, 0x1E78, GL_BGRA, GL_RGBA4, GL_UNSIGNED_SHORT_4_4_4_4_REV, 4},
    {"RGB565", 10, 16, 0xE78, GL_RGB, GL_RGB5, GL_UNSIGNED_SHORT_5_6_5, 3},
    {"RGBA8", 11, 32, 0x1E78, GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE, 4},
    {"ARGB8", 12, 32, 0x1E78, GL_BGRA, GL_RGBA8, GL_UNSIGNED_BYTE, 4},
    {"A2RGB10", 13, 32, 0x1E78, GL_BGRA, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4},
    {"RGBA16", 14, 64, 0x1E78, GL_RGBA, GL_RGBA16, GL_UNSIGNED_SHORT, 4},
    {"DXT1", 15, 4, 0x1E79, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
     GL_UNSIGNED_BYTE, 0},
    {"DXT3", 16, 8, 0x1E79, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
     GL_UNSIGNED_BYTE, 0},
    {"DXT5", 17, 8, 0x1E79, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
     GL_UNSIGNED_BYTE, 0},
    {"RGBA16F", 24, 64, 0x1E7C, GL_RGBA, GL_RGBA16F_ARB, GL_HALF_FLOAT, 4},
    {"RGBA32F", 25, 128, 0x1E7C, GL_RGBA, GL_RGBA32F_ARB, GL_FLOAT, 4},
    {"R16F", 26, 16, 0x27C, GL_LUMINANCE, GL_LUMINANCE16F_ARB, GL_HALF_FLOAT, 1},
    {"L16F", 27, 16, 0xE7C, GL_LUMINANCE, GL_LUMINANCE16F_ARB, GL_HALF_FLOAT, 1},
    {"R32F", 28, 32, 0x27C, GL_LUMINANCE, GL_LUMINANCE32F_ARB, GL_FLOAT, 1},
    {"L32F", 29, 32, 0xE7C, GL_LUMINANCE, GL_LUMINANCE32F_ARB, GL_FLOAT, 1},
    {"RG16F", 30, 32, 0x67C, GL_RG, GL_RG16F, GL_HALF_FLOAT, 2},
    {"LA16F", 31, 32, 0x1E7C, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA16F_ARB, GL_HALF_FLOAT, 2},
    {"RG32F", 32, 64, 0x67C, GL_RG, GL_RG32F, GL_FLOAT, 2},
    {"LA32F", 33, 64, 0x1E7C, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA32F_ARB, GL_FLOAT, 2},
    {"DEPTH16", 34, 16, 0x204A, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_UNSIGNED_SHORT, 1},
    {"DEPTH24", 35, 32, 0x204A, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT24, GL_UNSIGNED_INT, 1},
    {"DEPTH24S8", 36, 32, 0x604A, GL_DEPTH_STENCIL, GL_DEPTH24_STENCIL8, GL_UNSIGNED_INT_24_8, 1},
    {"DEPTH32", 37, 32, 0x204A, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32, GL_UNSIGNED_INT, 1},
    {"UNKNOWN", 43, 0, 0, 0, 0, 0, 0},
};
// A format added to the program without a row here stops the build, so the table cannot fall
// behind unnoticed.
static_assert(std::size(kRows) == kTextureFormatCount);

// Walks the links from the head, so it shows order as well as content.
std::vector<std::string> listedNames()
{
    std::vector<std::string> names;
    for (PTextureFormatBase* format = PTextureFormatBase::getFirst(); format; format = format->getNext())
        names.emplace_back(format->m_name);
    return names;
}

// The expected list order: the row registered last comes first, so "UNKNOWN" leads and "L8" ends.
std::vector<std::string> namesFromHead()
{
    std::vector<std::string> names;
    for (auto row = std::rbegin(kRows); row != std::rend(kRows); ++row)
        names.emplace_back(row->name);
    return names;
}

// Runs without the fixture, since records are complete before they are registered.
TEST(TextureFormatRecords, EveryRowHasItsDerivedBitsAndGLColumns)
{
    for (const FormatRow& row : kRows) {
        const PTextureFormatGL* format = getTextureFormatRecord(row.id);
        ASSERT_NE(format, nullptr) << row.name;
        EXPECT_STREQ(format->m_name, row.name);
        EXPECT_EQ(format->m_formatId, row.id) << row.name;
        EXPECT_EQ(format->m_bitsPerPixel, row.bitsPerPixel) << row.name;
        EXPECT_EQ(format->m_flags, row.flags) << row.name;
        EXPECT_EQ(format->m_glFormat, row.glFormat) << row.name;
        EXPECT_EQ(format->m_glInternalFormat, row.glInternalFormat) << row.name;
        EXPECT_EQ(format->m_glType, row.glType) << row.name;
        EXPECT_EQ(format->m_componentCount, row.components) << row.name;
    }
    // The ids have two gaps, 18 to 23 and 38 to 42; these are their ends, plus one id past the
    // last row. Callers must expect null for them.
    for (uint32_t id : {18u, 23u, 38u, 42u, 44u})
        EXPECT_EQ(getTextureFormatRecord(id), nullptr) << id;
}

TEST(TextureFormatRecords, RowsCannotSetDerivedBitsThemselves)
{
    using namespace TextureFormatFlags;
    // L8 with every extra bit: no alpha channel, not compressed, no depth, not floating point.
    const uint32_t flags = deriveTextureFormatFlags(TextureFormatId::L8, 0xFFFFFFFF);
    // The cleared bits are 0x7007. They are decided by the id alone, so whatever a row passes in
    // them is dropped, while the other bits go through unchanged.
    EXPECT_EQ(flags, 0xFFFF8FF8u);
    EXPECT_EQ(flags & (Alpha | BlockCompressed | Depth | FloatingPoint), 0u);

    // The compressed range runs on past DXT5 at 17: 18 and 19 still get the bit, 20 does not.
    // Having no row, they report 0 bits per pixel.
    struct Case
    {
        uint32_t id;
        uint32_t flags;
        uint32_t bitsPerPixel;
    };
    // Ids without a row still take the range bits of their id.
    for (const Case& c : {Case{18, BlockCompressed, 0}, Case{19, BlockCompressed, 0}, Case{20, 0, 0},
                          Case{38, 0, 0}, Case{43, 0, 0}, Case{1000, 0, 0}}) {
        EXPECT_EQ(deriveTextureFormatFlags(c.id, 0), c.flags) << c.id;
        EXPECT_EQ(getTextureFormatTraits(c.id).bitsPerPixel, c.bitsPerPixel) << c.id;
    }
}

// Depends on no other test leaving formats registered, as the list is global. The last check shows
// that lookup by id does not need the list.
TEST(TextureFormatRecords, NothingIsListedBeforeStartUp)
{
    EXPECT_EQ(PTextureFormatBase::getFirst(), nullptr);
    EXPECT_EQ(findTextureFormat("RGBA8"), nullptr);
    EXPECT_STREQ(getTextureFormatRecord(TextureFormatId::Unknown)->m_name, "UNKNOWN");
}

class TextureFormats : public ::testing::Test
{
protected:
    // If registration fails, the fatal assertion skips the test body, but TearDown still runs and
    // clears what was added.
    void SetUp() override { ASSERT_EQ(registerTextureFormats(), Result::Ok); }
    void TearDown() override { unregisterTextureFormats(); }
};

TEST_F(TextureFormats, RegistrationListsTheRowsNewestFirst)
{
    EXPECT_EQ(listedNames(), namesFromHead());
    PArray<PTextureFormatBase*, 4> all;
    // The cast is unchecked. It relies on the view of this type being the descriptor instantiated
    // for the same type.
    auto* descriptor = static_cast<PNamedSemanticDescriptorForType<PTextureFormatBase>*>(
        getType<PTextureFormatBase>()->getNamedSemanticView());
    ASSERT_EQ(descriptor->listAll(all), Result::Ok);
    ASSERT_EQ(all.getCount(), kTextureFormatCount);
    EXPECT_STREQ(all.m_els[0]->m_name, "UNKNOWN");
    EXPECT_STREQ(all.m_els[kTextureFormatCount - 1]->m_name, "L8");
}

TEST_F(TextureFormats, FindIsExactAndCaseSensitive)
{
    // The list hands out base pointers. The cast down holds because the registered row is a GL
    // record, as the comparison with the record fetched by id confirms.
    auto* rgba8 = static_cast<PTextureFormatGL*>(findTextureFormat("RGBA8"));
    ASSERT_NE(rgba8, nullptr);
    EXPECT_EQ(rgba8, getTextureFormatRecord(TextureFormatId::RGBA8));
    EXPECT_EQ(rgba8->m_formatId, 11u);
    EXPECT_EQ(rgba8->m_bitsPerPixel, 32u);
    EXPECT_EQ(rgba8->m_glFormat, uint32_t(GL_RGBA));
    EXPECT_EQ(rgba8->m_glInternalFormat, uint32_t(GL_RGBA8));
    EXPECT_EQ(rgba8->m_glType, uint32_t(GL_UNSIGNED_BYTE));
    EXPECT_EQ(findTextureFormat("rgba8"), nullptr);
    // A prefix of a listed name must not match.
    EXPECT_EQ(findTextureFormat("RGBA"), nullptr);
    EXPECT_EQ(findTextureFormat(nullptr), nullptr);
}

TEST_F(TextureFormats, DuplicateAndNamelessFormatsAreRefused)
{
    // Both objects live on the stack, so neither may stay in the list beyond this test. The
    // nameless one uses a valid id, which leaves the missing name as the reason for its refusal.
    PTextureFormatGL secondDxt1{"DXT1", TextureFormatId::DXT1, 0x78, 0, 0, 0, 0};
    PTextureFormatBase nameless{nullptr, TextureFormatId::RGBA8, 0x78};
    EXPECT_EQ(addTextureFormat(&secondDxt1), Result::AlreadyExists);
    EXPECT_EQ(addTextureFormat(&nameless), Result::InsufficientData);
    EXPECT_EQ(listedNames(), namesFromHead());
    EXPECT_EQ(findTextureFormat("DXT1"), getTextureFormatRecord(TextureFormatId::DXT1));

    // A second start-up meets its first row again and stops there.
    EXPECT_EQ(registerTextureFormats(), Result::AlreadyExists);
    // The failed second start-up must not take out the formats that the first one listed.
    EXPECT_EQ(listedNames(), namesFromHead());
}

TEST_F(TextureFormats, RemovalUnlinksListedFormatsOnly)
{
    // Never added, so removal has to search the list and leave it as it is.
    PTextureFormatBase stranger{"STRANGER", 50, 0};
    removeTextureFormat(&stranger);
    EXPECT_EQ(listedNames(), namesFromHead());

    PTextureFormatGL* dxt3 = getTextureFormatRecord(TextureFormatId::DXT3);
    removeTextureFormat(dxt3);
    // The link is cleared on removal, so the record keeps no pointer into the list. The count
    // below shows that its neighbours were joined and nothing behind it was lost.
    EXPECT_EQ(dxt3->m_next, nullptr);
    EXPECT_EQ(findTextureFormat("DXT3"), nullptr);
    EXPECT_EQ(listedNames().size(), kTextureFormatCount - 1);

    // Added anew it goes to the head.
    ASSERT_EQ(addTextureFormat(dxt3), Result::Ok);
    EXPECT_EQ(PTextureFormatBase::getFirst(), dxt3);

    // Must empty the list even though DXT3 is now out of registration order. TearDown then
    // unregisters once more, so a call on an empty list has to be harmless.
    unregisterTextureFormats();
    EXPECT_EQ(PTextureFormatBase::getFirst(), nullptr);
}

TEST_F(TextureFormats, TheTypeStoresFormatsByName)
{
    PType* type = getType<PTextureFormatBase>();
    EXPECT_EQ(PReflection::typeOf<PTextureFormatBase>(), type);
    EXPECT_STREQ(type->getName(), "PTextureFormatBase");
    // Name, link, id, bits per pixel and flags: 20 bytes with 4-byte pointers, 32 natively.
    EXPECT_EQ(type->getSize(), sizeof(PTextureFormatBase));
    // With 8-byte pointers: 16 bytes for the two pointers, 12 for the three numbers and 4 of
    // padding.
    EXPECT_EQ(sizeof(PTextureFormatBase), 2 * sizeof(void*) + 16);

    const void* text = nullptr;
    uint32_t length = 0;
    // A reference is written as the format's name, and the length includes the terminator: four
    // characters and a zero make 5.
    ASSERT_EQ(type->m_writeReference(getTextureFormatRecord(TextureFormatId::DXT5), &text, &length, nullptr),
              Result::Ok);
    EXPECT_STREQ(static_cast<const char*>(text), "DXT5");
    EXPECT_EQ(length, 5u);

    void* slot = nullptr;
    // The 8 likewise counts the seven characters of "DEPTH32" and its zero.
    EXPECT_EQ(type->resolveReference(&slot, "DEPTH32", 8, nullptr), Result::Ok);
    EXPECT_EQ(slot, getTextureFormatRecord(TextureFormatId::DEPTH32));
    EXPECT_EQ(type->resolveReference(&slot, "depth32", 8, nullptr), Result::NotFound);
    // A failed lookup overwrites the slot with null, so the earlier result does not survive.
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(type->getNamedSemanticView()->findEntry("LA16F"),
              getTextureFormatRecord(TextureFormatId::LA16F));
}

} // namespace
