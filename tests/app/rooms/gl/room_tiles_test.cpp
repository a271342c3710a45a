/*
 * Checks tile layers, the drawing built-ins and room changes against one small world of assets.
 * The fixture points the shared services at its sprite manager and tables, which is how the free
 * drawing functions reach them without being passed any. Results are read back as the quads
 * waiting in the sprite manager, as the layer and tile lists, or as the use count of atlas 0. The
 * tile_add test also needs a room manager, installed by the test itself, and a loaded room, since
 * new tiles go to the current room's list.
 */
#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/cluster_manager.h"
#include "app/drawing/atlas_manager.h"
#include "app/drawing/drawing_builtins.h"
#include "app/drawing/sprite_manager.h"
#include "app/rooms/room_instance.h"
#include "app/rooms/room_manager.h"
#include "app/rooms/tile_builtins.h"
#include "app/rooms/tile_layer_list.h"
#include "assets/asset_records.h"
#include "assets/byte_stream.h"
#include "gml/asset_tables.h"
#include "gml/globals.h"
#include "gml/instance_record.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "tests/app/support/sprite_world.h"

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
        // The services get plain pointers, and the fixture keeps ownership. They have to be
        // cleared before the fixture's members are destroyed.
        gml::shellServices().sprites = sprites.get();
        gml::shellServices().assetTables = &world.m_tables;
    }
    void TearDown() override
    {
        // The tile_add test installs a room manager that is local to its body. Installing an empty
        // set here keeps that pointer from reaching the next test.
        shell::installDrawingManagers({});
        gml::shellServices().assetTables = nullptr;
        gml::shellServices().sprites = nullptr;
    }
    // The x of every quad drawn since the last call.
    std::vector<float> drawnX()
    {
        std::vector<float> xs;
        for (uint32_t q = 0; q < sprites->GetQuadCount(); ++q)
            xs.push_back(sprites->GetQuad(q).m_x);
        // Without the flush, quads from one draw would be counted again by the next call.
        sprites->Flush();
        return xs;
    }
    int32_t mainUses() { return world.m_atlases.GetAtlas(0, false)->m_useCount; }

    SpriteWorld world;
    // Members are destroyed in reverse order, so the sprite manager goes before the world it came
    // from.
    std::unique_ptr<shell::SpriteManager> sprites;
};

TEST_F(RoomTiles, LayersDrawFromTheirDepthRangeInIdOrderSkippingHiddenOnes)
{
    shell::TileLayerList tiles(&world.m_atlases);
    const struct
    {
        int32_t x, depth;
    } added[] = {{10, 200}, {20, 100}, {30, 80}, {40, 60}, {50, 50}, {41, 60}, {60, 40}, {11, 200}};
    // Tiles arrive with their depths mixed: x 11 comes last yet must join x 10 on layer 200 and be
    // drawn before x 20.
    for (const auto& a : added)
        tiles.AddTile(a.x, 0, 0, 0, 0, 4, 2, a.depth, 1.0f);
    ASSERT_EQ(tiles.layers().size(), 6u);
    tiles.HideLayer(80);
    tiles.HideLayer(7); // no such layer
    tiles.Draw(INT_MAX, 100);
    EXPECT_EQ(drawnX(), (std::vector<float>{10, 11, 20}));
    // A draw covers depths below the first bound down to and including the second. Adjoining calls
    // such as (INT_MAX, 100) and (100, 50) therefore draw layer 100 once.
    tiles.Draw(100, 50);
    EXPECT_EQ(drawnX(), (std::vector<float>{40, 41, 50}));
    tiles.ShowLayer(80);
    tiles.Draw(100, 50);
    EXPECT_EQ(drawnX(), (std::vector<float>{30, 40, 41, 50}));
    // A background the tables lack draws nothing.
    shell::TileLayerList missing;
    missing.AddTile(0, 0, 7, 0, 0, 4, 2, 0, 1.0f);
    missing.Draw(INT_MAX, INT_MIN);
    EXPECT_TRUE(drawnX().empty());
}

TEST_F(RoomTiles, EachTileHoldsOneUseOfItsBackgroundsAtlasUntilCleared)
{
    shell::TileLayerList tiles(&world.m_atlases);
    EXPECT_EQ(tiles.AddTileId(0, 0, 0, 0, 0, 4, 2, 5, 1.0f), 0);
    EXPECT_EQ(tiles.AddTileId(4, 0, 0, 0, 0, 4, 2, 5, 1.0f), 1);
    EXPECT_EQ(mainUses(), 2);
    tiles.Clear();
    EXPECT_EQ(mainUses(), 0);
    // The id counter is back at 0 after Clear, so ids are unique only between clears.
    EXPECT_EQ(tiles.AddTileId(0, 0, 0, 0, 0, 4, 2, 5, 1.0f), 0);
}

TEST_F(RoomTiles, WrittenTilesReadBackAndEveryCutStreamFails)
{
    shell::TileLayerList tiles(&world.m_atlases);
    for (int32_t depth : {5, 9, 5, 7})
        tiles.AddTile(depth, 1, 0, 1, 0, 2, 2, depth, 0.5f);
    tiles.HideLayer(7);
    ByteStream stream;
    ASSERT_EQ(stream.Allocate(0), 0u);
    ByteStreamWriter out(stream);
    tiles.Write(out);
    const int32_t size = out.GetPosition();
    // 8 bytes of head, 4 * 40 of tiles, 4 for the layer count and 3 * 5 of layers make 187. A
    // change in the saved form shows here first.
    ASSERT_EQ(size, 8 + 4 * 40 + 4 + 3 * 5);

    shell::TileLayerList read(&world.m_atlases);
    stream.position = 0;
    stream.size = size;
    ByteStreamReader in(stream);
    ASSERT_EQ(read.Read(in), 0u);
    EXPECT_EQ(read.nextTileId(), 4);
    std::vector<std::pair<int32_t, int32_t>> order; // (depth, id) in layer order
    for (const shell::TileLayer* layer : read.layers())
        for (const shell::Tile* tile : layer->tiles)
            order.emplace_back(layer->depth, tile->id);
    // The tiles were added at depths 5, 9, 5, 7 as ids 0 to 3. Greatest depth first, then lowest
    // id, gives 1, 3, 0, 2.
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{9, 1}, {7, 3}, {5, 0}, {5, 2}}));
    EXPECT_EQ(read.layers().front()->hidden, 0);
    EXPECT_EQ((*std::next(read.layers().begin()))->hidden, 1);
    EXPECT_EQ(read.allTiles().front()->alpha, 0.5f);
    // The counter is restored with the tiles, so a tile added after loading cannot take an id
    // already in use.
    EXPECT_EQ(read.AddTileId(0, 0, 0, 0, 0, 1, 1, 1, 1.0f), 4);
    // 4 written, 4 read and 1 added: reading takes uses of its own for the second list.
    EXPECT_EQ(mainUses(), 9);

    // Each length from 0 to 186 ends somewhere inside the head, a tile, the layer count or a layer
    // record. A failed read must leave the list empty, not half filled.
    for (int32_t cut = 0; cut < size; ++cut) {
        stream.position = 0;
        stream.size = cut;
        ByteStreamReader shortened(stream);
        EXPECT_NE(read.Read(shortened), 0u) << cut;
        EXPECT_TRUE(read.allTiles().empty());
        EXPECT_TRUE(read.layers().empty());
    }
    EXPECT_EQ(mainUses(), 4);
    // A layer record whose depth no tile has is skipped.
    const int32_t strayLayer[] = {1, 3, 6};
    // Byte 168 holds the layer count. It becomes 1, and the depth after it becomes 6, which none
    // of the tiles at 5, 7 and 9 has. The size is set again because the last cut left it at 186.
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

// Each tile once went into its layer by a sort of the whole layer, and each new layer by a sort of
// all layers: 50,000 tiles took minutes. The time is vellmark-bench's figure; here the order.
TEST_F(RoomTiles, FiftyThousandTilesReadBackInDepthAndIdOrder)
{
    // Even n goes to depth -1 and odd n to depth n. That gives 25,000 layers of one tile each and
    // one layer of 25,000 tiles, so both the search for a layer and the insertion into one are
    // exercised.
    constexpr int32_t kTiles = 50000;
    shell::TileLayerList tiles(&world.m_atlases);
    // Half in one layer, half in a layer each, depths rising so that every layer goes last.
    for (int32_t n = 0; n < kTiles; ++n)
        tiles.AddTile(n, 0, 0, 0, 0, 1, 1, n % 2 ? n : -1, 1.0f);
    ByteStream stream;
    ASSERT_EQ(stream.Allocate(0), 0u);
    ByteStreamWriter out(stream);
    tiles.Write(out);
    stream.size = out.GetPosition();
    stream.position = 0;
    shell::TileLayerList read(&world.m_atlases);
    ByteStreamReader in(stream);
    ASSERT_EQ(read.Read(in), 0u);
    // 25,000 odd depths and the shared -1 make 25,001 layers, from 49,999 at the front to -1 at
    // the back.
    ASSERT_EQ(read.layers().size(), size_t(kTiles / 2 + 1));
    EXPECT_EQ(read.layers().front()->depth, kTiles - 1);
    EXPECT_EQ(read.layers().back()->depth, -1);
    EXPECT_TRUE(std::is_sorted(read.layers().begin(), read.layers().end(),
                               [](const shell::TileLayer* a, const shell::TileLayer* b) { return a->depth > b->depth; }));
    const std::list<shell::Tile*>& shared = read.layers().back()->tiles;
    EXPECT_EQ(shared.size(), size_t(kTiles / 2));
    EXPECT_TRUE(std::is_sorted(shared.begin(), shared.end(), [](const shell::Tile* a, const shell::Tile* b) { return a->id < b->id; }));
    // A reader bounded below the count refuses it.
    stream.position = 0;
    ByteStreamReader bounded(stream);
    // The limit is 49,999 for a stream of 50,000 tiles. The refusal also empties the list filled
    // by the read before.
    EXPECT_NE(read.Read(bounded, kTiles - 1), 0u);
    EXPECT_TRUE(read.allTiles().empty());
    stream.Close();
}

TEST_F(RoomTiles, ABackgroundPartTurnedAQuarterTakesItsCornersCounterClockwise)
{
    const gml::GMLColor c1{0.1, 0.0, 0.0}, c2{0.2, 0.0, 0.0}, c3{0.3, 0.0, 0.0}, c4{0.4, 0.0, 0.0};
    // The part starts at (1, 0) and is 2 x 2. Scales 2 and 3 make it 4 x 6 whatever the turn,
    // which is held apart as sine and cosine.
    draw_background_general(gml::GetBackgroundHandle(0), 1, 0, 2, 2, 30, 40, 2.0, 3.0, -90.0, c1, c2, c3, c4, 0.5);
    ASSERT_EQ(sprites->GetQuadCount(), 1u);
    const shell::SpriteQuad& quad = sprites->GetQuad(0);
    EXPECT_EQ(quad.m_sine, -1.0f);
    EXPECT_NEAR(quad.m_cosine, 0.0f, 1e-6);
    EXPECT_EQ(quad.m_width, 4.0f);
    EXPECT_EQ(quad.m_height, 6.0f);
    EXPECT_EQ(quad.m_x, 30.0f);
    EXPECT_EQ(quad.m_y, -40.0f);
    // The quad's corners: top-left, bottom-left, top-right, bottom-right.
    const float expected[4] = {0.1f, 0.2f, 0.4f, 0.3f};
    // Entries 2 and 3 of the expected colours are c4 and c3: the quad lists its corners by column,
    // while the arguments go round the part.
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_FLOAT_EQ(quad.m_colors[corner][0], expected[corner]) << corner;
        EXPECT_EQ(quad.m_colors[corner][3], 0.5f) << corner;
    }
    // The count stays at 1 because nothing was flushed: that quad is the first draw's, and these
    // two calls add none.
    draw_background_general(gml::GetBackgroundHandle(1), 0, 0, 2, 2, 0, 0, 1, 1, 0, c1, c2, c3, c4, 1);
    draw_background_general(nullptr, 0, 0, 2, 2, 0, 0, 1, 1, 0, c1, c2, c3, c4, 1);
    EXPECT_EQ(sprites->GetQuadCount(), 1u);
}

// The copies cover the current room (64 x 64) from a first column and row before it, placed so
// that one stands at (x, y).
TEST_F(RoomTiles, ATiledSpriteCoversTheCurrentRoomFromItsFirstColumnAndRow)
{
    // The area covered comes from the room global, so it must be set before drawing.
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(1));
    const struct
    {
        double x, y;
        std::vector<float> columns, rows;
    } cases[] = {
        {-10, 0, {-42, -10, 22, 54, 86}, {0, 16, 32, 48, 64}},
        {10, 5, {-22, 10, 42, 74}, {-11, 5, 21, 37, 53, 69}},
        {32, -16, {-32, 0, 32, 64}, {-16, 0, 16, 32, 48, 64}},
        {0, 0.5, {0, 32, 64}, {-16, 0, 16, 32, 48, 64}},
    };
    // The sprite is 32 x 16. A coordinate of 0 starts at 0, and the others start a further step
    // back: 10 gives 10 - 32 = -22, and 0.5 counts as 0 for the place but still adds the row at
    // -16. Copies go on to the first one at or past 64, so x = 10 ends at 74.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        draw_sprite_tiled(gml::GetSpriteHandle(SpriteWorld::kBigDoor), 0, c.x, c.y);
        // Must stop the test on a mismatch, as the loop below indexes the expected lists by the
        // quad number.
        ASSERT_EQ(sprites->GetQuadCount(), c.columns.size() * c.rows.size());
        for (size_t q = 0; q < sprites->GetQuadCount(); ++q) {
            const shell::SpriteQuad& quad = sprites->GetQuad(uint32_t(q));
            // Quads come row by row. With four columns, quad 6 is column 6 % 4 = 2 and row 6 / 4 =
            // 1, which is (42, 5) in the second case.
            EXPECT_EQ(quad.m_x, c.columns[q % c.columns.size()]);
            EXPECT_EQ(-quad.m_y, c.rows[q / c.columns.size()]);
            EXPECT_EQ(quad.m_width, 32.0f);
            EXPECT_EQ(quad.m_height, 16.0f);
            EXPECT_EQ(quad.m_colors[3][3], 1.0f);
        }
        sprites->Flush();
    }
    // A sprite 0 wide, a position that is not finite, or no room of the tables: nothing, and an
    // end.
    draw_sprite_tiled(gml::GetSpriteHandle(SpriteWorld::kFlatDoor), 0, 3, 3);
    draw_sprite_tiled(gml::GetSpriteHandle(SpriteWorld::kBigDoor), 0, std::numeric_limits<double>::infinity(), 0);
    draw_sprite_tiled(gml::GetSpriteHandle(SpriteWorld::kBigDoor), 0, 0, std::numeric_limits<double>::quiet_NaN());
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(5));
    draw_sprite_tiled(gml::GetSpriteHandle(SpriteWorld::kBigDoor), 0, 0, 0);
    EXPECT_EQ(sprites->GetQuadCount(), 0u);
}

// tile_add truncates each number toward zero and makes the tile opaque; the layers are the
// current room's.
TEST_F(RoomTiles, AddedTilesTakeTruncatedNumbersOnTheCurrentRoomsLayers)
{
    gml::ResourceHandle* bg = gml::GetBackgroundHandle(0);
    // Without a room to take the tile the result is -1, which cannot be mistaken for an id, as ids
    // start at 0.
    EXPECT_EQ(tile_add(bg, 0, 0, 4, 2, 0, 0, 0), -1); // no room manager
    shell::RoomManager::SetStartRoomSleep(0);
    shell::RoomManager rooms;
    rooms.SetAssetManagers(&world.m_clusters, &world.m_atlases);
    // Installing the manager is not enough: until LoadRoom has run there is no current room, and
    // the next calls must cope with that.
    shell::installDrawingManagers({.m_rooms = &rooms});
    EXPECT_EQ(tile_add(bg, 0, 0, 4, 2, 0, 0, 0), -1); // no current room
    tile_layer_hide(0);
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(1));
    ASSERT_TRUE(rooms.LoadRoom());
    // A reference into the loaded room, so the tiles and hidden flags set by the calls below show
    // up through it.
    const shell::TileLayerList& layers = rooms.GetCurrentRoom()->tileLayers;

    // The arguments are the part's left, top, width and height, then x, y and depth. Rounding down
    // would give -2, -4 and -1 where truncation gives -1, -3 and 0.
    EXPECT_EQ(tile_add(bg, 1.9, -1.9, 4.5, 2.99, 10.9, -3.7, -0.5), 0);
    // NaN and 3e9 have no int32 value, and both are expected to become INT32_MIN rather than stop
    // the tile from being added.
    EXPECT_EQ(tile_add(bg, 0, 0, 4, 2, std::numeric_limits<double>::quiet_NaN(), 3e9, 7), 1);
    ASSERT_EQ(layers.allTiles().size(), 2u);
    const shell::Tile& first = *layers.allTiles().front();
    const shell::Tile expected{0, 10, -3, 0, 1, -1, 4, 2, 0, 1.0f};
    EXPECT_EQ(std::vector<int32_t>({first.id, first.x, first.y, first.background, first.left, first.top, first.width,
                                    first.height, first.depth}),
              std::vector<int32_t>({expected.id, expected.x, expected.y, expected.background, expected.left,
                                    expected.top, expected.width, expected.height, expected.depth}));
    EXPECT_EQ(first.alpha, 1.0f);
    EXPECT_EQ(layers.allTiles().back()->x, INT32_MIN);
    EXPECT_EQ(layers.allTiles().back()->y, INT32_MIN);
    // Depth 7 was added second but stands at the front, and the tile given depth -0.5 lies on
    // layer 0 at the back.
    ASSERT_EQ(layers.layers().size(), 2u);
    EXPECT_EQ(layers.layers().back()->depth, 0);

    // Layer depths are truncated as in tile_add, so -0.9 and the 0.2 below both name layer 0.
    tile_layer_hide(-0.9); // depth 0
    tile_layer_hide(3);    // no such layer
    EXPECT_EQ(layers.layers().back()->hidden, 1);
    EXPECT_EQ(layers.layers().front()->hidden, 0);
    tile_layer_show(0.2);
    EXPECT_EQ(layers.layers().back()->hidden, 0);
}

// Rooms 1 (A) and 2 (B) list clusters that are atlas references; room 68 lists none.
TEST_F(RoomTiles, RoomSixtyEightKeepsTheClustersOfTheRoomItWasEnteredFrom)
{
    // Returning a reference lets the assignments below change the table's own record, which the
    // room manager reads through the world's cluster and asset data.
    const auto names = [&](int32_t room) -> std::vector<std::string>& {
        return const_cast<RoomRecord*>(world.m_tables.GetRoom(room))->clusterNames;
    };
    names(1) = {"AssetScripts/main.ags"};
    names(2) = {"AssetScripts/doors.ags"};
    shell::RoomManager::SetStartRoomSleep(0);
    shell::RoomManager rooms;
    rooms.SetAssetManagers(&world.m_clusters, &world.m_atlases);
    const auto enter = [&](int32_t room) {
        gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
        ASSERT_TRUE(rooms.LoadRoom());
    };
    // One use of atlas 0 is in place before any room is entered. Entering room 1 afterwards must
    // not take a second.
    rooms.LoadRoomClusters(-1, 1);
    const uint32_t loaded = world.m_clusters.GetLoadedCount();
    EXPECT_EQ(mainUses(), 1);
    for (int32_t room : {1, 68, 1, 68}) {
        enter(room);
        EXPECT_EQ(mainUses(), 1) << room;
        EXPECT_EQ(world.m_clusters.GetLoadedCount(), loaded) << room;
    }
    EXPECT_EQ(rooms.GetSavedRoom(), 1);
    // The saved room 1 decides what is given back here, not room 68, which lists no clusters.
    // Atlas 0 is released, atlas 1 holds one use, and the saved room is cleared to -1.
    enter(2);
    EXPECT_EQ(mainUses(), 0);
    EXPECT_EQ(world.m_atlases.GetAtlas(0, false)->m_cluster, nullptr);
    EXPECT_EQ(world.m_atlases.GetAtlas(1, false)->m_useCount, 1);
    EXPECT_NE(world.m_atlases.GetAtlas(1, false)->m_cluster, nullptr);
    EXPECT_EQ(rooms.GetSavedRoom(), -1);
}

} // namespace
