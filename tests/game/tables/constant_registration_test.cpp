/*
 * Checks that the name constants and the resource tables agree on the record behind an index. Each
 * test runs one binding function on the small tables held by the fixture, then compares pointers,
 * indices and reference counts. For sprites, backgrounds and rooms, a constant, a table slot and a
 * converted number must lead to the same record. Sounds and fonts are checked through the
 * constants' own holders, and their tests end by freeing them.
 */
#include "game/tables/constants.h"
#include "names/backgrounds.h"
#include "game/tables/constant_registration.h"
#include "names/fonts.h"
#include "names/rooms.h"
#include "names/sounds.h"
#include "names/sprites.h"
#include "gml/resource_handles.h"
#include "tests/game/support/game_data.h"

#include <gtest/gtest.h>

namespace {

// Every test binds afresh; binding sprites, backgrounds or rooms again releases what an earlier
// binding left. Sounds and fonts are bound once per program and released again.
struct ConstantRegistration : testing::Test
{
    // Constructed before the test body, so the asset tables are installed when the body binds its
    // constants.
    vtest::GameData data;
};

TEST_F(ConstantRegistration, ANamedSpriteSharesItsHandleWithTheTable)
{
    SpriteConstantsInit();
    gml::ResourceHandle* named = gml::GetSpriteHandle(spr::GuardStand);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named, spr::constant::GuardStand.as_sprite());
    // One reference belongs to the handle table and one to the constant; the unnamed sprite 14
    // below has only the table's.
    EXPECT_EQ(named->refCount, 2);
    EXPECT_EQ(named->index, 13);
    // A plain number converts to the shared handle and not to a new one.
    EXPECT_EQ(gml::GMLVarHandle::from_int(13).as_sprite(), named);
    for (const GameConstant& constant : spr::kConstants) {
        ASSERT_EQ(constant.holder->type(), gml::GMLVarKind::Sprite) << constant.index;
        ASSERT_EQ(constant.holder->as_sprite(), gml::SpriteHandleTable.at(constant.index)) << constant.index;
    }
}

TEST_F(ConstantRegistration, UnnamedSpritesGetTheirHandlesByExistenceOrOnDemand)
{
    SpriteConstantsInit();
    gml::ResourceHandle* existing = gml::SpriteHandleTable.at(14);
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->refCount, 1);
    EXPECT_EQ(gml::GetSpriteHandle(14), existing);

    // Sprite 15 is neither named nor in the asset tables, so its slot stays empty until
    // GetSpriteHandle fills it. The second request returns the same handle and leaves the count at
    // 1, so looking a handle up takes no reference.
    EXPECT_EQ(gml::SpriteHandleTable.at(15), nullptr);
    gml::ResourceHandle* made = gml::GetSpriteHandle(15);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->refCount, 1);
    EXPECT_EQ(gml::GetSpriteHandle(15), made);
    EXPECT_EQ(made->refCount, 1);
}

TEST_F(ConstantRegistration, BackgroundsBindAsSpritesDo)
{
    BackgroundConstantsInit();
    gml::ResourceHandle* named = gml::GetBackgroundHandle(bg::Background0);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named, bg::constant::Background0.as_background());
    EXPECT_EQ(named->refCount, 2);
    EXPECT_EQ(gml::GMLVarHandle::from_int(0).as_background(), named);

    // Background 11 is named but not in the asset tables: it still has its handle.
    gml::ResourceHandle* absent = gml::IndexHandleTable.at(bg::Background11);
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent, bg::constant::Background11.as_background());
    EXPECT_EQ(absent->refCount, 2);

    gml::ResourceHandle* existing = gml::IndexHandleTable.at(1);
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->refCount, 1);
    // Background 2 is in neither the names nor the asset tables, so binding leaves its slot empty.
    EXPECT_EQ(gml::IndexHandleTable.at(2), nullptr);
}

TEST_F(ConstantRegistration, RoomConstantsHoldTheTablesRecords)
{
    InitRoomRefs();
    gml::IndexRecord* boot = gml::GetRoomRef(rm::Boot);
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot, rm::constant::Boot.as_room());
    EXPECT_EQ(boot->index, 16);
    EXPECT_EQ(gml::GMLVarHandle::from_int(16).as_room(), boot);
    for (const GameConstant& constant : rm::kConstants)
        ASSERT_EQ(constant.holder->as_room(), gml::RoomRefTable.at(constant.index)) << constant.index;

    // An unnamed room's record is made once and shared by every value of the room.
    EXPECT_EQ(gml::RoomRefTable.at(17), nullptr);
    // Room 17 is absent from the asset tables too, so this first request makes the record. The
    // value 17.6 below must also reach it, which shows that the fraction is dropped: rounding
    // would give 18.
    gml::IndexRecord* unnamed = gml::GetRoomRef(17);
    EXPECT_EQ(gml::GetRoomRef(17), unnamed);
    EXPECT_EQ(gml::GMLVarHandle::from_real(17.6).as_room(), unnamed);
}

TEST_F(ConstantRegistration, SoundConstantsHaveRecordsOfTheirOwnThatCopiesShare)
{
    SoundConstantsInit();
    EXPECT_EQ(snd::constant::TrackShop.as_sound()->index, 109);
    EXPECT_NE(snd::constant::Punch1.as_sound(), snd::constant::Punch2.as_sound());
    for (const GameConstant& constant : snd::kConstants) {
        ASSERT_EQ(constant.holder->type(), gml::GMLVarKind::Sound);
        ASSERT_EQ(constant.holder->as_sound()->index, constant.index);
        // A count of 1 means the constant is the sole user of its record, unlike a named sprite,
        // whose handle the table shares.
        ASSERT_EQ(constant.holder->use_count(), 1);
    }
    gml::GMLVarHandle copy = gml::GMLVarHandle::from_type(gml::GMLVarKind::None);
    copy.assign(snd::constant::TrackShop);
    EXPECT_EQ(copy.as_sound(), snd::constant::TrackShop.as_sound());
    // Releasing the copy must leave the record alive for the constant, which the next line reads
    // through.
    copy.release();
    EXPECT_EQ(snd::constant::TrackShop.as_sound()->index, 109);

    // This record belongs to none of the constants, so the test deletes it itself.
    gml::GMLVarHandle made = MakeSoundConstant(5);
    EXPECT_EQ(made.type(), gml::GMLVarKind::Sound);
    EXPECT_EQ(made.use_count(), 1);
    delete made.as_sound();
    SoundConstantsFree();
}

TEST_F(ConstantRegistration, FontConstantsHoldTheirIndices)
{
    FontConstantsInit();
    // Only kind and index are checked here; sharing and use counts are covered by the sound test.
    for (const GameConstant& constant : fnt::kConstants) {
        ASSERT_EQ(constant.holder->type(), gml::GMLVarKind::Font);
        ASSERT_EQ(constant.holder->as_font()->index, constant.index);
    }
    EXPECT_EQ(fnt::constant::Font11.as_font()->index, 11);
    FontConstantsFree();
}

} // namespace
