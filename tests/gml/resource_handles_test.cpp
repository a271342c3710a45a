/*
 * Checks how a resource index is turned into a counted handle and who owns each reference. The Get
 * functions return a pointer whose first reference belongs to a process-wide table, while the New
 * functions give that reference to the caller. The expected counts therefore depend on no other
 * holder of the same index being alive when a test runs.
 */
#include <gtest/gtest.h>

#include "gml/resource_handles.h"

using namespace gml;

TEST(ResourceHandles, EachIndexHasOneHandleMadeOnFirstUse)
{
    ResourceHandle* sprite = GetSpriteHandle(12);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(GetSpriteHandle(12), sprite);
    EXPECT_EQ(sprite->refCount, 1);
    EXPECT_EQ(sprite->index, 12);
    EXPECT_EQ(SpriteHandleTable.at(12), sprite);

    ResourceHandle* background = GetBackgroundHandle(12);
    EXPECT_NE(background, sprite);
    EXPECT_EQ(GetBackgroundHandle(12), background);
    EXPECT_EQ(background->refCount, 1);

    IndexRecord* room = GetRoomRef(16);
    EXPECT_EQ(GetRoomRef(16), room);
    EXPECT_EQ(room->index, 16);
    EXPECT_EQ(RoomRefTable.at(16), room);
}

TEST(ResourceHandles, IndicesOutsideTheTablesAnswerNull)
{
    struct Case
    {
        int32_t index;
        bool sprite, background, room;
    };
    // The rows sit on the edges of the tables: 163 is the last room, 303 the last background and
    // 843 the last sprite, so 304 yields a sprite handle and nothing else.
    const Case cases[] = {
        {-1, false, false, false}, {0, true, true, true},     {163, true, true, true},
        {164, true, true, false},  {303, true, true, false},  {304, true, false, false},
        {843, true, false, false}, {844, false, false, false}, {INT32_MAX, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSpriteHandle(c.index) != nullptr, c.sprite) << c.index;
        EXPECT_EQ(GetBackgroundHandle(c.index) != nullptr, c.background) << c.index;
        EXPECT_EQ(GetRoomRef(c.index) != nullptr, c.room) << c.index;
    }
}

TEST(ResourceHandles, NewHandlesCarryTheCallersReferenceAndTheLastReleaseDeletesThem)
{
    ResourceHandle* handle = NewSpriteHandle(900);
    EXPECT_EQ(handle->refCount, 1);
    EXPECT_EQ(handle->index, 900);
    handle->addRef();
    handle->release();
    EXPECT_EQ(handle->refCount, 1);
    handle->release(); // deleted: ASan would report a later use

    IndexRecord* room = NewRoomRef(200);
    EXPECT_EQ(room->index, 200);
    delete room;
}

TEST(ResourceHandles, ClearingATableGivesUpItsShareOfEveryHandle)
{
    ResourceHandle* kept = GetSpriteHandle(5);
    kept->addRef(); // a value's share
    GetSpriteHandle(6);
    SpriteHandleTable.clear();
    EXPECT_EQ(SpriteHandleTable.at(5), nullptr);
    // The count was 2, one for the table and one added above. Clearing takes the table's, so kept
    // stays valid until the release below.
    EXPECT_EQ(kept->refCount, 1);
    // kept is still allocated, so the new handle cannot have reused its address and the pointers
    // can be compared.
    EXPECT_NE(GetSpriteHandle(5), kept);
    kept->release();

    GetRoomRef(3);
    RoomRefTable.clear();
    EXPECT_EQ(RoomRefTable.at(3), nullptr);
    SpriteTable table;
    table.store(2, NewSpriteHandle(2));
    EXPECT_EQ(table.at(2)->index, 2);
    table.clear();
}
