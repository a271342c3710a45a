// The font manager on the render thread over llvmpipe: fonts read from a data-kit archive with
// their page clusters and the demo data's compiled text effects, texts laid out into meshes,
// cached while drawn, drawn in the current colour and read back.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/cluster_manager.h"
#include "app/drawing/drawing_builtins.h"
#include "app/drawing/shape_drawing_manager.h"
#include "app/drawing/sprite_manager.h"
#include "app/render_pass_types.h"
#include "app/text/bitmap_font_file.h"
#include "app/text/font_manager.h"
#include "app/text/text_builtins.h"
#include "assets/archive_manager.h"
#include "assets/gmk_data_manager.h"
#include "engine/core/instance_list.h"
#include "engine/core/render_context_lock.h"
#include "engine/extras/mesh.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/render_command.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "gml/payloads.h"
#include "tests/app/text/test_font.h"
#include "tests/engine/rendering/gl/gl_test_support.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/image_clusters.h"
#include "tools/data_kit/png_image.h"
#include "tests/support/program_dir.h"

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

namespace kit = Vellmark::DataKit;

// Fonts by record position; "Main_INT" is the other languages' form of "Main".
enum Font : int32_t { kMain, kIcons, kInt, kBroken, kMissing, kBare, kEmpty, kFontCount };
const char* const kFontNames[kFontCount] = {"Main", "Icons", "_INT", "Broken", "Missing", "Bare", "Empty"};
// Font indices differ from record positions.
constexpr int32_t kFirstIndex = 4;

// The engine's classes with the game's pass types, once for the process: loaded effects make the
// pass numbering final.
void startEngineOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    setProgramSceneRenderPassTypes(&shell::registerGameRenderPassTypes);
    constructStaticEngineObjects();
    ASSERT_EQ(initializeEngine(), Result::Ok);
}

// The unmaps the application would run at the end of the frame.
struct PendingUnmaps
{
    std::vector<std::pair<PGeometry::PBufferMapping*, PGeometry::PDataBlockGL*>> vertices;
    std::vector<std::pair<PGeometry::PBufferMapping*, PGeometry::PIndexDataBlockGL*>> indices;
};
PendingUnmaps g_unmaps;
bool g_quit = false;

void flushUnmaps()
{
    for (auto& [mapping, block] : g_unmaps.vertices) {
        block->unmapNextBuffer();
        delete mapping;
    }
    for (auto& [mapping, block] : g_unmaps.indices) {
        block->unmapNextBuffer();
        delete mapping;
    }
    g_unmaps = {};
}

kit::Bytes fileBytes(const std::string& path)
{
    const std::string text = vtest::readFileContents(path);
    return kit::Bytes(text.begin(), text.end());
}

// A 64 x 64 page: white glyph boxes over the top-left 24 x 6 texels, transparent elsewhere; in
// the box of 'a' the third column and the last row are transparent too.
kit::Bytes pageCluster()
{
    kit::RgbaImage page{64, 64, kit::Bytes(64 * 64 * 4, 0)};
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 24; ++x)
            if (x >= 4 || (x != 2 && y != 5))
                std::fill_n(page.pixel(x, y), 4, uint8_t(255));
    kit::Bytes file;
    EXPECT_EQ(kit::writeTextureCluster(page, file), Result::Ok);
    return file;
}

class FontManagerTest : public vtest::RenderThreadTest
{
protected:
    void SetUp() override
    {
        startEngineOnce();
        vtest::RenderThreadTest::SetUp();
        g_quit = false;
        writeArchive();
        ASSERT_EQ(archive.Open(folder.file("Vellmark.wad").c_str()), Result::Ok);
        ASSERT_EQ(tables.LoadFonts("vellmark_fonts.bin"), Result::Ok);
        clusters = std::make_unique<shell::ClusterManager>(&archive);
        sprites = std::make_unique<shell::SpriteManager>(shell::SpriteManagerContext{});
        context.m_renderer = &renderer;
        context.m_tables = &tables;
        context.m_archive = &archive;
        context.m_clusters = clusters.get();
        context.m_sprites = sprites.get();
        context.m_isQuitRequested = [] { return g_quit; };
        context.m_isLanguageNotEnglish = [] { return false; };
        context.m_queueVertexUnmap = [](PGeometry::PBufferMapping* m, PGeometry::PDataBlockGL* b) {
            g_unmaps.vertices.emplace_back(m, b);
        };
        context.m_queueIndexUnmap = [](PGeometry::PBufferMapping* m, PGeometry::PIndexDataBlockGL* b) {
            g_unmaps.indices.emplace_back(m, b);
        };
        shapes = std::make_unique<shell::ShapeDrawingManager>();
        context.m_shapes = shapes.get();
        fonts = std::make_unique<shell::FontManager>(context);

        cameraPlace.m_matrix = PMatrix4x3(Vectormath::Scalar::Aos::Matrix4::identity())
                                   .setTranslation({float(width) / 2.0f, -float(height) / 2.0f, 0.0f});
        camera.m_localToWorldMatrix = &cameraPlace;
        camera.setNearPlane(1.0f);
        camera.setFarPlane(400.0f);
        camera.m_height = float(height) / 2.0f;
        camera.m_aspect = float(width) / float(height);
        camera.updateProjectionMatrix();
        camera.updateViewMatrices();
    }

    void TearDown() override
    {
        flushUnmaps();
        renderer.finish();
        shell::installDrawingManagers({});
        {
            PRenderContextLock lock;
            fonts.reset();
            shapes.reset();
            sprites.reset();
            clusters.reset();
        }
        vtest::RenderThreadTest::TearDown();
    }

    void writeArchive()
    {
        std::vector<kit::Font> records;
        for (int32_t i = 0; i < kFontCount; ++i)
            records.push_back({kFirstIndex + i, kFontNames[i]});
        kit::Bytes table;
        ASSERT_EQ(kit::writeFonts(records, table), Result::Ok);
        kit::FontDescriptor icons = vtest::testFont();
        icons.m_common.m_redChnl = icons.m_common.m_greenChnl = icons.m_common.m_blueChnl = 3;
        kit::FontDescriptor empty = vtest::testFont();
        empty.m_chars.clear();
        std::string broken = vtest::descriptorText(vtest::testFont());
        broken.resize(broken.find("<char id=\"99\"") + 12);
        const auto descriptor = [](const kit::FontDescriptor& font) { return kit::writeFontDescriptor(font); };
        const std::string shaders = vtest::fromProgram(VELLMARK_DEMO_DIR "/data/GL/Shaders/");
        const kit::Bytes page = pageCluster();
        const std::vector<kit::ArchiveEntry> entries = {
            {kit::tableEntryName(kit::kFontsFile), table},
            {"Fonts/Main.fnt", descriptor(vtest::testFont())},
            {"Fonts/Main_INT.fnt", descriptor(vtest::testFont(false))},
            {"Fonts/Icons.fnt", descriptor(icons)},
            {"Fonts/Broken.fnt", kit::Bytes(broken.begin(), broken.end())},
            {"Fonts/Bare.fnt", descriptor(vtest::testFont())},
            {"Fonts/Empty.fnt", descriptor(empty)},
            {kit::clusterEntryName("Fonts/Main_0.png"), page},
            {kit::clusterEntryName("Fonts/Icons_0.png"), page},
            {kit::clusterEntryName("Fonts/Broken_0.png"), page},
            {kit::clusterEntryName("Fonts/Empty_0.png"), page},
            {kit::clusterEntryName("Shaders/Font.cgfx"), fileBytes(shaders + "Font.cgfx.vudad")},
            {kit::clusterEntryName("Shaders/IconFont.cgfx"), fileBytes(shaders + "IconFont.cgfx.vudad")},
        };
        kit::Bytes bytes;
        ASSERT_EQ(kit::writeArchive(entries, bytes), Result::Ok);
        ASSERT_EQ(kit::saveFile(folder.file("Vellmark.wad"), bytes), Result::Ok);
    }

    // One frame of text: a scene in the normal blend pass under the camera, the drawing, the
    // end-of-frame unmaps, executed; then the cache's frame ends.
    template <typename Draw> size_t frame(Draw draw)
    {
        size_t draws = 0;
        record([&](PRenderer& r) {
            EXPECT_EQ(r.beginScene(ClearColor | ClearDepth), Result::Ok);
            r.m_currentSceneRenderPassType = PSceneRenderPassType::find("ZT_BlendNormal");
            r.setCamera(&camera);
            draw();
            for (const PRenderCommand* command = r.getBatchFirst(); command && command != r.getBatchEnd(); ++command)
                draws += command->m_opcode == OpcodeDrawMesh;
            flushUnmaps();
            EXPECT_EQ(r.endScene(), Result::Ok);
        });
        fonts->ExpireCache();
        return draws;
    }

    static size_t linesContaining(const vtest::LogCapture& log, const std::string& text)
    {
        return size_t(std::count_if(log.lines.begin(), log.lines.end(),
                                    [&](const auto& line) { return line.second.find(text) != std::string::npos; }));
    }

    const PEffect* effectOf(const char* cluster)
    {
        PCluster* loaded = clusters->Load(cluster, false);
        if (!loaded)
            return nullptr;
        PClusterObjectIterator first(*loaded, getClassDescriptor<PEffect>());
        return static_cast<const PEffect*>(first.getObject());
    }

    shell::FontSlot& slot(Font font) { return fonts->GetSlot(font); }

    vtest::TempDir folder;
    ArchiveManager archive;
    GMKDataManager tables{&archive};
    std::unique_ptr<shell::ClusterManager> clusters;
    std::unique_ptr<shell::SpriteManager> sprites;
    std::unique_ptr<shell::ShapeDrawingManager> shapes;
    shell::FontManagerContext context;
    std::unique_ptr<shell::FontManager> fonts;
    PWorldMatrix cameraPlace;
    PCameraOrthographic camera;
};

// RGB of the pixel x columns right and y rows down from the frame's top-left corner.
std::vector<uint8_t> pixelAt(const std::vector<uint8_t>& frame, int width, int height, int x, int y)
{
    const size_t pitch = (size_t(width) * 3 + 3) & ~size_t{3};
    const uint8_t* at = &frame[size_t(height - 1 - y) * pitch + size_t(x) * 3];
    return {at[0], at[1], at[2]};
}

} // namespace

TEST_F(FontManagerTest, EachFontIsReadAndOnlyFontsWithGlyphsAndAPageAreSetUpEachEffectLoadedOnce)
{
    vtest::LogCapture log;
    ASSERT_EQ(fonts->LoadFonts(), Result::Ok);
    for (int32_t i = 0; i < kFontCount; ++i)
        EXPECT_EQ(linesContaining(log, "Initializing Font " + std::to_string(i) + "\n"), 1u) << i;
    EXPECT_EQ(linesContaining(log, "Skipping load for _INT\n"), 1u);
    EXPECT_EQ(linesContaining(log, "Font Fonts/Broken.fnt: its descriptor does not parse"), 1u);
    EXPECT_EQ(linesContaining(log, "Font 8 has no descriptor Fonts/Missing.fnt"), 1u);
    EXPECT_EQ(linesContaining(log, "Font 9 has no page Fonts/Bare_0.png"), 1u);
    EXPECT_EQ(linesContaining(log, "Loading cluster GL/Shaders/Font.cgfx.vudad from archive\n"), 1u);
    EXPECT_EQ(linesContaining(log, "Loading cluster GL/Shaders/IconFont.cgfx.vudad from archive\n"), 1u);
    EXPECT_EQ(linesContaining(log, "Empty_0.png"), 0u); // no glyphs: no page either

    const bool ready[kFontCount] = {true, true, false, true, false, false, false};
    for (int32_t i = 0; i < kFontCount; ++i) {
        EXPECT_EQ(slot(Font(i)).IsReady(), ready[i]) << kFontNames[i];
        EXPECT_EQ(slot(Font(i)).GetFontIndex(), kFirstIndex + i);
    }
    EXPECT_EQ(slot(kInt).GetFont(), nullptr);
    ASSERT_NE(slot(kBroken).GetFont(), nullptr);
    // 'a' and 'b' came before the cut, and what TinyXML read of the cut 'c'.
    EXPECT_GE(slot(kBroken).GetFont()->GetFilledGlyphCount(), 2u);

    // Channels 3/3/3 take the icon effect, 3/3/4 (and the rest) the text effect; each slot its own
    // material.
    const PEffect* text = effectOf("Shaders/Font.cgfx");
    const PEffect* iconText = effectOf("Shaders/IconFont.cgfx");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(iconText, nullptr);
    ASSERT_NE(slot(kMain).GetMaterial(), nullptr);
    ASSERT_NE(slot(kIcons).GetMaterial(), nullptr);
    EXPECT_EQ(slot(kMain).GetMaterial()->m_effectVariant->m_effect, text);
    EXPECT_EQ(slot(kBroken).GetMaterial()->m_effectVariant->m_effect, text);
    EXPECT_EQ(slot(kIcons).GetMaterial()->m_effectVariant->m_effect, iconText);
    EXPECT_NE(slot(kMain).GetMaterial(), slot(kBroken).GetMaterial());
}

TEST_F(FontManagerTest, AQuitRequestStopsTheLoadingAtTheNextFont)
{
    context.m_isQuitRequested = [] { return true; };
    fonts = std::make_unique<shell::FontManager>(context);
    vtest::LogCapture log;
    ASSERT_EQ(fonts->LoadFonts(), Result::Ok);
    EXPECT_EQ(linesContaining(log, "Initializing Font "), 1u);
    EXPECT_EQ(linesContaining(log, "Loading "), 0u);
    EXPECT_EQ(slot(kMain).GetFont(), nullptr);
}

// In another language a font takes its "_INT" descriptor when there is one, and a name inside
// "_INT" is not skipped.
TEST_F(FontManagerTest, OtherLanguagesTakeTheInternationalDescriptorWhereThereIsOne)
{
    const struct
    {
        Font font;
        bool notEnglish;
        const char* page;
        bool read;
    } cases[] = {{kMain, true, "Fonts/Main_INT_0.png", true},  {kIcons, true, "Fonts/Icons_0.png", true},
                 {kMain, false, "Fonts/Main_0.png", true},     {kInt, true, "", false},
                 {kInt, false, "", false}};
    for (const auto& c : cases) {
        shell::FontSlot fresh;
        vtest::LogCapture log;
        fresh.LoadFont(kFirstIndex + c.font, c.notEnglish, tables, &archive);
        EXPECT_EQ(fresh.GetPageName(), c.page) << kFontNames[c.font] << c.notEnglish;
        EXPECT_EQ(fresh.GetFont() != nullptr, c.read) << kFontNames[c.font] << c.notEnglish;
        EXPECT_EQ(linesContaining(log, "Skipping load for _INT"), c.font == kInt && !c.notEnglish ? 1u : 0u);
    }
    shell::FontSlot international;
    international.LoadFont(kFirstIndex + kMain, true, tables, &archive);
    ASSERT_NE(international.GetFont(), nullptr);
    EXPECT_EQ(international.GetFont()->findGlyph('%', '%'), nullptr); // Main_INT has no '%'
}

TEST_F(FontManagerTest, MeasuresComeFromTheCurrentFontAndSeparationAndNothingWithoutAReadyFont)
{
    ASSERT_EQ(fonts->LoadFonts(), Result::Ok);
    EXPECT_EQ(fonts->GetHAlign(), 0);
    EXPECT_EQ(fonts->GetVAlign(), 3);
    EXPECT_EQ(fonts->GetSeparation(), -1);
    EXPECT_EQ(fonts->GetCurrentSlot(), -1);
    EXPECT_EQ(fonts->StringWidth(u"ab#cde"), 0);
    fonts->SetFont(kFirstIndex + kMain);
    EXPECT_EQ(fonts->GetCurrentSlot(), int32_t(kMain));
    EXPECT_EQ(fonts->StringWidth(u"ab#cde"), 18);
    EXPECT_EQ(fonts->StringHeight(u"ab#cde"), 20);
    EXPECT_EQ(fonts->WrapText(u"ab cd", 15), u"ab \ncd"); // "ab " is 19 wide
    fonts->SetSeparation(4);
    EXPECT_EQ(fonts->StringHeight(u"ab#cde"), 14);
    for (int32_t font : {kFirstIndex + kInt, kFirstIndex + kMissing, kFirstIndex + kBare, kFirstIndex + kEmpty, 2, 16, -1, 1000}) {
        fonts->SetFont(font);
        EXPECT_EQ(fonts->StringWidth(u"ab"), 0) << font;
        EXPECT_EQ(fonts->StringHeight(u"ab"), 0) << font;
        EXPECT_EQ(fonts->WrapText(u"ab cd", 0), u"ab cd") << font;
        EXPECT_EQ(frame([&] { fonts->DrawText(0, 0, u"ab"); }), 0u) << font;
    }
    EXPECT_EQ(slot(kBare).GetCachedTextCount(), 0u);
}

// Measures of the current font: the wrapped text's with the separation given, which goes back to
// the font's own; nothing without a manager or for an empty text.
TEST_F(FontManagerTest, TextMeasuresWrapWithTheirOwnSeparationAndGiveItBack)
{
    ASSERT_EQ(fonts->LoadFonts(), Result::Ok);
    shell::installDrawingManagers({.m_fonts = fonts.get()});
    fonts->SetFont(kFirstIndex + kMain);
    EXPECT_EQ(gml::string_width(u"ab#cde"), 18.0);
    EXPECT_EQ(gml::string_height(u"ab#cde"), 20.0);
    EXPECT_EQ(gml::string_width(u""), 0.0);
    EXPECT_EQ(gml::string_height(u""), 0.0);
    // "ab " is 19 wide: "cd" goes to a line of its own 4 pixels below.
    EXPECT_EQ(gml::string_width_ext(u"ab cd", 4.7, 15).to_real(), 19.0);
    EXPECT_EQ(gml::string_height_ext(u"ab cd", 4.7, 15).to_real(), 14.0);
    EXPECT_EQ(fonts->GetSeparation(), -1);
    EXPECT_EQ(gml::string_height_ext(u"ab cd", 4, 100).to_real(), 10.0);
    EXPECT_EQ(gml::string_width_ext(u"", 4, 100).to_real(), 0.0);
    shell::installDrawingManagers({});
    EXPECT_EQ(gml::string_width(u"ab"), 0.0);
    EXPECT_EQ(gml::string_height_ext(u"ab", 4, 100).to_real(), 0.0);
}

// A text drawn in frame N and not in N + 1 is gone at the end of N + 1; one drawn every frame is
// built once; texts with nothing to draw are entered without a mesh and draw nothing.
TEST_F(FontManagerTest, TextMeshesLiveWhileTheirTextIsDrawnInConsecutiveFrames)
{
    ASSERT_EQ(fonts->LoadFonts(), Result::Ok);
    fonts->SetFont(kFirstIndex + kMain);
    const std::u16string key = shell::FontSlot::CacheKey(u"ab", 0, 3, -1);
    EXPECT_EQ(key, u"abLT-1");
    EXPECT_EQ(shell::FontSlot::CacheKey(u"x", 4, 5, 12), u"xMB12");
    EXPECT_EQ(shell::FontSlot::CacheKey(u"x", 9, -2, 0), u"xLT0");

    EXPECT_EQ(frame([&] { fonts->DrawText(0, 0, u"ab"); }), 1u);
    const shell::TextCacheEntry* entry = slot(kMain).FindCachedText(key);
    ASSERT_NE(entry, nullptr);
    const PGeometry::PMeshSegment* mesh = entry->m_mesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->m_vertexData.m_els[0].m_elementCount, 8u);
    EXPECT_EQ(mesh->m_indexData.m_elementCount, 12u);
    for (int frames = 0; frames < 3; ++frames) {
        EXPECT_EQ(frame([&] { fonts->DrawText(0, 0, u"ab"); }), 1u);
        ASSERT_NE(slot(kMain).FindCachedText(key), nullptr);
        EXPECT_EQ(slot(kMain).FindCachedText(key)->m_mesh, mesh); // not built again
    }
    EXPECT_EQ(frame([] {}), 0u);
    EXPECT_EQ(slot(kMain).FindCachedText(key), nullptr);

    for (const std::u16string& nothing : {std::u16string(u""), std::u16string(u"###")}) {
        EXPECT_EQ(frame([&] { fonts->DrawText(0, 0, nothing); }), 0u);
        ASSERT_NE(slot(kMain).FindCachedText(shell::FontSlot::CacheKey(nothing, 0, 3, -1)), nullptr);
        EXPECT_EQ(slot(kMain).FindCachedText(shell::FontSlot::CacheKey(nothing, 0, 3, -1))->m_mesh, nullptr);
    }
}

// The text built-ins set the manager's state and draw through it; an empty text touches nothing,
// not even the cache (the manager itself would enter it there).
TEST_F(FontManagerTest, TextBuiltInsDrawInTheChosenFontAndAlignmentsAndAnEmptyTextLeavesAllAlone)
{
    ASSERT_EQ(fonts->LoadFonts(), Result::Ok);
    shell::installDrawingManagers({.m_fonts = fonts.get()});
    gml::IndexRecord main{kFirstIndex + kMain};
    draw_set_font(&main);
    draw_set_halign(1);
    draw_set_valign(5);
    EXPECT_EQ(fonts->GetCurrentSlot(), int32_t(kMain));
    EXPECT_EQ(frame([&] { draw_text(3, 4, u""); }), 0u);
    EXPECT_EQ(slot(kMain).GetCachedTextCount(), 0u);
    EXPECT_EQ(std::vector<int32_t>({fonts->GetCurrentSlot(), fonts->GetHAlign(), fonts->GetVAlign(),
                                    fonts->GetSeparation()}),
              std::vector<int32_t>({kMain, 1, 5, -1}));
    EXPECT_EQ(frame([&] { draw_text(3, 4, u"ab"); }), 1u);
    EXPECT_NE(slot(kMain).FindCachedText(shell::FontSlot::CacheKey(u"ab", 1, 5, -1)), nullptr);
    draw_set_font(nullptr);
    EXPECT_EQ(fonts->GetCurrentSlot(), -1);
    EXPECT_EQ(frame([&] { draw_text(3, 4, u"ab"); }), 0u);
}

// "ab " is 19 pixels wide (the blank takes the 8 of '%'), "cd " 20 and "ef" 12: at 40 the third
// word starts a line. The separation holds for the one text and is -1 afterwards.
TEST_F(FontManagerTest, WrappedTextIsDrawnWithItsSeparationWhichThenGoesBackToTheFontsOwn)
{
    ASSERT_EQ(fonts->LoadFonts(), Result::Ok);
    shell::installDrawingManagers({.m_fonts = fonts.get()});
    fonts->SetFont(kFirstIndex + kMain);
    fonts->SetSeparation(7);
    EXPECT_EQ(frame([&] { draw_text_ext(0, 0, u"ab cd ef", 4.9, 40); }), 1u);
    EXPECT_EQ(fonts->GetSeparation(), -1);
    EXPECT_NE(slot(kMain).FindCachedText(shell::FontSlot::CacheKey(u"ab cd \nef", 0, 3, 4)), nullptr);
    EXPECT_EQ(slot(kMain).GetCachedTextCount(), 1u);
    fonts->SetSeparation(7);
    EXPECT_EQ(frame([&] { draw_text_ext(0, 0, u"", 2, 40); }), 0u);
    EXPECT_EQ(fonts->GetSeparation(), -1);
    EXPECT_EQ(slot(kMain).GetCachedTextCount(), 0u);
}

TEST_F(FontManagerTest, ACoordinateEndingInExactlyAHalfMovesUpByAHalf)
{
    ASSERT_EQ(fonts->LoadFonts(), Result::Ok);
    fonts->SetFont(kFirstIndex + kMain);
    const struct
    {
        double x, drawnX;
    } cases[] = {{10.5, 11.0}, {10.25, 10.25}, {-10.5, -10.5}, {0.5, 1.0}, {3.0, 3.0}};
    for (const auto& c : cases) {
        frame([&] { fonts->DrawText(c.x, c.x, u"a"); });
        const Vectormath::Scalar::Aos::Matrix4 world = slot(kMain).GetWorldMatrix().m_matrix.toMatrix4();
        EXPECT_EQ(world.getCol(3).getX(), float(c.drawnX)) << c.x;
        EXPECT_EQ(world.getCol(3).getY(), -float(c.drawnX)) << c.x;
        EXPECT_EQ(world.getCol(3).getZ(), shell::SpriteManager::kDefaultDepth);
    }
}

// "a" at the frame's corner in red: its 4 x 6 texels land one column right and two rows down,
// the page's top row at the top, tinted by the colour where the page is opaque; around them and
// through its transparent column and row the clear colour stays.
TEST_F(FontManagerTest, TheGlyphLandsWhereItsVerticesSayInTheCurrentColour)
{
    ASSERT_EQ(fonts->LoadFonts(), Result::Ok);
    fonts->SetFont(kFirstIndex + kMain);
    shapes->SetColor(1.0f, 0.0f, 0.0f);
    frame([&] { fonts->DrawText(0, 0, u"a"); });
    const std::vector<uint8_t> shot = readBack();
    const std::vector<uint8_t> kRed{255, 0, 0};
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool glyph = x >= 1 && x <= 4 && y >= 2 && y <= 7 && x != 3 && y != 7;
            if (glyph)
                EXPECT_EQ(pixelAt(shot, width, height, x, y), kRed) << x << "," << y;
            else
                vtest::expectClearColour(pixelAt(shot, width, height, x, y).data());
        }
    }
    // The drawing alpha fades the text: at 0 nothing shows.
    shapes->SetAlpha(0.0f);
    frame([&] { fonts->DrawText(0, 0, u"a"); });
    vtest::expectClearColour(pixelAt(readBack(), width, height, 2, 4).data());
}

// 16-bit indices reach 16384 quads: a longer text draws its first 16384 glyphs, with one line.
TEST_F(FontManagerTest, ATextOfMoreGlyphsThanSixteenBitIndicesReachIsCutWithOneLine)
{
    ASSERT_EQ(fonts->LoadFonts(), Result::Ok);
    fonts->SetFont(kFirstIndex + kMain);
    vtest::LogCapture log;
    const std::u16string longest(16385, u'a');
    const std::u16string longer = longest + u"b";
    EXPECT_EQ(frame([&] {
                  fonts->DrawText(0, 0, longest);
                  fonts->DrawText(0, 0, longer);
              }),
              2u);
    for (const std::u16string* text : {&longest, &longer}) {
        const shell::TextCacheEntry* entry =
            slot(kMain).FindCachedText(shell::FontSlot::CacheKey(*text, 0, 3, -1));
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->m_mesh, nullptr);
        EXPECT_EQ(entry->m_mesh->m_vertexData.m_els[0].m_elementCount, 65536u);
        EXPECT_EQ(entry->m_mesh->m_indexData.m_maximumIndex, 65535u);
    }
    EXPECT_EQ(linesContaining(log, "is cut to its first 16384"), 1u);
}
