/*
 * Builds the cases tried at a room's corners and turns each into text. roomCases walks the
 * corners, then the spots for each corner, and copies a base case once for each move in the spot's
 * fan. The small geometry helpers read the solids around the corner to decide which moves join the
 * leaps: hangs need a ceiling, climbs a wall face, and the walks and slides a corner on the spot's
 * own floor. A case's id is made of positions in these loops, so changing the order of corners,
 * spots or moves makes an old id name another case. No state is kept between calls.
 */
#include "tools/sweep/sweep_cases.h"

#include <cstdio>
#include <sstream>

namespace Vellmark::Sweep {

namespace {

using DataKit::Corner;
using DataKit::FloorRun;
using DataKit::RoomShape;

// The pointer at the corner and a few pixels around it.
constexpr struct
{
    int32_t dx, dy;
} kAims[] = {{0, 0}, {-3, 0}, {3, 0}, {0, -3}, {0, 3}, {-8, -8}, {8, -8}, {-8, 8}, {8, 8}};
// The moduli for the casts to Start and Key in roomCases: they must equal the number of
// enumerators, or a cast skips some or runs past the last.
constexpr int32_t kStarts = 4, kKeys = 5;
// A hang begins this far along the ceiling from the corner; a climb this far along the wall.
constexpr int64_t kHangReach = 48, kClimbReach = 40;
// A slide is aimed this far past the corner, this high over the floor: a flat leap that lands.
constexpr int64_t kSlidePast = 16, kSlideRise = 8;

const char* startWords(Start start)
{
    // Indexed by the enum's value, so the order here must follow Start's in the header.
    static const char* const kWords[] = {"standing facing left", "standing facing right", "running left",
                                         "running right"};
    return kWords[int(start)];
}

const char* kindWords(MoveKind kind)
{
    // In MoveKind's order; each phrase is followed directly by the corner's words in caseWords.
    static const char* const kWords[] = {"leap at",    "hang along the ceiling into", "climb the wall at",
                                         "walk off",   "run off",                     "slide into",
                                         "guard walks to", "pounce on a guard before"};
    return kWords[int(kind)];
}

const char* keyWords(Key key)
{
    static const char* const kWords[] = {"nothing", "left", "right", "up", "down"};
    return kWords[int(key)];
}

// The side (-1 left, +1 right) a ceiling's underside runs on from the corner; 0 none.
int32_t ceilingSide(const RoomShape& shape, const Corner& c)
{
    // A corner is a point between pixels: columns m_x - 1 and m_x lie left and right of it, rows
    // m_y - 1 and m_y above and below. An underside is a solid pixel above the line with an open
    // one below it.
    const auto under = [&](int64_t x) { return shape.solid(x, c.m_y - 1) && !shape.solid(x, c.m_y); };
    return under(c.m_x - 1) ? -1 : under(c.m_x) ? 1 : 0;
}

// A wall's face along the corner's line: the side its solid lies on (-1 left, +1 right) and
// whether the face runs down from the corner (+1) or up (-1); false for none.
bool wallFace(const RoomShape& shape, const Corner& c, int32_t& solidSide, int32_t& runs)
{
    // The first match wins, so a face running down is preferred to one running up, and solid on
    // the left to solid on the right.
    for (const int32_t dir : {1, -1}) {
        const int64_t y = dir > 0 ? c.m_y : c.m_y - 1;
        for (const int32_t side : {-1, 1}) {
            const int64_t solidX = side < 0 ? c.m_x - 1 : c.m_x, openX = side < 0 ? c.m_x : c.m_x - 1;
            // Only a solid column within the room's width counts, so the room's outer border is
            // not taken for a wall to climb.
            if (shape.solid(solidX, y) && !shape.solid(openX, y) && solidX >= 0 && solidX < shape.m_width) {
                solidSide = side;
                runs = dir;
                return true;
            }
        }
    }
    return false;
}

bool onTheFloor(const FloorRun& floor, const Corner& c)
{
    // m_right is the floor's last column, while a corner lies on a pixel's edge: a floor over
    // columns 100 to 199 has its right corner at 200, hence the + 1.
    return c.m_y == floor.m_top && c.m_x >= floor.m_left && c.m_x <= floor.m_right + 1;
}

std::string signedText(int64_t n)
{
    // A negative number brings its own sign; zero reads "+0".
    return (n >= 0 ? "+" : "") + std::to_string(n);
}

} // namespace

std::string caseId(const Case& c)
{
    return std::to_string(c.m_room) + "." + std::to_string(c.m_corner) + "." + std::to_string(c.m_spot) + "." +
           std::to_string(c.m_move);
}

std::string caseWords(const Case& c)
{
    std::ostringstream words;
    words << kindWords(c.m_what.m_kind) << " " << DataKit::cornerWords(c.m_at.m_kinds) << " (" << c.m_at.m_x << ", "
          << c.m_at.m_y << ") from (" << c.m_from.m_x << ", " << c.m_fromY << ") " << startWords(c.m_what.m_start)
          << ", pointer at (" << c.m_targetX + c.m_what.m_dx << ", " << c.m_targetY + c.m_what.m_dy << ") "
          << signedText(c.m_what.m_dx) << "," << signedText(c.m_what.m_dy) << ", "
          << (c.m_what.m_charge == Charge::Long ? "long" : "short") << " charge, "
          << (c.m_what.m_jump == Jump::Strongest ? "strongest" : "weakest") << " jump, then "
          << keyWords(c.m_what.m_key);
    return words.str();
}

std::vector<Case> roomCases(const DataKit::MapSource& source, const RoomShape& shape)
{
    std::vector<Case> cases;
    // Taken at the origin, the box's bottom is the offset from the Player's y to his lowest row.
    const std::optional<DataKit::MaskBox> box = DataKit::standingBox(source, 0, 0);
    if (!box)
        return cases;
    for (size_t ci = 0; ci < shape.m_corners.size(); ++ci) {
        const Corner& corner = shape.m_corners[ci];
        const std::vector<DataKit::Spot> spots = DataKit::spotsFor(source, shape, corner);
        for (size_t si = 0; si < spots.size(); ++si) {
            const DataKit::Spot& spot = spots[si];
            const FloorRun& floor = shape.m_floors[spot.m_floor];
            // A spot straight below or above the corner counts as facing right.
            const int32_t toward = corner.m_x < spot.m_x ? -1 : 1;
            const Start standToward = toward < 0 ? Start::StandLeft : Start::StandRight;
            const Start runToward = toward < 0 ? Start::RunLeft : Start::RunRight;
            const Key keyToward = toward < 0 ? Key::Left : Key::Right;
            // The y puts the box's lowest row just above the floor: with a floor top of 540 and a
            // box bottom of 30 it is 509, and 509 + 30 = 539. The move index stays 0 until the fan
            // is complete.
            Case base{shape.m_room, ci, si, 0, corner, spot, floor.m_top - 1 - box->m_bottom, floor.m_top,
                      Move{MoveKind::Leap, standToward}, corner.m_x, corner.m_y};
            const auto add = [&](const Move& move, int64_t x, int64_t y) {
                Case c = base;
                c.m_what = move;
                c.m_targetX = x;
                c.m_targetY = y;
                cases.push_back(c);
            };
            const size_t first = cases.size();
            // Each point with a short and a long charge, the jumps taking turns between the points, so
            // that every point meets both charges and every charge both jumps; the start and the key
            // after turn with them.
            for (int32_t aim = 0; aim < int32_t(std::size(kAims)); ++aim)
                for (const Charge charge : {Charge::Short, Charge::Long}) {
                    // Aim 0 short gives j 0: standing left, weakest, no key. Aim 0 long gives j 1:
                    // start (0 + 2 + 1) % 4 = 3, running right, strongest, then left. The nine
                    // aims with two charges fill moves 0 to 17.
                    const int32_t c = int32_t(charge), j = (aim + c) % 2;
                    add(Move{MoveKind::Leap, Start((aim + 2 * c + j) % kStarts), kAims[aim].dx, kAims[aim].dy, charge,
                             Jump(j), Key((2 * aim + c) % kKeys)},
                        corner.m_x, corner.m_y);
                }
            if (const int32_t side = ceilingSide(shape, corner)) {
                // The key leads back to the corner: with the ceiling on the left of a corner at
                // 640, the target is x 592 and the key is right.
                const Key along = side < 0 ? Key::Right : Key::Left;
                const int64_t x = corner.m_x + side * kHangReach;
                add(Move{MoveKind::Hang, standToward, 0, 0, Charge::Long, Jump::Strongest, along}, x, corner.m_y - 1);
                add(Move{MoveKind::Hang, runToward, 0, 0, Charge::Long, Jump::Weakest, along}, x, corner.m_y - 1);
            }
            int32_t solidSide = 0, runs = 0;
            if (wallFace(shape, corner, solidSide, runs)) {
                // The second column of the solid, one pixel behind its face, on either side.
                const int64_t x = solidSide < 0 ? corner.m_x - 2 : corner.m_x + 1;
                const int64_t y = corner.m_y + runs * kClimbReach;
                const Key into = solidSide < 0 ? Key::Left : Key::Right;
                add(Move{MoveKind::Climb, standToward, 0, 0, Charge::Long, Jump::Strongest, into}, x, y);
                add(Move{MoveKind::Climb, runToward, 0, 0, Charge::Short, Jump::Weakest, into}, x, y);
            }
            if (onTheFloor(floor, corner)) {
                if (corner.m_kinds & DataKit::kFloorEnd) {
                    add(Move{MoveKind::WalkOff, standToward, 0, 0, Charge::Short, Jump::Weakest, keyToward},
                        corner.m_x, corner.m_y);
                    add(Move{MoveKind::RunOff, standToward, 0, 0, Charge::Short, Jump::Weakest, keyToward},
                        corner.m_x, corner.m_y);
                }
                const int64_t x = corner.m_x + toward * kSlidePast, y = floor.m_top - kSlideRise;
                add(Move{MoveKind::Slide, standToward, 0, 0, Charge::Long, Jump::Strongest, Key::None}, x, y);
                add(Move{MoveKind::Slide, runToward, 0, 0, Charge::Short, Jump::Weakest, Key::None}, x, y);
                add(Move{MoveKind::GuardWalk, standToward, 0, 0, Charge::Long, Jump::Strongest, Key::None},
                    corner.m_x + toward * kHangReach, corner.m_y);
                add(Move{MoveKind::GuardPounce, standToward, 0, 0, Charge::Long, Jump::Strongest, keyToward},
                    corner.m_x, corner.m_y);
            }
            // Numbers restart at 0 for each spot. The moves after the leaps depend on the corner,
            // so move 18 may be a hang at one corner and a climb at another.
            for (size_t i = first; i < cases.size(); ++i)
                cases[i].m_move = i - first;
        }
    }
    return cases;
}

bool parseCaseId(const std::string& text, int32_t& room, size_t& corner, size_t& spot, size_t& move)
{
    unsigned long long c = 0, s = 0, m = 0;
    int r = 0, used = 0;
    if (std::sscanf(text.c_str(), "%d.%llu.%llu.%llu%n", &r, &c, &s, &m, &used) != 4 || size_t(used) != text.size())
        return false;
    room = r;
    corner = size_t(c);
    spot = size_t(s);
    move = size_t(m);
    return true;
}

} // namespace Vellmark::Sweep
