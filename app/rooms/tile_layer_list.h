#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <list>
#include <map>

#include "engine/platform/result.h"

class ByteStreamReader;
class ByteStreamWriter;
struct RoomRecord;

namespace shell {

class AtlasManager;

// A rectangle cut from a background, drawn at a room position and depth.
struct Tile
{
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t background = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    float alpha = 0.0f;
};

// The tiles of one depth, in ascending id order.
struct TileLayer
{
    int32_t depth = 0;
    uint8_t hidden = 0;
    std::list<Tile*> tiles;
};

// A room's tiles, grouped by depth into layers kept in descending depth order, so that the
// instance draw can sweep exactly the layers between two instances' depths. Every tile holds one
// use of the atlas of its background. Layers exist only while they hold tiles: tiles go only all
// at once.
class TileLayerList
{
public:
    // Without an atlas manager no atlas use is counted.
    explicit TileLayerList(AtlasManager* atlases = nullptr) : m_atlases(atlases) {}
    ~TileLayerList();
    TileLayerList(const TileLayerList&) = delete;
    TileLayerList& operator=(const TileLayerList&) = delete;

    // A new tile with the next id, in the layer of its depth (made when missing).
    Tile* AddTile(int32_t x, int32_t y, int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                  int32_t depth, float alpha);
    // The new tile's id, or -1 when none was made.
    int32_t AddTileId(int32_t x, int32_t y, int32_t background, int32_t left, int32_t top, int32_t width,
                      int32_t height, int32_t depth, float alpha);
    // Nothing when no layer has the depth.
    void ShowLayer(int32_t depth);
    void HideLayer(int32_t depth);
    // The room's tiles in file order, opaque.
    void LoadFromRoom(const RoomRecord& record);
    // Every tile of the shown layers with to <= depth < from, as draw_background_general draws.
    void Draw(int32_t from, int32_t to) const;
    // Every tile and layer freed, their atlas uses given back, ids from 0 again.
    void Clear();
    // The save form: tile count, next id, 40 bytes per tile, layer count, 5 bytes per layer.
    static constexpr int32_t kSavedTileBytes = 40;
    void Write(ByteStreamWriter& out) const;
    // Replaces the list by what Write wrote. A cut or damaged stream (a count beyond the bytes
    // left or beyond mostTiles, a short tile or layer) gives Result::InsufficientData with the
    // list left empty. A layer depth that no tile has is skipped. A checking reader leaves the
    // list as it is.
    Vudad::PResult Read(ByteStreamReader& in, int32_t mostTiles = INT32_MAX);

    int32_t nextTileId() const { return m_nextTileId; }
    const std::list<Tile*>& allTiles() const { return m_allTiles; }
    const std::list<TileLayer*>& layers() const { return m_layers; }

private:
    using LayerList = std::list<TileLayer*>;

    TileLayer* findLayer(int32_t depth) const;
    // The layer of the depth, made in its place when missing.
    TileLayer* layerOf(int32_t depth);
    // The tile into the list of all tiles and into its layer by id, its atlas use counted.
    void place(Tile* tile);
    // +1 or -1 on the use count of the atlas that holds the background.
    void countAtlasUse(int32_t background, int32_t change);

    AtlasManager* m_atlases;
    int32_t m_nextTileId = 0;
    std::list<Tile*> m_allTiles;   // owns the tiles, in creation order
    LayerList m_layers; // owns the layers, greatest depth first
    // The layers by depth: rooms and saves may hold thousands.
    std::map<int32_t, LayerList::iterator, std::greater<int32_t>> m_layerOfDepth;
};

} // namespace shell
