#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/data_kit/meetings.h"

// What a level is built of, and what its pieces stop. The game tests a guard's sight lines and
// shots (and falling glass, door panels, circuit boxes) against object 0, the Player's aim line and
// shot against AimBlocker 174 below it, and a character's every move against SolidParent 128 above
// both: a wall, floor, ceiling or shut door standing outside one of them lets an eye, a bullet or a
// character through it.
namespace Vellmark::DataKit {

// One kind of the level's shape and what it lacks: m_record false when the set has no record of
// it; else whether it descends from 0, from 174 and from 128, is solid and has a body.
struct ShapeKind
{
    int32_t m_object;
    bool m_offered;               // the editor palette's "Walls and floors" or its closed door
    std::vector<int32_t> m_rooms; // the mission and trial rooms that place it
    int32_t m_under = -1;         // the palette's kind it descends from, when it is none of them
    int32_t m_shutOf = -1;        // the device that keeps it while shut (its rooms place the device)
    bool m_record = false;
    bool m_sight = false, m_aim = false, m_holds = false, m_solid = false, m_body = false;
};

// The kinds a level is built of: every entry of the palette's "Walls and floors" and its closed
// door (LockedDoor, the shut door's body), what descends from them (the other door kinds' bodies),
// the blocks the game makes while a device is shut (the trapdoor's lid, the vault door's shut
// leaf), and every kind a mission or trial room places that stands solid under SolidParent but is
// no glass and no such device (the rooms that place one count for its block), in index order.
std::vector<ShapeKind> levelShapeKinds(const MeetingSource& source);

// One line per kind that lacks anything, naming what it lets through, and a closing count;
// whether every kind stands where it must.
bool levelBlockersReport(const std::vector<ShapeKind>& kinds, std::string& report);

} // namespace Vellmark::DataKit
