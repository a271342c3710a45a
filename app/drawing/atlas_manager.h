#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/archive_manager.h"
#include "engine/platform/result.h"

class GMKDataManager;

namespace Vudad {
class PCluster;
}

namespace Vudad::PRendering {
class PTexture2D;
}

namespace shell {

class ClusterManager;

// One texture atlas of the atlas table: its cluster "AssetScripts/<name>.ags" once loaded, the
// cluster's first texture, and how many sprites and rooms use it.
struct AtlasRecord
{
    char m_name[128] = {};
    Vudad::PCluster* m_cluster = nullptr;
    Vudad::PRendering::PTexture2D* m_texture = nullptr;
    int32_t m_useCount = 0;
};

// Where a background lies in its atlas: u, v its corner and du, dv its size in texture units.
struct BackgroundRegion
{
    int32_t m_atlasIndex = -1; // -1: not found
    int32_t m_width = 0;       // pixels, from the background's record
    int32_t m_height = 0;
    AtlasRecord* m_atlas = nullptr;
    float m_u = 0.0f;
    float m_v = 0.0f;
    float m_uPerPixel = 0.0f;
    float m_vPerPixel = 0.0f;
    float m_du = 0.0f;
    float m_dv = 0.0f;
};

// The texture atlases of sprites and backgrounds from "vellmark_atlases.bin": which atlas holds
// each sprite and background, each atlas's cluster loaded on first use and released once
// nothing uses it.
class AtlasManager
{
public:
    static constexpr uint32_t kNameSize = 128;

    AtlasManager(ClusterManager* clusters, ArchiveManager* archive, const GMKDataManager* tables);
    ~AtlasManager(); // releases every loaded atlas cluster
    AtlasManager(const AtlasManager&) = delete;
    AtlasManager& operator=(const AtlasManager&) = delete;

    // Reads the table from "GL/<file name>", archive first. A missing table is skipped
    // (Result::Ok, no atlases); one that ends early or claims more than it holds gives
    // Result::InsufficientData with a log line and leaves the manager empty.
    Vudad::PResult Load(const char* fileName);

    // -1 for an index outside the table or a sprite without atlas.
    int32_t GetSpriteAtlas(int32_t sprite) const;
    int32_t GetBackgroundAtlas(int32_t background) const;
    // The record (null outside the table); with ensureLoaded its cluster is loaded when missing.
    AtlasRecord* GetAtlas(int32_t index, bool ensureLoaded);
    int32_t FindAtlas(const char* name) const; // -1 when the table lacks it
    // The atlas loaded and its use count raised: its index, or -1 (nothing done) for an unknown name.
    int32_t AcquireAtlas(const char* name);
    void ReleaseAtlas(const char* name); // the use count never goes below 0
    // The background's region, found once and cached (also when not found: atlas index -1); a
    // region not found because its atlas is not loaded is not cached. Null for an index outside
    // the table.
    const BackgroundRegion* GetBackgroundRegion(int32_t background, bool ensureLoaded);
    // Gives back the cluster of every atlas used by nothing and forgets the regions on them.
    void ReleaseUnusedAtlases();

    int32_t GetAtlasCount() const { return static_cast<int32_t>(m_atlases.size()); }

private:
    void loadAtlas(AtlasRecord& atlas);
    void releaseCluster(AtlasRecord& atlas);
    void clear();

    ClusterManager* m_clusters;
    ArchiveManager* m_archive;
    const GMKDataManager* m_tables;
    std::vector<AtlasRecord> m_atlases;
    std::map<std::string, int32_t> m_names;
    std::vector<int32_t> m_spriteAtlases;
    std::vector<int32_t> m_backgroundAtlases;
    std::vector<std::unique_ptr<BackgroundRegion>> m_regions;
};

} // namespace shell
