/*
 * Keeps a room's tiles reachable in two ways: one list owns them in the order they came, and
 * per-depth layers point at the same tiles in id order for drawing. New and loaded tiles both pass
 * through one placing step, which finds or makes the layer and counts the atlas use, so the two
 * views and the counts change together. A map from depth to list position spares a walk over the
 * layers. Saving writes the owning list and the layer flags; loading rebuilds the layers from the
 * tiles.
 */
#include "app/rooms/tile_layer_list.h"

#include <algorithm>

#include "app/drawing/atlas_manager.h"
#include "app/drawing/drawing_builtins.h"
#include "assets/asset_records.h"
#include "assets/byte_stream.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"

namespace shell {

namespace {

constexpr int32_t kLayerBytes = 5; // depth and hidden flag

bool remains(ByteStreamReader& in, int64_t count, int32_t bytesEach)
{
    const ByteStream* stream = in.GetStream();
    // The product is taken in 64 bits, so a huge count from a damaged stream cannot wrap round and
    // pass. With 40 bytes left, 8 layers of 5 bytes pass and 9 do not.
    return stream && count >= 0 && count * bytesEach <= int64_t(stream->size) - stream->position;
}

} // namespace

TileLayerList::~TileLayerList()
{
    Clear();
}

TileLayer* TileLayerList::findLayer(int32_t depth) const
{
    const auto found = m_layerOfDepth.find(depth);
    return found == m_layerOfDepth.end() ? nullptr : *found->second;
}

TileLayer* TileLayerList::layerOf(int32_t depth)
{
    const auto next = m_layerOfDepth.lower_bound(depth); // the first layer not deeper
    if (next != m_layerOfDepth.end() && next->first == depth)
        return *next->second;
    // With layers at 100, 50 and 0, a depth of 70 stops at 50 and goes in before it, while -10
    // finds no entry and goes to the end. The map can keep list iterators because inserting other
    // layers leaves them valid.
    const auto before = next == m_layerOfDepth.end() ? m_layers.end() : next->second;
    const auto made = m_layers.insert(before, new TileLayer{depth, 0, {}});
    m_layerOfDepth.emplace_hint(next, depth, made);
    return *made;
}

void TileLayerList::countAtlasUse(int32_t background, int32_t change)
{
    if (!m_atlases)
        return;
    AtlasRecord* atlas = m_atlases->GetAtlas(m_atlases->GetBackgroundAtlas(background), false);
    // Held at 0, so giving back a use that the atlas no longer counts cannot make the count
    // negative.
    if (atlas)
        atlas->m_useCount = std::max(0, atlas->m_useCount + change);
}

// Ids mostly grow, so a tile's place in its layer is found from the back, after every tile of
// its id or lower, as a stable sort by id would put it.
void TileLayerList::place(Tile* tile)
{
    m_allTiles.push_back(tile);
    std::list<Tile*>& tiles = layerOf(tile->depth)->tiles;
    // With ids 3, 5 and 8 in the layer, another 5 steps back over 8 only and lands behind the
    // older 5.
    auto at = tiles.end();
    while (at != tiles.begin() && (*std::prev(at))->id > tile->id)
        --at;
    tiles.insert(at, tile);
    countAtlasUse(tile->background, 1);
}

Tile* TileLayerList::AddTile(int32_t x, int32_t y, int32_t background, int32_t left, int32_t top, int32_t width,
                             int32_t height, int32_t depth, float alpha)
{
    auto* tile = new Tile{m_nextTileId++, x, y, background, left, top, width, height, depth, alpha};
    place(tile);
    return tile;
}

int32_t TileLayerList::AddTileId(int32_t x, int32_t y, int32_t background, int32_t left, int32_t top, int32_t width,
                                 int32_t height, int32_t depth, float alpha)
{
    const Tile* tile = AddTile(x, y, background, left, top, width, height, depth, alpha);
    return tile ? tile->id : -1;
}

void TileLayerList::ShowLayer(int32_t depth)
{
    if (TileLayer* layer = findLayer(depth))
        layer->hidden = 0;
}

void TileLayerList::HideLayer(int32_t depth)
{
    // Hiding a depth that has no layer is not remembered: a layer made there later starts out
    // shown.
    if (TileLayer* layer = findLayer(depth))
        layer->hidden = 1;
}

void TileLayerList::LoadFromRoom(const RoomRecord& record)
{
    for (const RoomTile& tile : record.tiles)
        AddTile(tile.x, tile.y, tile.background, tile.left, tile.top, tile.width, tile.height, tile.depth, 1.0f);
}

void TileLayerList::Draw(int32_t from, int32_t to) const
{
    static const gml::GMLColor kWhite{1.0, 1.0, 1.0};
    for (const TileLayer* layer : m_layers) {
        if (layer->hidden)
            continue;
        // Layers run from the greatest depth down, so the first shown one below the range ends the
        // sweep. With from 100 and to 0, layers at 150 and 100 are passed over, 50 and 0 are
        // drawn, and -10 returns. Leaving out from itself lets neighbouring sweeps share a bound
        // without drawing a layer twice.
        if (layer->depth < to)
            return;
        if (layer->depth >= from)
            continue;
        for (const Tile* tile : layer->tiles)
            draw_background_general(gml::GetBackgroundHandle(tile->background), tile->left, tile->top, tile->width,
                                    tile->height, tile->x, tile->y, 1.0, 1.0, 0.0, kWhite, kWhite, kWhite, kWhite,
                                    tile->alpha);
    }
}

void TileLayerList::Clear()
{
    for (Tile* tile : m_allTiles) {
        // Must come before the delete, as the background is read from the tile.
        countAtlasUse(tile->background, -1);
        delete tile;
    }
    m_allTiles.clear();
    // The layers' lists hold plain pointers to tiles already freed above; deleting a layer does
    // not follow them.
    for (TileLayer* layer : m_layers)
        delete layer;
    m_layers.clear();
    m_layerOfDepth.clear();
    m_nextTileId = 0;
}

void TileLayerList::Write(ByteStreamWriter& out) const
{
    const auto count = static_cast<int32_t>(m_allTiles.size());
    out.Write(&count, 4);
    out.Write(&m_nextTileId, 4);
    // Tiles go out in creation order with their depth, so the layers' own tile lists need not be
    // saved.
    for (const Tile* tile : m_allTiles) {
        const int32_t fields[9] = {tile->id,  tile->x,     tile->y,      tile->background, tile->left,
                                   tile->top, tile->width, tile->height, tile->depth};
        out.Write(fields, sizeof(fields));
        out.Write(&tile->alpha, 4);
    }
    const auto layers = static_cast<int32_t>(m_layers.size());
    out.Write(&layers, 4);
    for (const TileLayer* layer : m_layers) {
        out.Write(&layer->depth, 4);
        out.Write(&layer->hidden, 1);
    }
}

Vudad::PResult TileLayerList::Read(ByteStreamReader& in, int32_t mostTiles)
{
    // A checking reader walks the same bytes and meets the same refusals, but nothing below may
    // change the list unless building is set.
    const bool building = !in.IsCheckOnly();
    if (building)
        Clear();
    const auto fail = [this, building] {
        if (building)
            Clear();
        return Vudad::Result::InsufficientData;
    };
    int32_t count = 0;
    int32_t savedNextId = 0;
    if (!in.Read(&count, 4) || !in.Read(&savedNextId, 4))
        return fail();
    // Only 4 bytes are asked for each tile, since a missing one is saved as its negative id alone
    // and not as a full record.
    if (!remains(in, count, 4)) {
        in.Refuse("a tile count is beyond the bytes left");
        return fail();
    }
    if (count > mostTiles) {
        in.Refuse("a tile count is over what a room holds");
        return fail();
    }
    for (int32_t n = 0; n < count; ++n) {
        int32_t id;
        if (!in.Read(&id, 4))
            return fail();
        if (id < 0)
            continue; // a tile that was missing when written
        int32_t fields[8];
        float alpha;
        if (!in.Read(fields, sizeof(fields)) || !in.Read(&alpha, 4))
            return fail();
        if (building)
            place(new Tile{id, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7],
                           alpha});
    }
    int32_t layers = 0;
    if (!in.Read(&layers, 4))
        return fail();
    if (!remains(in, layers, kLayerBytes)) {
        in.Refuse("a layer count is beyond the bytes left");
        return fail();
    }
    if (layers > mostTiles) {
        in.Refuse("a layer count is over what a room holds");
        return fail();
    }
    for (int32_t n = 0; n < layers; ++n) {
        int32_t depth;
        uint8_t hidden;
        if (!in.Read(&depth, 4) || !in.Read(&hidden, 1))
            return fail();
        // Placing the tiles has already made the layers, all shown, so only the flag is left to
        // set.
        if (TileLayer* layer = building ? findLayer(depth) : nullptr)
            layer->hidden = hidden;
    }
    // Set last because Clear put it to 0 and placing tiles with saved ids does not advance it.
    if (building)
        m_nextTileId = savedNextId;
    return Vudad::Result::Ok;
}

} // namespace shell
