#pragma once

#include <array>
#include <cstdint>

class CollisionMaskTable;
struct CollisionMask;
struct InstanceRecord;

namespace shell {

struct LoadedSprite;

// The collision shape of one instance: its mask sprite's bounding box, scaled by the instance's
// image_xscale and image_yscale, turned by image_angle about the instance's origin and placed at
// its position, with the sprite's precise mask when the mask table has one. The collision
// manager owns 2048 of them and keeps them in its grid; the shape is recomputed only when the
// mask sprite or the scales change. Main thread only.
struct CollisionBody
{
    // A body is registered in at most this many grid cells.
    static constexpr int32_t kMaxCells = 768;

    // An inclusive rectangle of whole pixels.
    struct Box
    {
        int32_t left;
        int32_t top;
        int32_t right;
        int32_t bottom;
    };

    using Point = std::array<double, 2>;
    using Corners = std::array<Point, 4>;

    int32_t number = 0; // 0..2047, given by the manager
    uint8_t active = 0;
    uint8_t dirty = 0; // set while the body waits on the manager's dirty list
    uint8_t solid = 0;
    int32_t objectIndex = -1;
    int32_t maskSprite = -1;
    int32_t maskFrame = 0;
    int32_t shapeSprite = -1; // the sprite the box was last computed for
    InstanceRecord* record = nullptr;
    const CollisionMask* mask = nullptr;
    LoadedSprite* sprite = nullptr; // one reference held on the mask sprite
    // The local box in sprite pixels and the mask sprite's origin.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    // The world corners, and their integer box: the bbox_* built-ins.
    Corners corners{};
    Box world{};
    double radius = 0.0;
    double shapeXscale = -1.0;
    double shapeYscale = -1.0;
    // Grid membership: the cells the body is in, and its position in each; kMaxCells entries
    // each, in the manager's storage, only the first cellCount of them ever read.
    int32_t cellCount = 0;
    // The columns and rows, first and last of each, that the grid last listed the body in.
    std::array<int32_t, 4> listedRange{};
    uint32_t* cells = nullptr;
    uint16_t* cellPositions = nullptr;
    // The manager's mask table, which the mask choice looks sprites up in.
    const CollisionMaskTable* masks = nullptr;

    // Binds the body to the record (and the record to the body): its object, solidity and shape,
    // the world corners; the body becomes active.
    void Attach(InstanceRecord& owner);
    // Chooses the mask sprite and frame from the instance: its mask_index, frame 0, when set,
    // else its sprite_index and image_index. A new mask sprite refreshes the shape.
    void RefreshMask();
    // The local box and the radius for the mask sprite and the instance's scales; nothing while
    // both are unchanged.
    void RefreshShape();
    // The world corners at the instance's current position: the local box's top left corner,
    // then round it clockwise, turned about the origin.
    Corners WorldCorners() const;
    // Stores the world corners and their integer box, each bound truncated.
    void UpdateWorldBox();
    // The box the three tests use: each bound of the world corners rounded half up, at the
    // instance's current position.
    Box TestBox() const;

    // Body against body: the radii, then the test boxes, then the masks over their overlap.
    bool Overlaps(const CollisionBody& other) const;
    // The point truncated to a pixel; with precise set, a body with a mask answers by its mask.
    bool ContainsPoint(double x, double y, bool precise) const;
    // The segment against the four edges of the world rectangle (a segment wholly inside meets
    // none), then, with precise set and a mask, pixel by pixel along its longer axis.
    bool CrossesSegment(double x1, double y1, double x2, double y2, bool precise);

    // Drops the instance binding (the record forgets the body) and the sprite reference;
    // inactive, with no mask sprite or shape. The number, dirty flag and membership stay for
    // the manager.
    void Reset();

    // Drops the sprite reference held and takes one on the mask sprite (none outside 0..843).
    void holdSprite();

    // Whether the world pixel (px, py) falls on a set bit of the mask frame (false without a mask
    // or at a scale of 0).
    bool MaskSolidAt(int32_t px, int32_t py) const;
};

} // namespace shell
