/*
 * Drives sprite animations, meshes, material sets and sprite collections through their Lua
 * methods, then checks both the globals the script leaves behind and the C++ objects it changed.
 * Each test builds its objects on the stack, hands them to Lua with setGlobal, runs one chunk of
 * script and reads the answers back with lua.number. The engine is started once, before the first
 * test, and the tests share it.
 */
#include "engine/extras/mesh.h"
#include "engine/extras/sprite.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/rendering/effect.h"
#include "extras_scripts.h"

#include <gtest/gtest.h>

using namespace Vudad;
using namespace Vudad::PSprite;

namespace {

// Scripts over the started engine, as the program runs them.
class SpriteScripts : public ExtrasTest::Scripts
{
protected:
    static void SetUpTestSuite()
    {
        constructStaticEngineObjects();
        ASSERT_EQ(initializeEngine(), Result::Ok);
    }
};

} // namespace

TEST_F(SpriteScripts, AnimationsMeshesAndMaterialSetsAnswerScripts)
{
    PSpriteAnimationInfo animation;
    PGeometry::PMesh mesh;
    // Only index 1 gets a name, so finding 'arm' has to answer 1 and cannot pass by accident with
    // 0.
    ASSERT_EQ(mesh.m_matrixNames.resize(2), Result::Ok);
    ASSERT_EQ(mesh.m_matrixNames.m_els[1].assign("arm"), Result::Ok);
    PRendering::PMaterial first(nullptr, nullptr), second(nullptr, nullptr);
    // Two slots make 0 and 1 the valid indices; the script's index 2 is the first one past the
    // end.
    ASSERT_EQ(mesh.m_defaultMaterials.m_materials.resize(2), Result::Ok);
    setGlobal("animation", &animation);
    setGlobal("mesh", &mesh);
    setGlobal("materials", &mesh.m_defaultMaterials);
    setGlobal("first", &first);
    setGlobal("second", &second);
    // The ID 7 is added twice, and the count of 2 shows that duplicates are kept. The nil checks
    // become 1 or 0 because the results are read back as numbers.
    ASSERT_EQ(lua.run("added = animation:addSubTextureID(7)\n"
                      "animation:addSubTextureID(7)\n"
                      "animation:setName('Sprites/spr')\n"
                      "count = animation:getSubTextureCount()\n"
                      "arm = mesh:findMatrix('arm')\n"
                      "hand = mesh:findMatrix('hand')\n"
                      "placed = materials:setMaterial(1, second)\n"
                      "outside = materials:setMaterial(2, first)\n"
                      "found = materials:getMaterial(1) ~= nil and 1 or 0\n"
                      "missing = materials:getMaterial(2) == nil and 1 or 0\n"),
              "");
    EXPECT_EQ(lua.number("added"), 0);
    EXPECT_EQ(lua.number("count"), 2);
    EXPECT_STREQ(animation.m_name.c_str(), "Sprites/spr");
    EXPECT_EQ(lua.number("arm"), 1);
    EXPECT_EQ(lua.number("hand"), -1);
    EXPECT_EQ(lua.number("placed"), 0);
    EXPECT_EQ(lua.number("outside"), Result::OutOfRange);
    // Comparing addresses shows that the set refers to the very material the script passed, not to
    // a copy.
    EXPECT_EQ(mesh.m_defaultMaterials.getMaterial(1), &second);
    EXPECT_EQ(lua.number("found"), 1);
    EXPECT_EQ(lua.number("missing"), 1);
}

TEST_F(SpriteScripts, ScriptsEditACollectionBetweenMapAndUnmap)
{
    PSpriteCollection collection;
    // The collection is put together by hand, so the limit and all three arrays have to agree on
    // the same size.
    collection.m_maxSpriteCount = 2;
    ASSERT_EQ(collection.m_indexMap.resize(2), Result::Ok);
    ASSERT_EQ(collection.m_reverseIndexMap.resize(2), Result::Ok);
    ASSERT_EQ(collection.m_spriteStorage.resize(2), Result::Ok);
    setGlobal("sprites", &collection);
    ASSERT_EQ(lua.run("sprites:removeAllSprites()\n"
                      "unmapped = sprites:addSprite()\n"
                      "sprites:map()\n"
                      "id = sprites:addSprite()\n"
                      "moved = sprites:setPosition(id, 10, 20)\n"
                      "turned = sprites:setRotation(id, 0)\n"
                      "stale = sprites:setDepth(5, 1)\n"
                      "live = sprites:isInCollection(id) and 1 or 0\n"
                      "count = sprites:getCurrentSpriteCount()\n"
                      "capacity = sprites:getMaxSpriteCount()\n"),
              "");
    EXPECT_EQ(lua.number("unmapped"), -1);
    EXPECT_EQ(lua.number("id"), 0);
    EXPECT_EQ(lua.number("moved"), 0);
    EXPECT_EQ(lua.number("turned"), 0);
    // Sprite 5 was never handed out and lies beyond the capacity of 2, so the setter refuses it.
    EXPECT_EQ(lua.number("stale"), Result::InvalidArgument);
    EXPECT_EQ(lua.number("count"), 1);
    EXPECT_EQ(lua.number("capacity"), 2);
    EXPECT_EQ(lua.number("live"), 1);
    EXPECT_EQ(collection.m_spriteStorage.m_els[0].m_posY, 20.0f);
    // The cosine of 0 is exactly 1, which allows a comparison without tolerance.
    EXPECT_EQ(collection.m_spriteStorage.m_els[0].m_cosPhi, 1.0f);
}
