/*
 * Draws through a shape manager and a sprite manager that share one recording renderer, then reads
 * back the colour, the pass type and the recorded commands. The shape manager gets the sprite
 * manager through its context, while draw_sprite reaches it through the installed global, so both
 * must be the same object for a blend selection to find the waiting quads. Commands pile up in the
 * renderer during a test, so counts are compared with one taken earlier.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing_builtins.h"
#include "app/render_pass_types.h"
#include "app/shape_drawing_manager.h"
#include "app/sprite_manager.h"
#include "engine/rendering/render_command.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "gml/resource_handles.h"
#include "tests/app/sprite_world.h"
#include "tests/engine/rendering/render_test_support.h"

namespace {

using Vudad::PRendering::PSceneRenderPassType;
using vtest::SpriteWorld;

// The manager over a recording renderer and the sprite world's batch.
class ShapeDrawingTest : public vtest::RendererTest
{
protected:
    // The pass types are registered before a test selects one, since the blend test looks them up
    // by name. The sprite manager comes before the shape manager, whose context holds a plain
    // pointer to it.
    void SetUp() override
    {
        RendererTest::SetUp();
        registerGameRenderPassTypes();
        sprites = world.makeSprites(&renderer);
        gml::installSpriteManager(sprites.get());
        shapes = std::make_unique<ShapeDrawingManager>(ShapeDrawingContext{&renderer, sprites.get()});
        sprites->SwapFrame();
    }
    // Undone in reverse: the shape manager points at the sprites, and the global pointer is
    // cleared before the sprites it names are freed.
    void TearDown() override
    {
        shapes.reset();
        gml::installSpriteManager(nullptr);
        sprites.reset();
        RendererTest::TearDown();
    }
    // A batch with no first record counts as 0. Otherwise each record adds 1 if its opcode matches
    // and 0 if not.
    size_t recorded(uint32_t opcode) const
    {
        size_t count = 0;
        for (const auto* record = renderer.getBatchFirst(); record && record != renderer.getBatchEnd(); ++record)
            count += record->m_opcode == opcode;
        return count;
    }
    const char* currentPass() const
    {
        return renderer.m_currentSceneRenderPassType ? renderer.m_currentSceneRenderPassType->m_name : "";
    }

    SpriteWorld world;
    std::unique_ptr<SpriteManager> sprites;
    std::unique_ptr<ShapeDrawingManager> shapes;
};

TEST_F(ShapeDrawingTest, TheColourStartsOpaqueWhiteAndStaysUntilChangedAcrossFrames)
{
    EXPECT_EQ(shapes->GetColor().m_red, 1.0f);
    EXPECT_EQ(shapes->GetColor().m_green, 1.0f);
    EXPECT_EQ(shapes->GetColor().m_blue, 1.0f);
    EXPECT_EQ(shapes->GetColor().m_alpha, 1.0f);
    shapes->SetColor(1.0f, 0.5f, 0.0f);
    shapes->SetAlpha(0.25f);
    // One reset could hide a value that is lost only at the second.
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
        void (ShapeDrawingManager::*m_select)();
        const char* m_pass;
    } kSelections[] = {{&ShapeDrawingManager::SelectBlendAdditive, "ZT_BlendAdditive"},
                       {&ShapeDrawingManager::SelectBlendSubtractive, "ZT_BlendSubtractive"},
                       {&ShapeDrawingManager::SelectBlendNormal, "ZT_BlendNormal"}};
    for (const auto& selection : kSelections) {
        SCOPED_TRACE(selection.m_pass);
        // Taken anew in each round, because the upload of the round before is still recorded: the
        // second round starts one higher than the first.
        const size_t before = recorded(Vudad::PRendering::OpcodeUpdateVertexBuffer);
        (shapes.get()->*selection.m_select)();
        EXPECT_EQ(recorded(Vudad::PRendering::OpcodeUpdateVertexBuffer), before);
        EXPECT_STREQ(currentPass(), selection.m_pass);
        // The same registered object must be current, not merely one with an equal name.
        EXPECT_EQ(renderer.m_currentSceneRenderPassType, PSceneRenderPassType::find(selection.m_pass));

        // Two quads but one upload expected below: the flush sends the waiting sprites together,
        // so the count rises by 1 and not by 2.
        draw_sprite(gml::GetSpriteHandle(SpriteWorld::kSpr), 0, 0, 0);
        draw_sprite(gml::GetSpriteHandle(SpriteWorld::kSpr), 0, 4, 0);
        ASSERT_EQ(sprites->GetQuadCount(), 2u);
        (shapes.get()->*selection.m_select)();
        EXPECT_EQ(sprites->GetQuadCount(), 0u);
        EXPECT_EQ(recorded(Vudad::PRendering::OpcodeUpdateVertexBuffer), before + 1);
    }
}

} // namespace
