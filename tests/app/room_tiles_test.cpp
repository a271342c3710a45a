/*
 * Checks how room tiles are layered, drawn, counted against their atlas and saved, and how rooms
 * take and give back clusters. The fixture installs a sprite manager and asset tables for the
 * drawing code to find, and takes them out again after each test. Drawing is judged by the quads
 * left in the sprite manager, ownership by the use count of atlas 0. The save test writes one list
 * and reads it into a second, so both hold uses at the same time.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/atlas_manager.h"
#include "app/cluster_manager.h"
#include "app/data/asset_records.h"
#include "app/data/byte_stream.h"
#include "app/drawing_builtins.h"
#include "app/room_manager.h"
#include "app/sprite_manager.h"
#include "app/tile_layer_list.h"
#include "gml/asset_tables.h"
#include "gml/globals.h"
#include "gml/instance_record.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"
#include "tests/app/sprite_world.h"

namespace {

using vtest::SpriteWorld;

// The tiles and rooms of the sprite world, drawn through its sprite manager; background 0 "bg"
// lies on atlas 0 "main".
class RoomTiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sprites = world.makeSprites();
        gml::installSpriteManager(sprites.get());
        gml::installAssetTables(&world.m_tables);
    }
    void TearDown() override
    {
        gml::installAssetTables(nullptr);
        gml::installSpriteManager(nullptr);
    }
    // The x of every quad drawn since the last call.
    std::vector<float> drawnX()
    {
        std::vector<float> xs;
        for (uint32_t q = 0; q < sprites->GetQuadCount(); ++q)
            xs.push_back(sprites->GetQuad(q).m_x);
        sprites->Flush();
        return xs;
    }
    // Looking an atlas up with false does not load it: the room test reads a null m_cluster
    // through the same call.
    int32_t mainUses() { return world.m_atlases.GetAtlas(0, false)->m_useCount; }

    SpriteWorld world;
    // Declared after the world, so it is destroyed before the world that made it.
    std::unique_ptr<SpriteManager> sprites;
};

TEST_F(RoomTiles, LayersDrawFromTheirDepthRangeInIdOrderSkippingHiddenOnes)
{
    TileLayerList tiles(&world.m_atlases);
    const struct
    {
        int32_t x, depth;
    } added[] = {{10, 200}, {20, 100}, {30, 80}, {40, 60}, {50, 50}, {41, 60}, {60, 40}, {11, 200}};
    for (const auto& a : added)
        tiles.AddTile(a.x, 0, 0, 0, 0, 4, 2, a.depth, 1.0f);
    // Eight tiles on six distinct depths: 200 and 60 each hold two.
    ASSERT_EQ(tiles.layers().size(), 6u);
    tiles.HideLayer(80);
    tiles.HideLayer(7); // no such layer
    tiles.Draw(INT_MAX, 100);
    EXPECT_EQ(drawnX(), (std::vector<float>{10, 11, 20}));
    // The first bound is left out and the second is included: depth 100 was drawn by the call
    // before and is not drawn again, while depth 50 is. Depth 80 is hidden and 40 lies below the
    // range.
    tiles.Draw(100, 50);
    EXPECT_EQ(drawnX(), (std::vector<float>{40, 41, 50}));
    tiles.ShowLayer(80);
    tiles.Draw(100, 50);
    EXPECT_EQ(drawnX(), (std::vector<float>{30, 40, 41, 50}));
    // A background the tables lack draws nothing.
    TileLayerList missing;
    missing.AddTile(0, 0, 7, 0, 0, 4, 2, 0, 1.0f);
    missing.Draw(INT_MAX, INT_MIN);
    EXPECT_TRUE(drawnX().empty());
}

TEST_F(RoomTiles, EachTileHoldsOneUseOfItsBackgroundsAtlasUntilCleared)
{
    TileLayerList tiles(&world.m_atlases);
    EXPECT_EQ(tiles.AddTileId(0, 0, 0, 0, 0, 4, 2, 5, 1.0f), 0);
    EXPECT_EQ(tiles.AddTileId(4, 0, 0, 0, 0, 4, 2, 5, 1.0f), 1);
    EXPECT_EQ(mainUses(), 2);
    tiles.Clear();
    EXPECT_EQ(mainUses(), 0);
    // Clear starts the ids again at 0 as well as giving back the uses.
    EXPECT_EQ(tiles.AddTileId(0, 0, 0, 0, 0, 4, 2, 5, 1.0f), 0);
}

TEST_F(RoomTiles, WrittenTilesReadBackAndEveryCutStreamFails)
{
    TileLayerList tiles(&world.m_atlases);
    for (int32_t depth : {5, 9, 5, 7})
        tiles.AddTile(depth, 1, 0, 1, 0, 2, 2, depth, 0.5f);
    tiles.HideLayer(7);
    ByteStream stream;
    ASSERT_EQ(stream.Allocate(0), 0u);
    ByteStreamWriter out(stream);
    tiles.Write(out);
    const int32_t size = out.GetPosition();
    // An 8-byte head, four tiles of 40 bytes, a 4-byte layer count and three layer records of 5
    // bytes: 187 bytes.
    ASSERT_EQ(size, 8 + 4 * 40 + 4 + 3 * 5);

    TileLayerList read(&world.m_atlases);
    // The writer left the position at its end. Rewinding and setting the size lets the reader see
    // exactly the written bytes.
    stream.position = 0;
    stream.size = size;
    ByteStreamReader in(stream);
    ASSERT_EQ(read.Read(in), 0u);
    EXPECT_EQ(read.nextTileId(), 4);
    std::vector<std::pair<int32_t, int32_t>> order; // (depth, id) in layer order
    for (const TileLayer* layer : read.layers())
        for (const Tile* tile : layer->tiles)
            order.emplace_back(layer->depth, tile->id);
    // Ids follow the order of adding, so depths 5, 9, 5, 7 got ids 0 to 3. Layers run from the
    // greatest depth down, and the two tiles at depth 5 stay in id order.
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{9, 1}, {7, 3}, {5, 0}, {5, 2}}));
    EXPECT_EQ(read.layers().front()->hidden, 0);
    EXPECT_EQ((*std::next(read.layers().begin()))->hidden, 1);
    EXPECT_EQ(read.allTiles().front()->alpha, 0.5f);
    EXPECT_EQ(read.AddTileId(0, 0, 0, 0, 0, 1, 1, 1, 1.0f), 4);
    // Four uses from the written list, four from the one read back and one from the tile just
    // added.
    EXPECT_EQ(mainUses(), 9);

    // The first failed read must also drop the five tiles the list already held, not just those it
    // had begun to read.
    for (int32_t cut = 0; cut < size; ++cut) {
        stream.position = 0;
        stream.size = cut;
        ByteStreamReader shortened(stream);
        EXPECT_NE(read.Read(shortened), 0u) << cut;
        EXPECT_TRUE(read.allTiles().empty());
        EXPECT_TRUE(read.layers().empty());
    }
    // Only the written list's four uses remain, so failed reads gave back whatever they took.
    EXPECT_EQ(mainUses(), 4);
    // A layer record whose depth no tile has is skipped.
    const int32_t strayLayer[] = {1, 3, 6};
    // 187 - 19 = 168 is where the layer count lies. The two writes make it 1 and set the first
    // record's depth to 6, while the tiles have depths 5, 7 and 9.
    stream.position = size - 4 - 15;
    stream.size = size;
    ByteStreamWriter patch(stream);
    patch.Write(&strayLayer[0], 4);
    patch.Write(&strayLayer[2], 4);
    stream.position = 0;
    ByteStreamReader stray(stream);
    EXPECT_EQ(read.Read(stray), 0u);
    EXPECT_EQ(read.allTiles().size(), 4u);
    stream.Close();
}

TEST_F(RoomTiles, ABackgroundPartTurnedAQuarterTakesItsCornersCounterClockwise)
{
    const gml::GMLColor c1{0.1, 0.0, 0.0}, c2{0.2, 0.0, 0.0}, c3{0.3, 0.0, 0.0}, c4{0.4, 0.0, 0.0};
    // The 2 x 2 part scaled by 2 and 3 gives a quad of 4 x 6. The position is kept apart from the
    // turn, and y changes sign.
    draw_background_general(gml::GetBackgroundHandle(0), 1, 0, 2, 2, 30, 40, 2.0, 3.0, -90.0, c1, c2, c3, c4, 0.5);
    ASSERT_EQ(sprites->GetQuadCount(), 1u);
    const SpriteQuad& quad = sprites->GetQuad(0);
    EXPECT_EQ(quad.m_sine, -1.0f);
    EXPECT_NEAR(quad.m_cosine, 0.0f, 1e-6);
    EXPECT_EQ(quad.m_width, 4.0f);
    EXPECT_EQ(quad.m_height, 6.0f);
    EXPECT_EQ(quad.m_x, 30.0f);
    EXPECT_EQ(quad.m_y, -40.0f);
    // The quad's corners: top-left, bottom-left, top-right, bottom-right.
    const float expected[4] = {0.1f, 0.2f, 0.4f, 0.3f};
    // In the quad's own corner order the colours read c1, c2, c4, c3, which is c1 to c4 going
    // round from top-left by way of bottom-left.
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_FLOAT_EQ(quad.m_colors[corner][0], expected[corner]) << corner;
        EXPECT_EQ(quad.m_colors[corner][3], 0.5f) << corner;
    }
    draw_background_general(gml::GetBackgroundHandle(1), 0, 0, 2, 2, 0, 0, 1, 1, 0, c1, c2, c3, c4, 1);
    draw_background_general(nullptr, 0, 0, 2, 2, 0, 0, 1, 1, 0, c1, c2, c3, c4, 1);
    EXPECT_EQ(sprites->GetQuadCount(), 1u);
}

// Rooms 1 (A) and 2 (B) list clusters that are atlas references; room 68 lists none.
TEST_F(RoomTiles, RoomSixtyEightKeepsTheClustersOfTheRoomItWasEnteredFrom)
{
    // The return type must be a reference: a deduced one would copy the vector, and the
    // assignments below would miss the table.
    const auto names = [&](int32_t room) -> std::vector<std::string>& {
        return const_cast<RoomRecord*>(world.m_tables.GetRoom(room))->clusterNames;
    };
    names(1) = {"AssetScripts/main.ags"};
    names(2) = {"AssetScripts/doors.ags"};
    RoomManager::SetStartRoomSleep(0);
    RoomManager rooms;
    rooms.SetAssetManagers(&world.m_clusters, &world.m_atlases);
    // LoadRoom takes no argument, so the room global has to be set first. A failed ASSERT here
    // leaves only the lambda, not the test.
    const auto enter = [&](int32_t room) {
        gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
        ASSERT_TRUE(rooms.LoadRoom());
    };
    rooms.LoadRoomClusters(-1, 1);
    const uint32_t loaded = world.m_clusters.GetLoadedCount();
    EXPECT_EQ(mainUses(), 1);
    // Going back and forth between 1 and 68 must neither add a use nor load or drop a cluster.
    for (int32_t room : {1, 68, 1, 68}) {
        enter(room);
        EXPECT_EQ(mainUses(), 1) << room;
        EXPECT_EQ(world.m_clusters.GetLoadedCount(), loaded) << room;
    }
    EXPECT_EQ(rooms.GetSavedRoom(), 1);
    // Room 2 is entered from 68, so the clusters kept for room 1 are given back only now: atlas 0
    // loses its cluster, atlas 1 gains a use, and the saved room returns to -1.
    enter(2);
    EXPECT_EQ(mainUses(), 0);
    EXPECT_EQ(world.m_atlases.GetAtlas(0, false)->m_cluster, nullptr);
    EXPECT_EQ(world.m_atlases.GetAtlas(1, false)->m_useCount, 1);
    EXPECT_NE(world.m_atlases.GetAtlas(1, false)->m_cluster, nullptr);
    EXPECT_EQ(rooms.GetSavedRoom(), -1);
}

} // namespace
