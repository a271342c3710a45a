#include <cmath>

#include <gtest/gtest.h>

#include "gml/instance_record.h"
#include "gml/services.h"
#include "tests/app/collision/collision_fixture.h"

using vtest::CollisionWorld;

namespace {

std::array<int32_t, 4> worldBox(shell::CollisionBody& body)
{
    body.UpdateWorldBox();
    return {body.world.left, body.world.top, body.world.right, body.world.bottom};
}

} // namespace

TEST_F(CollisionWorld, TheWorldBoxIsTheSpriteBoxAboutTheOriginScaledAndPlaced)
{
    shell::CollisionBody& one = body(2, 1, 100, 50);
    EXPECT_EQ(worldBox(one), (std::array<int32_t, 4>{86, 46, 113, 55}));
    one.record->imageXscale = 2;
    one.RefreshShape();
    EXPECT_EQ(worldBox(one), (std::array<int32_t, 4>{72, 46, 126, 55}));
    // Turned a quarter counter-clockwise on screen: the box's left end points down.
    one.record->imageXscale = 1;
    one.record->imageAngle = 90;
    one.RefreshShape();
    EXPECT_EQ(worldBox(one), (std::array<int32_t, 4>{96, 37, 105, 64}));
}

TEST_F(CollisionWorld, TheRadiusReachesTheFartherSideOfTheBoxFromTheOrigin)
{
    shell::CollisionBody& one = body(2, 1, 0, 0);
    // Box 27 x 9 from the origin (16, 8): 16 and 8 are at least half of each side.
    EXPECT_DOUBLE_EQ(one.radius, std::sqrt(16.0 * 16 + 8 * 8));
    shell::CollisionBody& square = body(2, 4, 0, 0);
    EXPECT_DOUBLE_EQ(square.radius, std::sqrt(2.0 * 9 * 9)); // origin 0: the far side 9 away
    square.record->imageXscale = 3;
    square.RefreshShape();
    EXPECT_DOUBLE_EQ(square.radius, std::sqrt(27.0 * 27 + 9 * 9));
}

TEST_F(CollisionWorld, TheTestBoxRoundsItsBoundsHalfUp)
{
    // Box 0..9 at x 0.6: the largest corner x is 9.6, so the right bound is 10.
    shell::CollisionBody& square = body(2, 4, 0.6, 0);
    EXPECT_EQ(square.TestBox().left, 1);
    EXPECT_EQ(square.TestBox().right, 10);
    EXPECT_TRUE(square.ContainsPoint(10.9, 5, true));
    EXPECT_FALSE(square.ContainsPoint(11, 5, true));
}

TEST_F(CollisionWorld, BoxesWithoutMasksOverlapWhenTheirTestBoxesShareARow)
{
    shell::CollisionBody& upper = body(2, 4, 0, 0);
    shell::CollisionBody& lower = body(2, 4, 3, 9);
    EXPECT_TRUE(upper.Overlaps(lower));
    EXPECT_TRUE(lower.Overlaps(upper));
    lower.record->y = 10;
    EXPECT_FALSE(upper.Overlaps(lower));
}

TEST_F(CollisionWorld, PreciseTestsReadTheMaskImpreciseOnesTheBox)
{
    shell::CollisionBody& ninth = body(2, 2, 0, 0); // only pixel 9 of row 0 is set
    const struct
    {
        double x, y;
        bool precise, inside;
    } cases[] = {
        {9, 0, true, true}, {8, 0, true, false}, {9, 1, true, false}, {9.7, 0.4, true, true},
        {9, 0, false, true}, {8, 0, false, true}, {0, 9, false, true}, {10, 0, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ninth.ContainsPoint(c.x, c.y, c.precise), c.inside) << c.x << "," << c.y << " " << c.precise;

    // Against a body without mask only the masked body's pixels count.
    shell::CollisionBody& square = body(2, 4, 9, -9); // covers pixel (9, 0) only of the other's box
    EXPECT_TRUE(ninth.Overlaps(square));
    square.record->x = -1;
    square.record->y = 1; // the box overlaps, but none of its pixels is pixel 9 of row 0
    EXPECT_FALSE(ninth.Overlaps(square));
    EXPECT_FALSE(square.Overlaps(ninth));
    // Both with masks: a pixel must be set in both.
    shell::CollisionBody& full = body(2, 6, 9, 0);
    EXPECT_TRUE(ninth.Overlaps(full));
    full.record->x = 10;
    EXPECT_FALSE(ninth.Overlaps(full));
}

TEST_F(CollisionWorld, AMaskAtScaleZeroNeverOverlapsPrecisely)
{
    shell::CollisionBody& flat = body(2, 6, 0, 0);
    shell::CollisionBody& full = body(2, 6, 0, 0);
    ASSERT_TRUE(flat.Overlaps(full));
    flat.record->imageXscale = 0;
    flat.RefreshShape();
    EXPECT_FALSE(flat.Overlaps(full));
    EXPECT_FALSE(full.Overlaps(flat));
    EXPECT_FALSE(flat.ContainsPoint(0, 0, true));
}

TEST_F(CollisionWorld, TheMaskIndexTakesFrameZeroAndTheImageIndexOnlyTheFrame)
{
    InstanceRecord& shaped = record(2, 4, 0, 0);
    shaped.maskIndex = 3; // frame 0 solid, frame 1 empty
    shaped.imageIndex = 1;
    shell::CollisionBody& masked = *manager->CreateBody(shaped);
    EXPECT_EQ(masked.maskSprite, 3);
    EXPECT_EQ(masked.maskFrame, 0);
    EXPECT_TRUE(masked.ContainsPoint(15, 15, true));

    shaped.maskIndex = -1;
    shaped.spriteIndex = 3;
    masked.RefreshMask();
    EXPECT_EQ(masked.maskFrame, 1);
    EXPECT_FALSE(masked.ContainsPoint(15, 15, true));
    const double radius = masked.radius;
    const shell::CollisionBody::Box box = masked.TestBox();
    shaped.imageIndex = 2; // wraps to frame 0
    masked.RefreshMask();
    EXPECT_EQ(masked.maskFrame, 0);
    EXPECT_TRUE(masked.ContainsPoint(15, 15, true));
    EXPECT_EQ(masked.radius, radius);
    EXPECT_EQ(masked.TestBox().right, box.right);
    // A negative image index gives a frame that wraps into range, never outside the mask.
    shaped.imageIndex = -1;
    masked.RefreshMask();
    EXPECT_FALSE(masked.ContainsPoint(15, 15, true));
    shaped.imageIndex = -2;
    masked.RefreshMask();
    EXPECT_TRUE(masked.ContainsPoint(15, 15, true));
}

TEST_F(CollisionWorld, SegmentsCrossTheEdgesOfTheBox)
{
    shell::CollisionBody& square = body(2, 4, 0, 0); // corners (0, 0) to (9, 9)
    const struct
    {
        double x1, y1, x2, y2;
        bool crosses;
    } cases[] = {
        {2, 2, 7, 7, false},    // wholly inside, touching no edge
        {-5, 5, 15, 5, true},   // through both sides
        {-5, 5, 5, 5, true},    // into the box
        {-5, -5, -1, 20, false}, // beside it
        {-5, 0, 15, 0, true},    // along the top edge, meeting both sides at their ends
    };
    for (const auto& c : cases)
        EXPECT_EQ(square.CrossesSegment(c.x1, c.y1, c.x2, c.y2, false), c.crosses) << c.x1 << "," << c.y1;

    // A box that starts at x 10.5 is met by the segment to (11, -1), not by the one to (10, 0).
    shell::CollisionBody& beyond = body(2, 4, 10.5, -5);
    EXPECT_TRUE(beyond.CrossesSegment(0, 0, 11, -1, false));
    EXPECT_FALSE(beyond.CrossesSegment(0, 0, 10, 0, false));
}

TEST_F(CollisionWorld, PreciseSegmentsWalkTheMaskAlongTheLongerAxis)
{
    shell::CollisionBody& ninth = body(2, 2, 0, 0); // only pixel 9 of row 0
    EXPECT_TRUE(ninth.CrossesSegment(-5, 1, 15, 1, false));
    EXPECT_FALSE(ninth.CrossesSegment(-5, 1, 15, 1, true));
    EXPECT_TRUE(ninth.CrossesSegment(-5, 0, 15, 0, true));
    EXPECT_TRUE(ninth.CrossesSegment(9, -5, 9, 5, true)); // along y
    EXPECT_FALSE(ninth.CrossesSegment(8, -5, 8, 5, true));
}

namespace {

// Counts the references taken on each sprite; a loaded sprite is its index's address.
struct CountedSprites : gml::ISpriteManager
{
    CountedSprites() { gml::shellServices().sprites = this; }
    ~CountedSprites() override { gml::shellServices().sprites = nullptr; }

    shell::LoadedSprite* GetSprite(int32_t sprite, bool addRef) override
    {
        references[size_t(sprite)] += addRef;
        return reinterpret_cast<shell::LoadedSprite*>(&references[size_t(sprite)]);
    }
    void ReleaseSprite(int32_t sprite) override { --references[size_t(sprite)]; }
    int32_t SpriteIndexOf(const shell::LoadedSprite* sprite) override
    {
        return int32_t(reinterpret_cast<const int32_t*>(sprite) - references.data());
    }
    int32_t FrameCountOf(const shell::LoadedSprite*) override { return 1; }
    void DrawSpriteExt(gml::ResourceHandle*, int32_t, double, double, double, double, double, const gml::GMLColor&,
                       double) override
    {
    }

    std::array<int32_t, 844> references{};
};

} // namespace

TEST_F(CollisionWorld, ABodyHoldsOneReferenceOnItsMaskSprite)
{
    CountedSprites sprites;
    shell::CollisionBody& held = body(2, 1, 0, 0);
    EXPECT_EQ(sprites.references[1], 1);
    held.record->imageXscale = 2; // the same sprite: the reference stays
    held.RefreshShape();
    EXPECT_EQ(sprites.references[1], 1);
    held.record->maskIndex = 4;
    held.RefreshMask();
    EXPECT_EQ(sprites.references[1], 0);
    EXPECT_EQ(sprites.references[4], 1);
    manager->ReleaseBody(held);
    EXPECT_EQ(sprites.references[4], 0);
}
