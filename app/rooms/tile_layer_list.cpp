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
    return stream && count >= 0 && count * bytesEach <= int64_t(stream->size) - stream->position;
}

} // namespace

TileLayerList::~TileLayerList()
{
    Clear();
}

TileLayer* TileLayerList::findLayer(int32_t depth) const
{
    for (TileLayer* layer : m_layers)
        if (layer->depth == depth)
            return layer;
    return nullptr;
}

void TileLayerList::countAtlasUse(int32_t background, int32_t change)
{
    if (!m_atlases)
        return;
    AtlasRecord* atlas = m_atlases->GetAtlas(m_atlases->GetBackgroundAtlas(background), false);
    if (atlas)
        atlas->m_useCount = std::max(0, atlas->m_useCount + change);
}

Tile* TileLayerList::AddTile(int32_t x, int32_t y, int32_t background, int32_t left, int32_t top, int32_t width,
                             int32_t height, int32_t depth, float alpha)
{
    auto* tile = new Tile{m_nextTileId++, x, y, background, left, top, width, height, depth, alpha};
    m_allTiles.push_back(tile);
    TileLayer* layer = findLayer(depth);
    if (!layer) {
        layer = new TileLayer{depth, 0, {}};
        m_layers.push_back(layer);
        m_layers.sort([](const TileLayer* a, const TileLayer* b) { return a->depth > b->depth; });
    }
    layer->tiles.push_back(tile);
    layer->tiles.sort([](const Tile* a, const Tile* b) { return a->id < b->id; });
    countAtlasUse(background, 1);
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
        countAtlasUse(tile->background, -1);
        delete tile;
    }
    m_allTiles.clear();
    for (TileLayer* layer : m_layers)
        delete layer;
    m_layers.clear();
    m_nextTileId = 0;
}

void TileLayerList::Write(ByteStreamWriter& out) const
{
    const auto count = static_cast<int32_t>(m_allTiles.size());
    out.Write(&count, 4);
    out.Write(&m_nextTileId, 4);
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

Vudad::PResult TileLayerList::Read(ByteStreamReader& in)
{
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
    if (!remains(in, count, 4)) {
        in.Refuse("a tile count is beyond the bytes left");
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
            AddTile(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7], alpha)->id =
                id;
    }
    int32_t layers = 0;
    if (!in.Read(&layers, 4))
        return fail();
    if (!remains(in, layers, kLayerBytes)) {
        in.Refuse("a layer count is beyond the bytes left");
        return fail();
    }
    for (int32_t n = 0; n < layers; ++n) {
        int32_t depth;
        uint8_t hidden;
        if (!in.Read(&depth, 4) || !in.Read(&hidden, 1))
            return fail();
        if (TileLayer* layer = building ? findLayer(depth) : nullptr)
            layer->hidden = hidden;
    }
    if (building)
        m_nextTileId = savedNextId;
    return Vudad::Result::Ok;
}

} // namespace shell
