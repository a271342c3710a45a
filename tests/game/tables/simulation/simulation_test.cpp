/*
 * Runs the whole life of the simulation in one test: start, a look at what it made, stop, a look
 * at what is left, then three more rounds of both. The start fills the globals, the handle tables,
 * the object table and the constant holders, and these share reference-counted handles, so the
 * exact counts show who holds what. The order of the steps matters, since each check relies on the
 * start or stop before it.
 */
#include "game/tables/constants.h"
#include "gml/services.h"
#include "names/backgrounds.h"
#include "names/fonts.h"
#include "names/globals.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "game/tables/constant_registration.h"
#include "names/sounds.h"
#include "names/sprites.h"
#include "gml/globals.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "gml/simulation.h"
#include "tests/game/support/game_data.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <span>

namespace {

using gml::GMLVarHandle;
using gml::GMLVarKind;

// The named constants of all six kinds, gathered so that one loop can check every holder after the
// stop.
std::span<const GameConstant> kinds[] = {spr::kConstants, bg::kConstants,  obj::kConstants,
                                         rm::kConstants,  snd::kConstants, fnt::kConstants};

// A program of its own: the simulation starts and stops once per process.
TEST(Simulation, StartBindsTheConstantsAndTheFirstRoomAndStopReleasesEverything)
{
    vtest::GameData data;
    // Has to exist before the start, because the line about the missing object record is logged
    // while the start builds the objects.
    vtest::LogCapture log;
    // Set before the start, which binds the constants through these registrations.
    gml::gameExports().registrations = &GameConstantRegistrations();
    gml::startGMLSimulation();
    EXPECT_TRUE(gml::simulationRunning());

    // Globals.
    for (int32_t one : {glb::global53, glb::global54, glb::steam_client_present})
        EXPECT_EQ(gml::globalVar(one)->to_int(), 1) << one;
    for (int32_t zero : {glb::global52, glb::global55, glb::global56}) {
        // The type is checked as well as the number, to tell a global that was set to 0 from one
        // never assigned, which has type None like global 100 below.
        EXPECT_EQ(gml::globalVar(zero)->type(), GMLVarKind::Int) << zero;
        EXPECT_EQ(gml::globalVar(zero)->to_int(), 0) << zero;
    }
    EXPECT_EQ(gml::globalVar(100)->type(), GMLVarKind::None);
    EXPECT_EQ(gml::BuiltinGlobals::working_directory.as_string(), u".");
    EXPECT_EQ(gml::BuiltinGlobals::keyboard_lastkey.type(), GMLVarKind::Int);
    EXPECT_EQ(gml::BuiltinGlobals::keyboard_lastkey.to_int(), 0);

    // Sprites and backgrounds, named, anonymous and on demand.
    EXPECT_EQ(gml::GetSpriteHandle(13), spr::constant::GuardStand.as_sprite());
    // One reference is the table's and one the named constant's. Sprite 14 has a count of 1, the
    // table's alone, and sprite 15 has no handle yet.
    EXPECT_EQ(gml::GetSpriteHandle(13)->refCount, 2);
    EXPECT_EQ(gml::SpriteHandleTable.at(14)->refCount, 1);
    EXPECT_EQ(gml::SpriteHandleTable.at(15), nullptr);
    EXPECT_EQ(gml::GetBackgroundHandle(0)->refCount, 2);
    EXPECT_EQ(gml::IndexHandleTable.at(1)->refCount, 1);

    // Objects: every existing one, pooled where its record asks, and every constant holds one.
    for (int32_t index : {1, 3, 115})
        ASSERT_NE(gml::ObjectPointerTable[index], nullptr) << index;
    EXPECT_NE(dynamic_cast<gml::GMLObjectPooled*>(gml::ObjectPointerTable[3]), nullptr);
    EXPECT_EQ(dynamic_cast<gml::GMLObjectPooled*>(gml::ObjectPointerTable[1]), nullptr);
    // The parent has a higher number than its child, so the link must come out right even if
    // objects are made in rising order.
    EXPECT_EQ(gml::ObjectPointerTable[1]->parent(), gml::ObjectPointerTable[115]);
    gml::GMLObject* existing = gml::ObjectPointerTable[3];
    // Asking again for an object that exists returns the same one, so pointers held by the
    // constants stay valid.
    EXPECT_EQ(gml::getOrCreateGMLObject(3), existing);
    for (const GameConstant& constant : obj::kConstants) {
        ASSERT_EQ(constant.holder->type(), GMLVarKind::Object) << constant.index;
        ASSERT_EQ(constant.holder->as_object(), gml::ObjectPointerTable[constant.index]) << constant.index;
    }
    EXPECT_EQ(obj::constant::Player.to_int(), obj::Player);
    // A named object missing from the tables is built without record, said once in the log file.
    const std::pair<int, std::string> missing(Vudad::MessageTrace,
                                              "GML object 0 has no record: it has no parent, its instances no sprite\n");
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), missing), 1);
    EXPECT_EQ(gml::ObjectPointerTable[0]->parent(), nullptr);

    // The first room of the room order, shared by its constant and the number.
    ASSERT_NE(gml::BuiltinGlobals::room.as_room(), nullptr);
    // Compares pointers, not numbers: the current room, the constant and a value made from 16 must
    // all lead to one shared room.
    EXPECT_EQ(gml::BuiltinGlobals::room.as_room(), rm::constant::Boot.as_room());
    EXPECT_EQ(gml::BuiltinGlobals::room.to_int(), 16);
    EXPECT_EQ(GMLVarHandle::from_int(16).as_room(), rm::constant::Boot.as_room());

    gml::stopGMLSimulation();
    for (std::span<const GameConstant> kind : kinds) {
        for (const GameConstant& constant : kind) {
            ASSERT_FALSE(constant.holder->holds_value()) << constant.index;
            ASSERT_EQ(constant.holder->use_count(), 0) << constant.index;
        }
    }
    for (gml::GMLObject* object : gml::ObjectPointerTable)
        ASSERT_EQ(object, nullptr);
    EXPECT_EQ(gml::SpriteHandleTable.at(14), nullptr);
    EXPECT_EQ(gml::RoomRefTable.at(16), nullptr);
    EXPECT_EQ(gml::globalVariableTable(), nullptr);
    EXPECT_FALSE(gml::BuiltinGlobals::room.holds_value());
    for (gml::GMLPools::Pool freed : {gml::GMLPools::RefCounts, gml::GMLPools::Values, gml::GMLPools::VariableSlots})
        EXPECT_EQ(gml::GMLPools::pool(freed), nullptr) << freed;
    // A stop leaves this set, so true means that a start has taken place, not that the globals and
    // tables exist.
    EXPECT_TRUE(gml::simulationRunning());

    // Starts and stops pair any number of times in one process: what a stop released is made
    // again, with its start values.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        gml::startGMLSimulation();
        ASSERT_NE(gml::globalVariableTable(), nullptr);
        EXPECT_EQ(gml::globalVar(glb::global53)->to_int(), 1);
        EXPECT_EQ(gml::globalVar(100)->type(), GMLVarKind::None);
        EXPECT_EQ(gml::BuiltinGlobals::room.to_int(), 16);
        EXPECT_EQ(gml::BuiltinGlobals::game_end_request.to_int(), 0);
        EXPECT_EQ(gml::BuiltinGlobals::working_directory.as_string(), u".");
        // The stop freed the value pools, so the colour constants have to be made anew by each
        // start.
        EXPECT_TRUE(gml::GMLColourConstants::c_red.holds_value());
        EXPECT_EQ(gml::GMLColourConstants::c_red.as_color()->red, 1.0);
        EXPECT_EQ(gml::GetSpriteHandle(13), spr::constant::GuardStand.as_sprite());
        // Leaves a mark for the next round to miss: round 0 writes 0 here, and round 1 must find
        // type None again, which shows that the globals are new and not carried over.
        gml::globalVar(100)->assign_int(round);
        gml::stopGMLSimulation();
        EXPECT_EQ(gml::globalVariableTable(), nullptr);
    }
}

} // namespace
