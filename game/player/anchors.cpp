// Anchored sprite changes and un-sticking: what every character uses so that a sprite change or a
// whole-pixel step leaves it neither shifted nor inside a wall.
//   edges            a save keeps one edge of the collision box; its restore moves the instance
//                    by the difference between that edge now and the kept value
//   set_sprite_anchored  saves one horizontal and one vertical edge, changes the sprite, restores
//   searches         shifts tried in order along one axis until the box meets no SolidParent or
//                    the shift reaches the search's limit (strict); only a free spot inside the
//                    limit moves the instance, and loop_i keeps the last counter tried. The
//                    un-sticking ones pass over a spot on the far side of a solid (OwnSide)
//   room's edges     past its sides and top the room is solid to a character (and to a door's
//                    flying panel): they stop a move, a climb or a search as a wall or a ceiling
//                    would; its left side stands where the bounds' min_x lets the Player cling to it
#include <algorithm>
#include <cmath>

#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "engine/platform/assertion.h"
#include "game/player/player.h"
#include "gml/globals.h"

namespace game {
namespace {

struct Edge
{
    int32_t box;   // the bbox_* built-in
    int32_t saved; // where the save keeps it
    int32_t axis;  // what the restore moves: x or y
};

constexpr Edge kBottom{builtin::bbox_bottom, var::saved_bbox_bottom, builtin::y};
constexpr Edge kTop{builtin::bbox_top, var::saved_bbox_top, builtin::y};
constexpr Edge kLeft{builtin::bbox_left, var::saved_bbox_left, builtin::x};
constexpr Edge kRight{builtin::bbox_right, var::saved_bbox_right, builtin::x};

void save(Self self, const Edge& edge)
{
    self[edge.saved] = self.real(edge.box);
}

// bbox_* are computed from the sprite and position when read, so this reads the new sprite's box.
void restore(Self self, const Edge& edge)
{
    self[edge.axis] = self.real(edge.axis) - (self.real(edge.box) - self.real(edge.saved));
}

const Edge& horizontalEdge(const Value& horizontal)
{
    return horizontal.as_string() == edge::Left ? kLeft : kRight;
}

const Edge& verticalEdge(const Value& vertical)
{
    return vertical.as_string() == edge::Top ? kTop : kBottom;
}

// How a search advances its counter and where the counter puts the box.
enum class Order
{
    Alternating, // 0, -1, +1, -2, +2 ...: the near side (left or up) first at each distance
    Decreasing,  // 0, -1, -2 ...
    Increasing,  // 0, +1, +2 ...
};

struct Search
{
    int32_t axis;
    Order order;
    double (*limit)(Self self);
    bool ownSide; // a spot past a solid counts as taken
};

double boxWidth(Self self)
{
    return self.real(builtin::bbox_right) - self.real(builtin::bbox_left);
}

double boxHeight(Self self)
{
    return self.real(builtin::bbox_bottom) - self.real(builtin::bbox_top);
}

double halfRoomHeight(Self)
{
    return gml::BuiltinGlobals::room_height.to_real() / 2.0;
}

double halfRoomWidth(Self)
{
    return gml::BuiltinGlobals::room_width.to_real() / 2.0;
}

// The pushes are one-sided on purpose: they carry a falling pinned pair out past the floor's end.
constexpr Search kUnstickHorizontally{builtin::x, Order::Alternating, boxWidth, true};
constexpr Search kUnstickVertically{builtin::y, Order::Alternating, boxHeight, true};
constexpr Search kUnstickVerticallyFar{builtin::y, Order::Alternating, halfRoomHeight, true};
constexpr Search kPushOutLeft{builtin::x, Order::Decreasing, halfRoomWidth, false};
constexpr Search kPushOutRight{builtin::x, Order::Increasing, halfRoomWidth, false};

double shiftOf(const Search& search, double counter)
{
    return search.order == Order::Decreasing ? -counter : counter;
}

bool takenAt(Self self, const Search& search, OwnSide& side, double shift)
{
    const bool alongX = search.axis == builtin::x;
    const double dx = alongX ? shift : 0.0, dy = alongX ? 0.0 : shift;
    if (meets_solid(self, self.real(builtin::x) + dx, self.real(builtin::y) + dy))
        return true;
    return search.ownSide && !side.reaches(dx, dy);
}

void run(Self self, const Search& search)
{
    self[var::loop_i] = 0;
    OwnSide side(self);
    auto insideLimit = [&] { return std::abs(shiftOf(search, self.real(var::loop_i))) < search.limit(self); };
    while (takenAt(self, search, side, shiftOf(search, self.real(var::loop_i))) && insideLimit()) {
        if (search.order == Order::Alternating) {
            double counter = self.real(var::loop_i);
            if (counter >= 0)
                counter += 1;
            self[var::loop_i] = -counter;
        } else {
            self[var::loop_i] += 1;
        }
    }
    if (insideLimit())
        self[search.axis] = self.real(search.axis) + shiftOf(search, self.real(var::loop_i));
}

bool pastRoomEdge(double x, double y, double left)
{
    return x < left || y < 0 || x >= gml::BuiltinGlobals::room_width.to_real();
}

bool editing()
{
    return global(glb::editor_mode).real() == 1;
}

} // namespace

// The first column in from the room's left edge. The bounds hold the Player's x at min_x or more (20
// in the game's rooms), which keeps his clinging box (10 columns left of his x) off the room's edge:
// the side stands where that box meets it, so that he clings to it, climbs it and leaps onto it as
// onto any wall; the poses that reach further left than the clinging one meet it before the bounds
// hold them. Where min_x lies past the edge (room 88) the edge itself is the side.
double room_left_side()
{
    const Self player = first(obj::Player);
    if (!player)
        return 0;
    gml::ResourceHandle* clinging = sprite(spr::PlayerWall).as_sprite();
    const double reach = sprite_get_xoffset(clinging) - sprite_get_bbox_left(clinging);
    return std::max(0.0, player.real(var::min_x) - reach);
}

bool past_room_edge(double x, double y)
{
    // While a level is edited the hidden Player stands at the room's corner and the editor parks
    // its pieces past the top: nothing of theirs moves, and nothing should push them in.
    return !editing() && pastRoomEdge(x, y, room_left_side());
}

// No view shows what lies past the room's sides and top and no floor holds it there: a character
// whose box reached past one could leave the room for good, or round a floor's end that the edge
// cuts into the floor above. The box's corners are pixels, bbox_right and bbox_bottom the last
// ones. The bottom edge is the bounds' own (the collision passes hold y at room_height).
bool box_past_room_edge(Self self, double x, double y)
{
    // An instance without a body meets nothing, as place_meeting says. The box is read without
    // storing the bbox values, which a save holds: asking never changes the game's state.
    int32_t box[4]; // left, top, right, bottom
    if (!self.instance()->worldBox(box) || editing())
        return false;
    // A box lies on whole pixels, cut at the whole part of its place: asked from a place between
    // pixels (a motion's steps), a shift by the difference of the places would leave it a pixel
    // short of the side, and a step past it free.
    const double dx = std::floor(x) - std::floor(self.real(builtin::x));
    const double dy = std::floor(y) - std::floor(self.real(builtin::y));
    const double left = room_left_side();
    return pastRoomEdge(box[0] + dx, box[1] + dy, left) || pastRoomEdge(box[2] + dx, box[1] + dy, left);
}

double box_past_room_sides(Self self)
{
    int32_t box[4]; // left, top, right, bottom
    if (!self.instance()->worldBox(box))
        return 0;
    const double right = gml::BuiltinGlobals::room_width.to_real() - 1, left = room_left_side();
    return box[2] > right ? box[2] - right : box[0] < left ? box[0] - left : 0;
}

bool meets_solid(Self self, double x, double y)
{
    return gml::place_meeting(self.handle(), x, y, object(obj::SolidParent)) ||
           box_past_room_edge(self, x, y);
}

OwnSide::OwnSide(Self self) : m_self(self)
{
    int32_t box[4]; // left, top, right, bottom
    m_hasBody = self.instance()->worldBox(box);
    m_middleX = (box[0] + box[2]) / 2;
    m_middleY = (box[1] + box[3]) / 2;
}

// No character's middle passes a SolidParent's pixel, nor the room's sides and top.
bool OwnSide::solidPoint(int32_t x, int32_t y) const
{
    return gml::collision_point(m_self.instance(), x, y, gml::ObjectPointerTable[obj::SolidParent], true, true) ||
           past_room_edge(x, y);
}

bool OwnSide::reaches(double dx, double dy)
{
    const int32_t stepsX = int32_t(std::lround(dx)), stepsY = int32_t(std::lround(dy));
    const int32_t along = std::max(std::abs(stepsX), std::abs(stepsY));
    if (!m_hasBody || along == 0)
        return true;
    VUDAD_ASSERT((stepsX == 0 || std::abs(stepsX) == along) && (stepsY == 0 || std::abs(stepsY) == along));
    const int32_t signX = (stepsX > 0) - (stepsX < 0), signY = (stepsY > 0) - (stepsY < 0);
    Line& line = m_lines[size_t((signY + 1) * kSigns + signX + 1)];
    for (; !line.crossed && line.walked <= along; ++line.walked) {
        if (!solidPoint(m_middleX + signX * line.walked, m_middleY + signY * line.walked))
            line.out = true;
        else if (line.out)
            line.crossed = true;
    }
    return !line.crossed;
}

void save_bbox_bottom(Self self)
{
    save(self, kBottom);
}

void save_bbox_top(Self self)
{
    save(self, kTop);
}

void save_bbox_left(Self self)
{
    save(self, kLeft);
}

void save_bbox_right(Self self)
{
    save(self, kRight);
}

void restore_bbox_bottom(Self self)
{
    restore(self, kBottom);
}

void restore_bbox_top(Self self)
{
    restore(self, kTop);
}

void restore_bbox_left(Self self)
{
    restore(self, kLeft);
}

void restore_bbox_right(Self self)
{
    restore(self, kRight);
}

void set_sprite_anchored(Self self, const Value& sprite, const Value& horizontal, const Value& vertical)
{
    const Edge& across = horizontalEdge(horizontal);
    const Edge& upright = verticalEdge(vertical);
    save(self, across);
    save(self, upright);
    self[builtin::sprite_index] = sprite;
    restore(self, across);
    restore(self, upright);
}

void unstick_horizontally(Self self)
{
    run(self, kUnstickHorizontally);
}

void unstick_vertically(Self self)
{
    run(self, kUnstickVertically);
}

void unstick_vertically_far(Self self)
{
    run(self, kUnstickVerticallyFar);
}

void push_out_left(Self self)
{
    run(self, kPushOutLeft);
}

void push_out_right(Self self)
{
    run(self, kPushOutRight);
}

} // namespace game
