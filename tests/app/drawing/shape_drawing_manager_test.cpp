/*
 * Checks what the shape drawing manager, and the drawing built-ins over it, send to the renderer,
 * by reading the recorded commands instead of a picture. The fixture joins the manager to a sprite
 * batch on the same renderer, and its helpers walk the records for the vertices uploaded and the
 * blocks they went to. The tests draw through the manager or through built-ins, which reach it
 * once it is installed, and compare the records with the manager's pools and the sprite queue.
 * Sprites and shapes share one stream of commands, so the order of uploads matters, and ResetFrame
 * moves the pools to their other half.
 */
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing/drawing_builtins.h"
#include "app/drawing/shape_drawing_manager.h"
#include "app/drawing/sprite_manager.h"
#include "app/render_pass_types.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/render_command.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "tests/app/support/sprite_world.h"
#include "tests/engine/rendering/render_test_support.h"
#include "tests/support/log_capture.h"

namespace {

using Vudad::PRendering::PSceneRenderPassType;
using vtest::SpriteWorld;

// The manager over a recording renderer and the sprite world's batch.
class ShapeDrawingTest : public vtest::RendererTest
{
protected:
    // The sprite batch comes before the shape manager, which is handed a pointer to it, and both
    // are published for the built-ins, which take no manager as an argument. A test can therefore
    // mix direct calls and built-ins and reach the same two objects.
    void SetUp() override
    {
        RendererTest::SetUp();
        shell::registerGameRenderPassTypes();
        sprites = world.makeSprites(&renderer);
        gml::shellServices().sprites = sprites.get();
        shapes = std::make_unique<shell::ShapeDrawingManager>(
            shell::ShapeDrawingContext{&renderer, sprites.get(), &world.m_vram, &world.m_clusters, nullptr});
        sprites->SwapFrame();
        shell::installDrawingManagers({.m_shapes = shapes.get()});
    }
    // Each manager is withdrawn from the built-ins before it is destroyed, and the shapes go
    // before the sprites they point to. The base class is torn down last because both managers
    // hold its renderer.
    void TearDown() override
    {
        shell::installDrawingManagers({});
        shapes.reset();
        gml::shellServices().sprites = nullptr;
        sprites.reset();
        RendererTest::TearDown();
    }
    // Counts over the batch still being recorded, so tests take the figure before and after a call
    // and compare the two. A null first record counts as nothing recorded.
    size_t recorded(uint32_t opcode) const
    {
        size_t count = 0;
        for (const auto* record = renderer.getBatchFirst(); record && record != renderer.getBatchEnd(); ++record)
            count += record->m_opcode == opcode;
        return count;
    }
    // The vertices of each shape uploaded so far, in order.
    std::vector<std::vector<shell::ShapeVertex>> shapeUploads() const
    {
        // Word 4 of an upload is its size in bytes and word 3 its source. A shape vertex is 28
        // bytes, so a strip of four gives 112 and a triangle 84, and other sizes are passed over.
        // The size is the only thing that tells shapes from sprites, so the tests that use this
        // helper queue no sprites.
        std::vector<std::vector<shell::ShapeVertex>> found;
        for (const auto* record = renderer.getBatchFirst(); record && record != renderer.getBatchEnd(); ++record) {
            if (record->m_opcode != Vudad::PRendering::OpcodeUpdateVertexBuffer || record->word(4).u % 28 != 0)
                continue;
            const auto* vertices = static_cast<const shell::ShapeVertex*>(record->word(3).p);
            found.emplace_back(vertices, vertices + record->word(4).u / sizeof(shell::ShapeVertex));
        }
        return found;
    }
    // The vertex blocks the uploads went to.
    std::vector<const void*> uploadedBlocks() const
    {
        // Unlike shapeUploads, this takes in sprite uploads too. Word 2 is the address of the
        // vertex block written to, which tests compare with the first block of a segment to learn
        // which segment was drawn.
        std::vector<const void*> found;
        for (const auto* record = renderer.getBatchFirst(); record && record != renderer.getBatchEnd(); ++record)
            if (record->m_opcode == Vudad::PRendering::OpcodeUpdateVertexBuffer)
                found.push_back(record->word(2).p);
        return found;
    }
    const char* currentPass() const
    {
        return renderer.m_currentSceneRenderPassType ? renderer.m_currentSceneRenderPassType->m_name : "";
    }

    // Declared ahead of the managers, which keep pointers into it, so that it is also destroyed
    // after them.
    SpriteWorld world;
    std::unique_ptr<shell::SpriteManager> sprites;
    std::unique_ptr<shell::ShapeDrawingManager> shapes;
};

TEST_F(ShapeDrawingTest, TheColourStartsOpaqueWhiteAndStaysUntilChangedAcrossFrames)
{
    EXPECT_EQ(shapes->GetColor().m_red, 1.0f);
    EXPECT_EQ(shapes->GetColor().m_green, 1.0f);
    EXPECT_EQ(shapes->GetColor().m_blue, 1.0f);
    EXPECT_EQ(shapes->GetColor().m_alpha, 1.0f);
    shapes->SetColor(1.0f, 0.5f, 0.0f);
    shapes->SetAlpha(0.25f);
    // The pools have two halves, so two resets come back to the first one: the colour is held
    // through a whole cycle.
    shapes->ResetFrame();
    shapes->ResetFrame();
    EXPECT_EQ(shapes->GetColor().m_red, 1.0f);
    EXPECT_EQ(shapes->GetColor().m_green, 0.5f);
    EXPECT_EQ(shapes->GetColor().m_blue, 0.0f);
    EXPECT_EQ(shapes->GetColor().m_alpha, 0.25f);
    shapes->SetColor(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(shapes->GetColor().m_alpha, 0.25f); // the colour leaves the alpha alone
}

// Waiting sprites go out before the pass type changes; with none waiting nothing is recorded.
TEST_F(ShapeDrawingTest, ABlendSelectionFlushesTheWaitingSpritesThenSetsItsPassType)
{
    const struct
    {
        void (shell::ShapeDrawingManager::*m_select)();
        const char* m_pass;
    } kSelections[] = {{&shell::ShapeDrawingManager::SelectBlendAdditive, "ZT_BlendAdditive"},
                       {&shell::ShapeDrawingManager::SelectBlendSubtractive, "ZT_BlendSubtractive"},
                       {&shell::ShapeDrawingManager::SelectBlendNormal, "ZT_BlendNormal"}};
    // Every selection is made twice. The first finds no sprite waiting and must set the pass
    // without an upload; the second finds the pass already set and must still flush.
    for (const auto& selection : kSelections) {
        SCOPED_TRACE(selection.m_pass);
        const size_t before = recorded(Vudad::PRendering::OpcodeUpdateVertexBuffer);
        (shapes.get()->*selection.m_select)();
        EXPECT_EQ(recorded(Vudad::PRendering::OpcodeUpdateVertexBuffer), before);
        EXPECT_STREQ(currentPass(), selection.m_pass);
        EXPECT_EQ(renderer.m_currentSceneRenderPassType, PSceneRenderPassType::find(selection.m_pass));

        // Two quads are queued but one more upload is expected below, since the batch goes out as
        // a whole.
        draw_sprite(gml::GetSpriteHandle(SpriteWorld::kSpr), 0, 0, 0);
        draw_sprite(gml::GetSpriteHandle(SpriteWorld::kSpr), 0, 4, 0);
        ASSERT_EQ(sprites->GetQuadCount(), 2u);
        (shapes.get()->*selection.m_select)();
        EXPECT_EQ(sprites->GetQuadCount(), 0u);
        EXPECT_EQ(recorded(Vudad::PRendering::OpcodeUpdateVertexBuffer), before + 1);
    }
}

// The comparison is exact, which suits the whole numbers used here. Negating a GML y of 0 may give
// -0, which still compares equal to 0.
testing::AssertionResult at(const shell::ShapeVertex& vertex, float x, float y, float z)
{
    if (vertex.m_position[0] == x && vertex.m_position[1] == y && vertex.m_position[2] == z)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "at (" << vertex.m_position[0] << ", " << vertex.m_position[1] << ", "
                                       << vertex.m_position[2] << ")";
}

// Engine coordinates are GML's with y negated; every vertex lies at the depth-stack top.
TEST_F(ShapeDrawingTest, ShapesGoOutAsTheirStripsInEngineCoordinates)
{
    // The ends differ in colour and alpha to show which vertex belongs to which end: vertices 0
    // and 2 lie at the first end, 1 and 3 at the second.
    const shell::ShapeColor red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f};
    shapes->DrawLine(10, 10, 20, 10, 1, red, blue);
    shapes->SetColor(0, 1, 0);
    shapes->SetAlpha(0.75f);
    shapes->FillRectangle(5, 5, 3, 2);
    shapes->FillTriangle(0, 0, 8, 0, 0, 8);
    const auto uploads = shapeUploads();
    ASSERT_EQ(uploads.size(), 3u);
    const float z = shell::SpriteManager::kDefaultDepth;
    // The width lies on the line's left, walking from its first end: GML rows 9 to 10.
    ASSERT_EQ(uploads[0].size(), 4u);
    EXPECT_TRUE(at(uploads[0][0], 10.0f, -10.0f, z));
    EXPECT_TRUE(at(uploads[0][1], 20.0f, -10.0f, z));
    EXPECT_TRUE(at(uploads[0][2], 10.0f, -9.0f, z));
    EXPECT_TRUE(at(uploads[0][3], 20.0f, -9.0f, z));
    EXPECT_EQ(uploads[0][0].m_color.m_red, 1.0f);
    EXPECT_EQ(uploads[0][3].m_color.m_alpha, 0.5f);
    ASSERT_EQ(uploads[1].size(), 4u);
    // Left 5 and width 3 put the right edge at 8; top 5 and height 2 put the bottom edge at 7,
    // which is -7 once negated.
    EXPECT_TRUE(at(uploads[1][0], 5.0f, -5.0f, z));
    EXPECT_TRUE(at(uploads[1][1], 8.0f, -5.0f, z));
    EXPECT_TRUE(at(uploads[1][2], 5.0f, -7.0f, z));
    EXPECT_TRUE(at(uploads[1][3], 8.0f, -7.0f, z));
    ASSERT_EQ(uploads[2].size(), 3u);
    EXPECT_TRUE(at(uploads[2][0], 0.0f, 0.0f, z));
    EXPECT_TRUE(at(uploads[2][1], 8.0f, 0.0f, z));
    EXPECT_TRUE(at(uploads[2][2], 0.0f, -8.0f, z));
    for (size_t shape = 1; shape < 3; ++shape)
        for (const shell::ShapeVertex& vertex : uploads[shape]) {
            EXPECT_EQ(vertex.m_color.m_green, 1.0f);
            EXPECT_EQ(vertex.m_color.m_red, 0.0f);
            EXPECT_EQ(vertex.m_color.m_alpha, 0.75f);
        }
    // Each took 112 bytes of the frame's memory, the triangle included.
    EXPECT_EQ(world.m_vram.getRegion(world.m_vram.getCurrentRegion()).m_used, 3u * 112);
}

TEST_F(ShapeDrawingTest, ALineWhoseEndsCoincideDrawsNothing)
{
    // Zero and negative widths are tried as well, so the result rests on the ends alone and not on
    // the width.
    for (float width : {1.0f, 0.0f, -3.0f})
        shapes->DrawLine(4, 4, 4, 4, width, {}, {});
    EXPECT_TRUE(shapeUploads().empty());
    // The draw index has not moved either: such a line uses up no segment of the frame's half.
    EXPECT_EQ(shapes->GetDrawIndex(shell::ShapeDrawingManager::kLinePool), 0u);
}

// Sprites queued before a shape lie below it: they go out first.
TEST_F(ShapeDrawingTest, AShapeFlushesTheWaitingSpritesFirst)
{
    draw_sprite(gml::GetSpriteHandle(SpriteWorld::kSpr), 0, 0, 0);
    shapes->FillRectangle(0, 0, 1, 1);
    const auto uploads = uploadedBlocks();
    // One upload for the sprite and one for the rectangle. The first going to the sprite manager's
    // own block is what proves the order.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0], &sprites->GetSegment(shell::SpriteManager::kQuadCapacity)->m_vertexData.m_els[0]);
    EXPECT_EQ(sprites->GetQuadCount(), 0u);
}

// Past a half's 128 lines or 32 triangles the half grows by new segments: every shape is drawn,
// each from a segment of its own, and the ones used before stay where they are.
TEST_F(ShapeDrawingTest, AFullHalfGrowsOnceLoggedAndLosesNoShape)
{
    // Both counts are more than twice what a half starts with, 300 against 128 and 70 against 32,
    // so the extra room itself has to hold more than another half's worth.
    const struct
    {
        shell::ShapeDrawingManager::Pool m_pool;
        uint32_t m_count;
        const char* m_line;
    } kCases[] = {
        {shell::ShapeDrawingManager::kLinePool, 300, "more than 128 lines and rectangles in a frame"},
        {shell::ShapeDrawingManager::kTrianglePool, 70, "more than 32 triangles in a frame"}};
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.m_line);
        vtest::LogCapture log;
        // The half and its first segment are noted before drawing, to be compared once the pool
        // has grown.
        const uint32_t half = shapes->GetCurrentHalf(test.m_pool);
        const Vudad::PGeometry::PMeshSegment* first = shapes->GetSegment(test.m_pool, half, 0);
        for (uint32_t i = 0; i < test.m_count; ++i) {
            // The triangle's height is i + 1 so that the first one is not flat.
            if (test.m_pool == shell::ShapeDrawingManager::kLinePool)
                shapes->DrawLine(0, float(i), 10, float(i), 1, {}, {});
            else
                shapes->FillTriangle(0, 0, 1, 0, 0, float(i + 1));
        }
        // The renderer submits full batches on its own: the last upload shows the last segment.
        EXPECT_EQ(shapes->GetDrawIndex(test.m_pool), test.m_count);
        // A set drops repeated addresses, so its size equals the count only if no segment was used
        // for two shapes.
        std::set<const void*> segments;
        for (uint32_t i = 0; i < test.m_count; ++i) {
            const Vudad::PGeometry::PMeshSegment* segment = shapes->GetSegment(test.m_pool, half, i);
            ASSERT_NE(segment, nullptr) << i;
            ASSERT_EQ(segment->m_vertexData.getCount(), 1u) << i;
            segments.insert(segment);
        }
        EXPECT_EQ(segments.size(), test.m_count);
        EXPECT_EQ(uploadedBlocks().back(), &shapes->GetSegment(test.m_pool, half, test.m_count - 1)->m_vertexData.m_els[0]);
        // Growth must not move existing segments, because commands already recorded refer to their
        // blocks by address.
        EXPECT_EQ(shapes->GetSegment(test.m_pool, half, 0), first);
        EXPECT_EQ(shapes->GetSegment(test.m_pool, 1 - half, test.m_count - 1), nullptr); // the other half kept its size
        // The message is counted over the whole run: one line for the frame, not one for each
        // shape past the limit.
        size_t lines = 0;
        for (const auto& line : log.lines)
            lines += line.second.find(test.m_line) != std::string::npos;
        EXPECT_EQ(lines, 1u);
    }
}

// The render thread may still read a segment of the frame before: the next frame draws from the
// other half, and the one after from the first again.
TEST_F(ShapeDrawingTest, ConsecutiveFramesDrawFromAlternateHalves)
{
    // One set of block addresses for each frame. Three frames are enough to see the halves change
    // over and come back.
    std::vector<std::set<const void*>> frames;
    for (int frame = 0; frame < 3; ++frame) {
        shapes->ResetFrame();
        const size_t before = uploadedBlocks().size();
        for (int i = 0; i < 3; ++i) {
            shapes->FillRectangle(0, 0, 2, 2);
            shapes->FillTriangle(0, 0, 1, 0, 0, 1);
        }
        const std::vector<const void*> blocks = uploadedBlocks();
        // Keeps only the uploads made since the count was taken. Six different blocks are
        // expected, three from each pool, and a segment used twice in the frame would make the set
        // smaller.
        frames.emplace_back(blocks.begin() + std::ptrdiff_t(before), blocks.end());
        ASSERT_EQ(frames.back().size(), 6u);
    }
    for (const void* block : frames[1])
        EXPECT_EQ(frames[0].count(block), 0u);
    // Equal sets mean that the third frame reuses the first one's segments instead of adding new
    // ones.
    EXPECT_EQ(frames[0], frames[2]);
}

// A filled rectangle's left, top, width and height in GML pixels, from its strip.
std::vector<float> rectangleOf(const std::vector<shell::ShapeVertex>& strip)
{
    // A strip of any other length gives an empty list, which matches no expected rectangle and so
    // fails the comparison.
    if (strip.size() != 4)
        return {};
    // Undoes the negated y. A strip starting at (5, -5), (8, -5), (5, -7) gives left 5, top 5,
    // width 8 - 5 = 3 and height -5 + 7 = 2.
    return {strip[0].m_position[0], -strip[0].m_position[1], strip[1].m_position[0] - strip[0].m_position[0],
            strip[0].m_position[1] - strip[2].m_position[1]};
}

// Both corners belong to the rectangle, given in either order; an outline is four strips one
// pixel wide inside it: top, left, right, bottom.
TEST_F(ShapeDrawingTest, RectanglesIncludeBothCornersAndOutlinesAreFourStripsInside)
{
    using Rects = std::vector<std::vector<float>>;
    // Including both corners adds one to each difference: 10 to 20 is 11 pixels wide. In the last
    // case the corners sort to (2, 3) and (6, 4), a 5 x 2 rectangle whose right strip starts at x
    // 6 and bottom strip at y 4. The strips overlap at the corners, and a single pixel is outlined
    // by four equal strips.
    const struct
    {
        double x1, y1, x2, y2;
        bool outline;
        Rects drawn;
    } cases[] = {
        {20, 5, 10, 15, false, {{10, 5, 11, 11}}},
        {10, 5, 20, 15, false, {{10, 5, 11, 11}}},
        {10, 10, 10, 10, false, {{10, 10, 1, 1}}},
        {10, 10, 10, 10, true, {{10, 10, 1, 1}, {10, 10, 1, 1}, {10, 10, 1, 1}, {10, 10, 1, 1}}},
        {6, 4, 2, 3, true, {{2, 3, 5, 1}, {2, 3, 1, 2}, {6, 3, 1, 2}, {2, 4, 5, 1}}},
    };
    // Both built-ins must pass the same cases: the round rectangle is drawn with square corners.
    for (auto draw : {&draw_rectangle, &draw_roundrect}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ", " << c.outline);
            // Earlier cases leave their uploads in the record, so only those past this count
            // belong to the present one.
            const size_t before = shapeUploads().size();
            draw(c.x1, c.y1, c.x2, c.y2, c.outline);
            const auto uploads = shapeUploads();
            Rects drawn;
            for (size_t i = before; i < uploads.size(); ++i)
                drawn.push_back(rectangleOf(uploads[i]));
            EXPECT_EQ(drawn, c.drawn);
        }
    }
}

TEST_F(ShapeDrawingTest, LinesAndTrianglesTakeTheCurrentColourAndAlphaUnlessGivenTheirOwn)
{
    draw_set_color(gml::GMLColor{0, 1, 0});
    draw_set_alpha(0.5);
    draw_line(0, 0, 8, 0);
    // Colours given in the call replace the current green, but the alpha still comes from
    // draw_set_alpha, hence 0.5 in the red and blue expected below.
    draw_line_width_color(0, 0, 0, 8, 3, gml::GMLColor{1, 0, 0}, gml::GMLColor{0, 0, 1});
    draw_triangle(0, 0, 8, 0, 0, 8, true); // drawn filled all the same
    const auto uploads = shapeUploads();
    ASSERT_EQ(uploads.size(), 3u);
    const auto colours = [](const std::vector<shell::ShapeVertex>& shape) {
        std::vector<std::vector<float>> found;
        for (const shell::ShapeVertex& vertex : shape)
            found.push_back({vertex.m_color.m_red, vertex.m_color.m_green, vertex.m_color.m_blue, vertex.m_color.m_alpha});
        return found;
    };
    const std::vector<float> green{0, 1, 0, 0.5f}, red{1, 0, 0, 0.5f}, blue{0, 0, 1, 0.5f};
    EXPECT_EQ(colours(uploads[0]), (std::vector<std::vector<float>>{green, green, green, green}));
    EXPECT_EQ(colours(uploads[1]), (std::vector<std::vector<float>>{red, blue, red, blue}));
    EXPECT_EQ(colours(uploads[2]), (std::vector<std::vector<float>>{green, green, green}));
    // Width 1 lies on one side of the first line, 3 on one side of the second.
    EXPECT_EQ(uploads[0][2].m_position[1] - uploads[0][0].m_position[1], 1.0f);
    // The second line runs down the screen, so its width is measured along x. The absolute value
    // leaves open which side it lies on.
    EXPECT_EQ(std::abs(uploads[1][2].m_position[0] - uploads[1][0].m_position[0]), 3.0f);
}

// Modes 0, 3 and 4 choose a blend; any other mode leaves it and the waiting sprites alone.
TEST_F(ShapeDrawingTest, OnlyBlendModesZeroThreeAndFourChangeTheBlend)
{
    // Modes that change nothing follow one that set a blend, so a wrong change would show: 1 and 2
    // must keep the additive pass, -1 the subtractive one.
    const struct
    {
        int32_t mode;
        const char* pass; // "" unchanged
    } cases[] = {{3, "ZT_BlendAdditive"}, {1, ""},  {2, ""}, {4, "ZT_BlendSubtractive"}, {-1, ""},
                 {0, "ZT_BlendNormal"},   {3, "ZT_BlendAdditive"}, {5, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string before = currentPass();
        draw_sprite(gml::GetSpriteHandle(SpriteWorld::kSpr), 0, 0, 0);
        draw_set_blend_mode(c.mode);
        EXPECT_EQ(currentPass(), *c.pass ? c.pass : before);
        // A mode that sets a blend empties the queue; any other leaves the one sprite waiting.
        EXPECT_EQ(sprites->GetQuadCount(), *c.pass ? 0u : 1u);
        // Clears a sprite left by an ignored mode, so that the next case starts from an empty
        // queue.
        sprites->Flush();
    }
}

TEST_F(ShapeDrawingTest, StubsLogTheirNameAndDoNothingElse)
{
    const struct
    {
        void (*call)();
        const char* line;
    } cases[] = {
        {[] { draw_set_blend_mode_ext(1, 2); }, "GML_STUB_ASSERT: draw_set_blend_mode_ext\n"},
        {[] { screen_refresh(); }, "GML_STUB_ASSERT: screen_refresh\n"},
        {[] { draw_roundrect(0, 0, 1, 1, false); }, "GML_STUB_ASSERT: draw_roundrect\n"},
    };
    for (const auto& c : cases) {
        vtest::LogCapture log;
        const std::string pass = currentPass();
        c.call();
        // Exactly one line is allowed. Only the log and the pass type are compared here;
        // draw_roundrect also draws, as the rectangle test shows.
        ASSERT_EQ(log.lines.size(), 1u) << c.line;
        EXPECT_EQ(log.lines[0].first, Vudad::MessageTrace);
        EXPECT_EQ(log.lines[0].second, c.line);
        EXPECT_EQ(currentPass(), pass);
    }
}

// The circle is a single ready-made segment, so its layout is checked without drawing. Each vertex
// takes 16 bytes shared by two streams, with the mask starting halfway, at byte 8.
TEST_F(ShapeDrawingTest, TheCircleIsAFanOnTheUnitDiscWithItsCentreMaskedApart)
{
    const Vudad::PGeometry::PMeshSegment* circle = shapes->GetCircleSegment();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->m_primitiveType, 4); // a fan
    ASSERT_EQ(circle->m_vertexData.getCount(), 1u);
    const auto& block = circle->m_vertexData.m_els[0];
    EXPECT_EQ(block.m_elementCount, 26u);
    EXPECT_EQ(block.m_stride, 16u);
    ASSERT_EQ(block.m_streams.getCount(), 2u);
    EXPECT_STREQ(block.m_streams.m_els[0].m_renderDataType->getName(), "Vertex");
    EXPECT_STREQ(block.m_streams.m_els[1].m_renderDataType->getName(), "ZT_ColorMask");
    EXPECT_EQ(block.m_streams.m_els[1].m_offset, 8u);
}

} // namespace
