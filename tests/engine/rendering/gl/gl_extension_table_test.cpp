/*
 * Loads the table of GL extension entries under different pretended drivers and checks which
 * entries are filled, replaced by a fallback or left null, and what is logged. A TestDispatch put
 * in place before the load hides single functions or rewrites the extension string. The load goes
 * through the buffer entries before the framebuffer set, so a failure shows in which entries are
 * still null afterwards. Fallbacks are then called through the table, and their effect is read
 * back from GL state or from a recorded draw. Tests use initGLExtensions where the loaded flag
 * matters and loadGLExtensions for the load itself.
 */
#include "engine/rendering/gl/gl_extension_table.h"
#include "gl_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::LogCapture;
using vtest::TestDispatch;

namespace {

using GLExtensionTable = vtest::GLWindowTest;

// Listed in the same order as the flags in the failure message, so position 3 here is flag 3
// there.
const std::vector<std::string> kFramebufferSet = {
    "glBindRenderbufferEXT",       "glDeleteRenderbuffersEXT",    "glGenRenderbuffersEXT",
    "glRenderbufferStorageEXT",    "glBindFramebufferEXT",        "glDeleteFramebuffersEXT",
    "glGenFramebuffersEXT",        "glCheckFramebufferStatusEXT", "glFramebufferTexture2DEXT",
    "glFramebufferRenderbufferEXT"};

// Builds the exact text logged for an incomplete framebuffer set. It reads flags 0 to 9, so the
// vector needs ten values, 1 for a found entry and 0 for a missing one. The tabs in the middle
// belong to the logged text and must stay.
std::string framebufferMessage(const std::vector<int>& flags)
{
    char text[1024];
    std::snprintf(
        text, sizeof(text),
        "FBOs are not supported.\nm_glBindRenderbufferEXT %i\nm_glDeleteRenderbuffersEXT %i\n"
        "m_glGenRenderbuffersEXT %i\nm_glRenderbufferStorageEXT %i\n\t\t\t\t\tm_glBindFramebufferEXT %i\n"
        "m_glDeleteFramebuffersEXT %i\nm_glGenFramebuffersEXT %i\nm_glCheckFramebufferStatusEXT %i\n"
        "m_glFramebufferTexture2DEXT %i\nm_glFramebufferRenderbufferEXT %i\n",
        flags[0], flags[1], flags[2], flags[3], flags[4], flags[5], flags[6], flags[7], flags[8], flags[9]);
    return text;
}

} // namespace

// Installs no TestDispatch, so this is the table as the real driver fills it.
TEST_F(GLExtensionTable, LoadsOnLlvmpipeWithEveryEntryTheContextOffersAndNoMessage)
{
    LogCapture log;
    ASSERT_EQ(initGLExtensions(), 0u);
    EXPECT_TRUE(g_glExtensionsLoaded);
    EXPECT_TRUE(g_glHasATITextureFloat);
    EXPECT_TRUE(log.lines.empty());

    const PGLExtensionTable& t = g_glExtensions;
    EXPECT_NE(t.m_glGenFramebuffersEXT, nullptr);
    EXPECT_NE(t.m_glMapBufferRange, nullptr);
    EXPECT_NE(t.m_glDrawElementsInstancedARB, nullptr);
    EXPECT_TRUE(glSamplerObjectsAvailable());
    // Mesa hands out addresses for these, but the context does not offer them.
    EXPECT_NE(Platform::getGLProcAddress("glStringMarkerGREMEDY"), nullptr);
    EXPECT_EQ(t.m_glStringMarkerGREMEDY, nullptr);
    EXPECT_EQ(t.m_glDepthBoundsEXT, nullptr);
    EXPECT_EQ(t.m_glGetRenderbufferParamaterivEXT, nullptr);
    EXPECT_EQ(t.m_wglCreatePbufferARB, nullptr);
    // The next line calls through this pointer, so a null here has to end the test.
    ASSERT_NE(t.m_wglSwapIntervalEXT, nullptr);
    // The entry's result is compared with the platform's own answer instead of a fixed 1, since a
    // driver may refuse to change the interval.
    EXPECT_EQ(t.m_wglSwapIntervalEXT(0), Platform::setGLSwapInterval(0) ? 1 : 0);
}

TEST_F(GLExtensionTable, InitLoadsOnlyOnceAndRecordsTheATIFloatExtension)
{
    // Must come before the load, which would otherwise read the driver's real extension string.
    TestDispatch dispatch;
    TestDispatch::withholdExtension("GL_ATI_texture_float");
    ASSERT_EQ(initGLExtensions(), 0u);
    EXPECT_FALSE(g_glHasATITextureFloat);

    // Loaded: nothing is fetched again, so a table that would now fail does not matter.
    TestDispatch::withheldEntries = {"glGenBuffers"};
    // The null serves as a marker: a second load would fill it again, so finding it still null
    // shows that the table was left alone.
    g_glExtensions.m_glBindBuffer = nullptr;
    EXPECT_EQ(initGLExtensions(), 0u);
    EXPECT_EQ(g_glExtensions.m_glBindBuffer, nullptr);
}

TEST_F(GLExtensionTable, AnEntryNeedsTheWholeExtensionNameOrTheVersion)
{
    TestDispatch dispatch;
    TestDispatch::replaceExtensions = true;
    // The first name merely begins with the real extension's name. A plain substring search would
    // accept it and hand out glBindFramebufferEXT.
    TestDispatch::extensions = "GL_EXT_framebuffer_objectX GL_ARB_multitexture";
    const PGLDispatch& table = gl();
    EXPECT_EQ(table.getProcAddress("glBindFramebufferEXT"), nullptr);
    EXPECT_NE(table.getProcAddress("glActiveTextureARB"), nullptr);
    EXPECT_NE(table.getProcAddress("glBindBuffer"), nullptr);  // GL 1.5 by version
    EXPECT_NE(table.getProcAddress("glBindSampler"), nullptr); // GL 3.3 by version
    EXPECT_EQ(table.getProcAddress("glNoSuchFunction"), nullptr);
}

// One way for the framebuffer set to be incomplete: the functions hidden, and the flags the
// message must then show, in kFramebufferSet order. The title becomes part of the test's name, so
// it has to be unique and made of letters, digits or underscores.
struct FramebufferCase
{
    const char* title;
    std::vector<std::string> withheld;
    std::vector<int> flags;
};

// GoogleTest finds this by argument-dependent lookup and prints the title in place of the struct's
// raw bytes.
void PrintTo(const FramebufferCase& c, std::ostream* out)
{
    *out << c.title;
}

// Adds the parameter to the window fixture, so each case gets a new window and context and an
// empty table.
class GLExtensionTableFramebuffers : public vtest::GLWindowTest,
                                     public testing::WithParamInterface<FramebufferCase>
{
};

TEST_P(GLExtensionTableFramebuffers, AnIncompleteSetFailsWith23AndNamesWhatIsMissing)
{
    TestDispatch dispatch;
    // Withheld names act on lookup by name, so the real driver still has these functions; the
    // loader just cannot find them.
    TestDispatch::withheldEntries.insert(GetParam().withheld.begin(), GetParam().withheld.end());
    LogCapture log;
    EXPECT_EQ(initGLExtensions(), 23u);
    // The flag stays false after a failure, so a later init does not take the table for loaded.
    EXPECT_FALSE(g_glExtensionsLoaded);
    // One message covers the whole set, even when all ten entries are missing.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, 2);
    EXPECT_EQ(log.lines[0].second, framebufferMessage(GetParam().flags));
    // Entries after the framebuffer set stay unfetched; those before it are kept.
    EXPECT_EQ(g_glExtensions.m_glDrawBuffersARB, nullptr);
    EXPECT_EQ(g_glExtensions.m_glBindSampler, nullptr);
    EXPECT_NE(g_glExtensions.m_glGenerateMipmapEXT, nullptr);
    EXPECT_NE(g_glExtensions.m_glBindBuffer, nullptr);
}

// The zeros sit where the withheld names do: glFramebufferTexture2DEXT is position 8 and
// glRenderbufferStorageEXT position 3, counted from 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, GLExtensionTableFramebuffers,
    testing::Values(FramebufferCase{"NoFramebufferObjects", kFramebufferSet, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                    FramebufferCase{"NoTexture2DAttachment",
                                    {"glFramebufferTexture2DEXT"},
                                    {1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
                    FramebufferCase{"NoRenderbufferStorage",
                                    {"glRenderbufferStorageEXT"},
                                    {1, 1, 1, 0, 1, 1, 1, 1, 1, 1}}),
    [](const testing::TestParamInfo<FramebufferCase>& info) { return info.param.title; });

TEST_F(GLExtensionTable, MissingOneAndThreeDimensionalAttachmentsDoNotFailTheLoad)
{
    TestDispatch dispatch;
    TestDispatch::withheldEntries = {"glFramebufferTexture1DEXT", "glFramebufferTexture3DEXT"};
    EXPECT_EQ(loadGLExtensions(), 0u);
    // The missing entry is left null with no fallback, so a caller has to test it before use.
    EXPECT_EQ(g_glExtensions.m_glFramebufferTexture1DEXT, nullptr);
    EXPECT_NE(g_glExtensions.m_glDrawBuffersARB, nullptr);
}

TEST_F(GLExtensionTable, AnIncompleteBufferSetFailsWith23BeforeTheLaterEntries)
{
    TestDispatch dispatch;
    // Two names from different places in the set, to show that the message marks each entry
    // separately.
    TestDispatch::withheldEntries = {"glBufferSubData", "glMapBuffer"};
    LogCapture log;
    EXPECT_EQ(loadGLExtensions(), 23u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, 2);
    EXPECT_EQ(log.lines[0].second,
              "No IBO/VBO/PBO buffer support available.\nm_glGenBuffers 1\nm_glBindBuffer 1\n"
              "m_glBufferData 1\nm_glBufferSubData 0\nm_glDeleteBuffers 1\nm_glUnmapBuffer 1\n"
              "m_glMapBuffer 0\n");
    // Null because the load gave up at the buffer set and never reached this later entry.
    EXPECT_EQ(g_glExtensions.m_glBlendEquationSeparate, nullptr);
}

TEST_F(GLExtensionTable, MapBufferRangeIsDroppedWhenTheExtensionStringLacksIt)
{
    TestDispatch dispatch;
    TestDispatch::withholdExtension("GL_ARB_map_buffer_range");
    // Guards the point of the test: the function can still be looked up, so the null found after
    // the load must come from the check of the extension string.
    ASSERT_NE(gl().getProcAddress("glMapBufferRange"), nullptr); // GL 3.0 offers the function
    LogCapture log;
    // Unlike the sets above, this entry is optional: the load succeeds and just logs a line.
    EXPECT_EQ(loadGLExtensions(), 0u);
    EXPECT_EQ(g_glExtensions.m_glMapBufferRange, nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], std::make_pair(2, std::string("glMapBufferRange not supported\n")));
}

// Without an extension string no extension's entries can be trusted, so the framebuffer set
// is missing too; the buffer steps still run to the end.
TEST_F(GLExtensionTable, WithoutAnExtensionStringTheLoadGoesOnPastTheBufferSet)
{
    TestDispatch dispatch;
    TestDispatch::noExtensionString = true;
    LogCapture log;
    EXPECT_EQ(loadGLExtensions(), 23u);
    EXPECT_EQ(g_glExtensions.m_glMapBufferRange, nullptr);
    // Filled even though the load fails in the end, which places the failure after the buffer
    // steps.
    EXPECT_NE(g_glExtensions.m_glBlendEquationSeparate, nullptr);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].second, "glMapBufferRange not supported\n");
    EXPECT_EQ(log.lines[1].second, framebufferMessage({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // With a null string the search answers false, even for a prefix that real extension names
    // share.
    EXPECT_FALSE(glExtensionStringContains("GL_"));
}

TEST_F(GLExtensionTable, WithoutSamplerObjectsTwoWarningsAndTheFallbacks)
{
    TestDispatch dispatch;
    TestDispatch::withheldEntries = {"glSamplerParameteri", "glSamplerParameterf", "glGenSamplers",
                                     "glDeleteSamplers", "glBindSampler"};
    LogCapture log;
    ASSERT_EQ(loadGLExtensions(), 0u);
    // Five functions are missing but two warnings appear, for the generating and the binding
    // function; the other three are replaced silently.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0],
              std::make_pair(1, std::string("GL_sampler_objects extension not found. Sampler states "
                                            "will not work correctly. Using fallback for glGenSamplers.\n")));
    EXPECT_EQ(log.lines[1],
              std::make_pair(1, std::string("GL_sampler_objects extension not found. Sampler states "
                                            "will not work correctly. Using fallback for glBindSampler.\n")));
    EXPECT_FALSE(glSamplerObjectsAvailable());

    // Starts with values other than 1, so a name that the fallback failed to write would show.
    GLuint names[3] = {7, 8, 9};
    g_glExtensions.m_glGenSamplers(3, names);
    EXPECT_EQ(names[0], 1u);
    EXPECT_EQ(names[1], 1u);
    EXPECT_EQ(names[2], 1u);
    g_glExtensions.m_glBindSampler(0, 1);
    g_glExtensions.m_glSamplerParameteri(1, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g_glExtensions.m_glSamplerParameterf(1, GL_TEXTURE_MIN_LOD, 0.0f);
    g_glExtensions.m_glDeleteSamplers(3, names);
    // GL keeps an error until it is read, so this one check covers the four fallback calls above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLExtensionTable, MissingEntriesWithFallbacksAreFilledAndNeverNull)
{
    TestDispatch dispatch;
    TestDispatch::withheldEntries = {
        "glDrawRangeElements",     "glBlendEquation",         "glBlendColor",       "glBlendFuncSeparate",
        "glSecondaryColorPointer", "glBlendEquationSeparate", "glGenerateMipmapEXT"};
    ASSERT_EQ(loadGLExtensions(), 0u);
    const PGLExtensionTable& t = g_glExtensions;
    EXPECT_NE(t.m_glBlendEquation, nullptr);
    EXPECT_NE(t.m_glBlendColor, nullptr);
    EXPECT_NE(t.m_glSecondaryColorPointer, nullptr);
    EXPECT_NE(t.m_glGenerateMipmapEXT, nullptr);
    // A filled entry is not enough: these fallbacks must also be callable without raising a GL
    // error.
    t.m_glBlendColor(1, 1, 1, 1);
    t.m_glSecondaryColorPointer(3, GL_FLOAT, 0, nullptr);
    t.m_glGenerateMipmapEXT(GL_TEXTURE_2D);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLExtensionTable, BlendFuncSeparateFallbackIgnoresTheAlphaFactors)
{
    TestDispatch dispatch;
    TestDispatch::withheldEntries = {"glBlendFuncSeparate"};
    ASSERT_EQ(loadGLExtensions(), 0u);
    // The alpha factors differ from the colour ones on purpose. The fallback sets both pairs from
    // the first two arguments, so alpha reads back GL_SRC_ALPHA and not GL_ONE.
    g_glExtensions.m_glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    EXPECT_EQ(vtest::glInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(vtest::glInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(vtest::glInteger(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
    EXPECT_EQ(vtest::glInteger(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(GLExtensionTable, BlendEquationSeparateFallbackActsOnlyWhenTheModesAgree)
{
    TestDispatch dispatch;
    TestDispatch::withheldEntries = {"glBlendEquationSeparate"};
    ASSERT_EQ(loadGLExtensions(), 0u);
    // GL_MIN is not GL's default equation, so reading it back proves that the call took effect.
    g_glExtensions.m_glBlendEquationSeparate(GL_MIN, GL_MIN);
    EXPECT_EQ(vtest::glInteger(GL_BLEND_EQUATION_RGB), GL_MIN);
    EXPECT_EQ(vtest::glInteger(GL_BLEND_EQUATION_ALPHA), GL_MIN);
    // The modes differ, so the fallback does nothing and GL_MIN stays. Applying the colour mode
    // alone would have shown GL_FUNC_ADD.
    g_glExtensions.m_glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    EXPECT_EQ(vtest::glInteger(GL_BLEND_EQUATION_RGB), GL_MIN);
}

namespace {

struct DrawElementsCall
{
    GLenum mode;
    GLsizei count;
    GLenum type;
    const void* indices;
};
// Lives outside the test because a GL entry is a plain function pointer and cannot carry captured
// state. It outlasts a test, so it is cleared before use.
std::vector<DrawElementsCall> g_drawElementsCalls;

void recordDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    g_drawElementsCalls.push_back({mode, count, type, indices});
}

} // namespace

TEST_F(GLExtensionTable, DrawRangeElementsFallbackDrawsWithoutTheRange)
{
    TestDispatch dispatch;
    TestDispatch::withheldEntries = {"glDrawRangeElements"};
    // Takes the place of the real draw, so no vertex state or program is needed and the arguments
    // can be inspected.
    dispatch.table.glDrawElements = recordDrawElements;
    g_drawElementsCalls.clear();
    ASSERT_EQ(loadGLExtensions(), 0u);
    const unsigned short indices[3] = {4, 5, 6};
    // The bounds 4 and 6 are dropped; mode, count, type and the index address must arrive
    // unchanged.
    g_glExtensions.m_glDrawRangeElements(GL_TRIANGLES, 4, 6, 3, GL_UNSIGNED_SHORT, indices);
    ASSERT_EQ(g_drawElementsCalls.size(), 1u);
    EXPECT_EQ(g_drawElementsCalls[0].mode, static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_EQ(g_drawElementsCalls[0].count, 3);
    EXPECT_EQ(g_drawElementsCalls[0].type, static_cast<GLenum>(GL_UNSIGNED_SHORT));
    EXPECT_EQ(g_drawElementsCalls[0].indices, indices);
}
