/*
 * Tests instances against each other, points and segments, using a sprite's box and, where there
 * is one, its pixel mask. Attach ties a body to an instance record; RefreshMask picks the sprite
 * and frame, RefreshShape derives the box and radius from it, and WorldCorners places the box in
 * the room. The tests read position, scale and angle live from the record but use the cached mask,
 * box and radius, so the refreshes must run after a sprite, frame or scale change and before a
 * test.
 */
#include "app/collision/collision_body.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "assets/collision_masks.h"
#include "assets/gmk_data_manager.h"
#include "gml/arithmetic.h"
#include "gml/asset_tables.h"
#include "gml/instance_record.h"
#include "gml/maths.h"

namespace shell {

namespace {

// The sine and cosine of an angle in degrees, from the shared table; angle 0 is exact without it.
struct Turn
{
    double sine;
    double cosine;

    explicit Turn(double degrees)
    {
        if (degrees == 0.0) {
            sine = 0.0;
            cosine = 1.0;
            return;
        }
        int32_t index = gml::SineLookupTable::degreesIndex(degrees);
        sine = gml::SineLookupTable::sine(index);
        cosine = gml::SineLookupTable::cosine(index);
    }
};

// The extent of four corners.
struct Bounds
{
    double minX, minY, maxX, maxY;

    explicit Bounds(const CollisionBody::Corners& corners)
    {
        std::tie(minX, maxX) = std::minmax({corners[0][0], corners[1][0], corners[2][0], corners[3][0]});
        std::tie(minY, maxY) = std::minmax({corners[0][1], corners[1][1], corners[2][1], corners[3][1]});
    }
};

// A coordinate truncated toward zero, when it lies in 0..limit - 1.
bool pixelIndex(double value, int32_t limit, int32_t& index)
{
    // Truncation comes before the range test, so -0.7 becomes pixel 0 while -1.0 is refused; with
    // limit 32, 31.9 gives 31 and 32.0 is refused. The negated condition also refuses NaN.
    double whole = std::trunc(value);
    if (!(whole >= 0.0 && whole < double(limit)))
        return false;
    index = int32_t(whole);
    return true;
}

// Whether P1P2 meets the edge Q1Q2. Near-parallel pairs never meet.
bool segmentsMeet(const double p1[2], const double p2[2], const CollisionBody::Point& q1,
                  const CollisionBody::Point& q2)
{
    // Solves for the crossing with cross products: along is the fraction of P1P2, onEdge the
    // distance from Q1 in pixels. For (0,0)-(10,0) against (4,-2)-(4,2) the denominator is 40,
    // along is 0.4 and onEdge is 2 of 4, so they meet. End points count; a segment of zero length
    // has denominator 0 and meets nothing.
    double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
    double ex = q2[0] - q1[0], ey = q2[1] - q1[1];
    double denominator = dx * ey - dy * ex;
    if (std::fabs(denominator) <= 2.220446e-16)
        return false;
    double wx = q1[0] - p1[0], wy = q1[1] - p1[1];
    double along = (wx * ey - wy * ex) / denominator;
    double edgeLength = std::sqrt(ex * ex + ey * ey);
    double onEdge = (wx * dy - wy * dx) / denominator * edgeLength;
    return along >= 0.0 && along <= 1.0 && onEdge >= 0.0 && onEdge <= edgeLength;
}

} // namespace

void CollisionBody::Attach(InstanceRecord& owner)
{
    // The record is set first because the refresh steps below read the sprite, scale and position
    // through it.
    record = &owner;
    owner.collisionBody = this;
    objectIndex = owner.objectIndex;
    const GMKDataManager* tables = gml::assetTables();
    const ObjectRecord* object = tables ? tables->GetObject(owner.objectIndex) : nullptr;
    solid = object && object->solid > 0;
    RefreshMask();
    RefreshShape();
    UpdateWorldBox();
    active = 1;
}

void CollisionBody::RefreshMask()
{
    // A mask index of 0 or more wins over the drawn sprite and uses frame 0; a negative one falls
    // back to the sprite and its current image.
    int32_t chosen = record->maskIndex;
    int32_t frame = 0;
    if (chosen < 0) {
        chosen = record->spriteIndex;
        frame = gml::truncateToInt(record->imageIndex);
        if (mask && mask->frameCount > 0)
            frame %= mask->frameCount;
    }
    // Stored before the early return, since an animation changes the frame while the sprite stays
    // the same.
    maskFrame = frame;
    if (chosen == maskSprite)
        return;
    mask = masks && chosen >= 0 ? masks->Get(chosen) : nullptr;
    if (mask && mask->frameCount > 0)
        maskFrame = frame % mask->frameCount;
    // RefreshShape compares maskSprite with the shape's sprite, so it must be up to date before
    // the call.
    maskSprite = chosen;
    RefreshShape();
}

void CollisionBody::RefreshShape()
{
    const double xscale = record->imageXscale;
    const double yscale = record->imageYscale;
    // The box and radius depend on sprite and scale alone; turning or moving the instance needs no
    // new shape.
    if (maskSprite == shapeSprite && xscale == shapeXscale && yscale == shapeYscale)
        return;
    // A change of scale keeps the sprite already held; only another sprite swaps it.
    if (maskSprite != shapeSprite)
        holdSprite();
    shapeSprite = maskSprite;
    shapeXscale = xscale;
    shapeYscale = yscale;
    const GMKDataManager* tables = gml::assetTables();
    const SpriteRecord* recordOf =
        tables && maskSprite >= 0 && maskSprite < int32_t(GMKDataManager::kSpriteCapacity)
            ? tables->GetSprite(maskSprite)
            : nullptr;
    // Without a sprite record the box shrinks to a single point at the instance's position.
    if (!recordOf) {
        left = top = right = bottom = originX = originY = 0;
        radius = 0.0;
        return;
    }
    left = std::max(recordOf->boxLeft, 0);
    top = std::max(recordOf->boxTop, 0);
    right = std::min(recordOf->boxRight, recordOf->width);
    bottom = std::min(recordOf->boxBottom, recordOf->height);
    originX = recordOf->xOrigin;
    originY = recordOf->yOrigin;
    // The distance from the origin to the box's farther side on each axis.
    const int64_t width = int64_t(right) - left, height = int64_t(bottom) - top;
    // With a box from 0 to 32 and originX 8, 8 is less than 16, so the farther side is 32 - 8 = 24
    // away. A negative scale does no harm, as the values are squared.
    const double gx = xscale * double(originX >= width / 2 ? originX : width - originX);
    const double gy = yscale * double(originY >= height / 2 ? originY : height - originY);
    radius = std::sqrt(gx * gx + gy * gy);
}

CollisionBody::Corners CollisionBody::WorldCorners() const
{
    const Turn turn(record->imageAngle);
    const double xs[2] = {(double(left) - originX) * record->imageXscale,
                          (double(right) - originX) * record->imageXscale};
    const double ys[2] = {(double(top) - originY) * record->imageYscale,
                          (double(bottom) - originY) * record->imageYscale};
    // Corner 1 is the top left one, then round the unturned box clockwise.
    const int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Corners result;
    // Each corner is scaled about the origin, turned, then moved to the instance. With y growing
    // downward a positive angle turns counterclockwise: sine 1 and cosine 0 take the offset (10,
    // 0) to (x, y - 10).
    for (size_t i = 0; i < 4; ++i) {
        const double px = xs[corner[i][0]], py = ys[corner[i][1]];
        result[i] = {record->x + px * turn.cosine + py * turn.sine,
                     record->y - px * turn.sine + py * turn.cosine};
    }
    return result;
}

void CollisionBody::holdSprite()
{
    gml::ISpriteManager* sprites = gml::spriteManager();
    // The index is asked of the held sprite because maskSprite already names its successor.
    if (sprite && sprites)
        sprites->ReleaseSprite(sprites->SpriteIndexOf(sprite));
    sprite = nullptr;
    if (sprites && maskSprite >= 0 && maskSprite < int32_t(GMKDataManager::kSpriteCapacity))
        sprite = sprites->GetSprite(maskSprite, true);
}

void CollisionBody::UpdateWorldBox()
{
    // The corners are kept unrounded beside the whole-number box, because CrossesSegment tests its
    // line against them.
    corners = WorldCorners();
    const Bounds bounds(corners);
    world = {gml::truncateToInt(bounds.minX), gml::truncateToInt(bounds.minY),
             gml::truncateToInt(bounds.maxX), gml::truncateToInt(bounds.maxY)};
}

CollisionBody::Box CollisionBody::TestBox() const
{
    // Worked out afresh from the record, not from the stored world box, and rounded by adding 0.5:
    // an edge at 10.6 gives 11 here but 10 in UpdateWorldBox.
    const Bounds bounds(WorldCorners());
    return {gml::truncateToInt(bounds.minX + 0.5), gml::truncateToInt(bounds.minY + 0.5),
            gml::truncateToInt(bounds.maxX + 0.5), gml::truncateToInt(bounds.maxY + 0.5)};
}

bool CollisionBody::MaskSolidAt(int32_t px, int32_t py) const
{
    // Undoes WorldCorners: the offset is turned back, divided by the scale and counted from the
    // sprite's origin. Unturned, with x 100, scale 2 and originX 8, room pixel 110 becomes mask
    // column 10 / 2 + 8 = 13. A zero scale would divide by zero, so it counts as not solid.
    const double xscale = record->imageXscale, yscale = record->imageYscale;
    if (!mask || xscale == 0.0 || yscale == 0.0)
        return false;
    const Turn turn(record->imageAngle);
    const double dx = std::trunc(px - record->x), dy = std::trunc(py - record->y);
    int32_t u, v;
    return pixelIndex((dx * turn.cosine - dy * turn.sine) / xscale + originX, mask->width, u) &&
           pixelIndex((dx * turn.sine + dy * turn.cosine) / yscale + originY, mask->height, v) &&
           mask->IsSolid(maskFrame, u, v);
}

bool CollisionBody::Overlaps(const CollisionBody& other) const
{
    // The cheapest test comes first and compares squares to save a root: radii 10 and 5 with
    // offsets 12 and 9 give 225 against 225, which is not greater, so the boxes are tested next.
    const double dx = (left + record->x) - (other.left + other.record->x);
    const double dy = (top + record->y) - (other.top + other.record->y);
    const double reach = radius + other.radius;
    if (dx * dx + dy * dy > reach * reach)
        return false;
    const Box a = TestBox(), b = other.TestBox();
    // The boxes include their right and bottom edges, so two that share just one pixel column
    // still go on to the pixel test.
    if (a.left > b.right || b.left > a.right || a.top > b.bottom || b.top > a.bottom)
        return false;
    if (!mask && !other.mask)
        return true;
    const Box overlap = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                         std::min(a.bottom, b.bottom)};
    // The counters are 64 bits wide so that a box ending at the largest 32-bit value cannot
    // overflow them.
    for (int64_t py = overlap.top; py <= overlap.bottom; ++py) {
        for (int64_t px = overlap.left; px <= overlap.right; ++px) {
            // A body without a mask is solid wherever its box is.
            if ((!mask || MaskSolidAt(int32_t(px), int32_t(py))) &&
                (!other.mask || other.MaskSolidAt(int32_t(px), int32_t(py))))
                return true;
        }
    }
    return false;
}

bool CollisionBody::ContainsPoint(double x, double y, bool precise) const
{
    const int32_t px = gml::truncateToInt(x), py = gml::truncateToInt(y);
    // The box is the upright extent of the turned corners, so without a precise test a point
    // beside a turned body can still count as inside.
    const Box box = TestBox();
    if (px < box.left || px > box.right || py < box.top || py > box.bottom)
        return false;
    return !precise || !mask || MaskSolidAt(px, py);
}

bool CollisionBody::CrossesSegment(double x1, double y1, double x2, double y2, bool precise)
{
    const double from[2] = {double(gml::truncateToInt(x1)), double(gml::truncateToInt(y1))};
    const double to[2] = {double(gml::truncateToInt(x2)), double(gml::truncateToInt(y2))};
    // The instance may have moved since the corners were stored, so they are renewed before the
    // edges are tested.
    UpdateWorldBox();
    bool met = false;
    for (size_t edge = 0; edge < 4 && !met; ++edge)
        met = segmentsMeet(from, to, corners[edge], corners[(edge + 1) % 4]);
    if (!met)
        return false;
    if (!precise || !mask)
        return true;

    const Box box = TestBox();
    // Limits the walk to pixels shared by the segment's extent and the body's box; if nothing is
    // shared, the loop does not run.
    const int64_t clipLeft = std::max<int64_t>(int64_t(std::min(from[0], to[0])), box.left);
    const int64_t clipRight = std::min<int64_t>(int64_t(std::max(from[0], to[0])), box.right);
    const int64_t clipTop = std::max<int64_t>(int64_t(std::min(from[1], to[1])), box.top);
    const int64_t clipBottom = std::min<int64_t>(int64_t(std::max(from[1], to[1])), box.bottom);
    const double dx = to[0] - from[0], dy = to[1] - from[1];
    // The division below cannot be by zero: dx is checked here, and when dy is the divisor it is
    // the longer side, as a segment of zero length has already failed the edge test.
    const bool alongX = std::fabs(dx) >= std::fabs(dy) && dx != 0.0;
    // The walk runs over the longer axis; the other coordinate comes from the line, rounded.
    const int64_t first = alongX ? clipLeft : clipTop, last = alongX ? clipRight : clipBottom;
    const int64_t low = alongX ? clipTop : clipLeft, high = alongX ? clipBottom : clipRight;
    for (int64_t i = first; i <= last; ++i) {
        // From (0,0) to (10,4), i = 4 gives 1.6, which rounds to row 2. Rounding can step just
        // outside the clipped range, hence the check that follows.
        const double across =
            alongX ? from[1] + (double(i) - from[0]) * dy / dx : from[0] + (double(i) - from[1]) * dx / dy;
        const double rounded = std::trunc(across + 0.5);
        if (rounded < double(low) || rounded > double(high))
            continue;
        const int32_t other = int32_t(rounded);
        if (alongX ? MaskSolidAt(int32_t(i), other) : MaskSolidAt(other, int32_t(i)))
            return true;
    }
    return false;
}

void CollisionBody::Reset()
{
    // The record is unlinked only if it still points here, so a body attached to it since keeps
    // its link.
    if (record && record->collisionBody == this)
        record->collisionBody = nullptr;
    record = nullptr;
    active = 0;
    solid = 0;
    objectIndex = -1;
    mask = nullptr;
    // Cleared before holdSprite, which then releases the held sprite and takes no new one.
    maskSprite = -1;
    holdSprite();
    maskFrame = 0;
    shapeSprite = -1;
    shapeXscale = -1.0;
    shapeYscale = -1.0;
}

} // namespace shell
