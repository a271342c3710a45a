/*
 * Maps sprites and backgrounds to texture atlases and loads each atlas's cluster when it is asked
 * for. Load reads the whole table into local arrays and installs them only when every read
 * succeeded. After that the atlas records stay in place until the next clear, which lets cached
 * regions point straight at them. AcquireAtlas and ReleaseAtlas only move a use count; clusters go
 * back in ReleaseUnusedAtlases, or in clear, which ignores the counts.
 */
#include "app/drawing/atlas_manager.h"

#include <cstdio>
#include <cstring>

#include "app/cluster_manager.h"
#include "assets/gmk_data_manager.h"
#include "assets/table_input.h"
#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/extras/sprite.h"
#include "engine/rendering/gl/texture_gl.h"

using Vudad::PResult;

namespace shell {

namespace Result = Vudad::Result;

namespace {

// Shared answer for a region that cannot be looked up yet; its atlas index is -1 and it never
// enters the cache.
const BackgroundRegion kNotFound;

} // namespace

AtlasManager::AtlasManager(ClusterManager* clusters, ArchiveManager* archive, const GMKDataManager* tables)
    : m_clusters(clusters), m_archive(archive), m_tables(tables)
{
}

AtlasManager::~AtlasManager()
{
    clear();
}

void AtlasManager::clear()
{
    // Clusters are given back first, while the records that hold them still exist.
    for (AtlasRecord& atlas : m_atlases)
        releaseCluster(atlas);
    m_atlases.clear();
    m_names.clear();
    m_spriteAtlases.clear();
    m_backgroundAtlases.clear();
    m_regions.clear();
}

PResult AtlasManager::Load(const char* fileName)
{
    clear();
    TableInput input(fileName);
    if (input.open(m_archive) != Result::Ok)
        return Result::Ok; // no table, no atlases
    // The table holds three counted blocks: names of 128 bytes each, then the sprites' atlas
    // indices, then the backgrounds'. Each step runs only while result is still zero, so the first
    // failure skips the rest and is returned.
    uint32_t count;
    std::vector<char> names;
    std::vector<int32_t> sprites, backgrounds;
    PResult result = input.read(&count, sizeof(count));
    // The count is checked against the input before it sizes the buffer, so a false count cannot
    // ask for a huge allocation. Three names take 3 * 128 = 384 bytes.
    if (!result && !(result = input.checkFits(count, kNameSize, "atlas names"))) {
        names.resize(size_t(count) * kNameSize);
        result = input.read(names.data(), names.size());
    }
    if (!result && !(result = input.read(&count, sizeof(count))))
        result = input.readArray(sprites, count, "sprite atlases");
    if (!result && !(result = input.read(&count, sizeof(count))))
        result = input.readArray(backgrounds, count, "background atlases");
    if (result)
        return result;

    m_atlases.resize(names.size() / kNameSize);
    for (size_t index = 0; index < m_atlases.size(); ++index) {
        AtlasRecord& atlas = m_atlases[index];
        std::memcpy(atlas.m_name, &names[index * kNameSize], kNameSize);
        atlas.m_name[kNameSize - 1] = '\0'; // a name that fills its field is cut, not read past
        // emplace keeps the first entry, so of two equal names the lower index is found.
        m_names.emplace(atlas.m_name, static_cast<int32_t>(index));
    }
    m_spriteAtlases = std::move(sprites);
    m_backgroundAtlases = std::move(backgrounds);
    // One empty region slot per background; GetBackgroundRegion relies on both arrays having the
    // same size.
    m_regions.resize(m_backgroundAtlases.size());
    return Result::Ok;
}

int32_t AtlasManager::GetSpriteAtlas(int32_t sprite) const
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends:
    // -1 becomes 4294967295.
    return uint32_t(sprite) < m_spriteAtlases.size() ? m_spriteAtlases[sprite] : -1;
}

int32_t AtlasManager::GetBackgroundAtlas(int32_t background) const
{
    return uint32_t(background) < m_backgroundAtlases.size() ? m_backgroundAtlases[background] : -1;
}

void AtlasManager::loadAtlas(AtlasRecord& atlas)
{
    // Room for the folder, the extension and the terminator: 13 + 127 + 4 + 1 = 145 of 160 bytes
    // at most.
    char name[kNameSize + 32];
    std::snprintf(name, sizeof(name), "%s/%s.%s", "AssetScripts", atlas.m_name, "ags");
    atlas.m_cluster = m_clusters->Load(name, true);
    atlas.m_texture = nullptr;
    if (!atlas.m_cluster)
        return;
    m_clusters->Load("Shaders/Sprite.cgfx", true);
    Vudad::PClusterObjectIterator first(*atlas.m_cluster, Vudad::getClassDescriptor<Vudad::PRendering::PTexture2D>());
    atlas.m_texture = static_cast<Vudad::PRendering::PTexture2D*>(first.getObject());
    // Loading starts the count at zero, so AcquireAtlas has to load before it counts its own use.
    atlas.m_useCount = 0;
}

AtlasRecord* AtlasManager::GetAtlas(int32_t index, bool ensureLoaded)
{
    if (uint32_t(index) >= m_atlases.size())
        return nullptr;
    AtlasRecord& atlas = m_atlases[index];
    if (ensureLoaded) {
        char name[kNameSize + 32];
        std::snprintf(name, sizeof(name), "%s/%s.%s", "AssetScripts", atlas.m_name, "ags");
        Vudad::PCluster* cluster = m_clusters->Load(name, true);
        // The recorded cluster is compared with the one the cluster manager returns now; a
        // different one means that m_texture belongs to another cluster and has to be looked up
        // again.
        if (!atlas.m_cluster || !atlas.m_texture || cluster != atlas.m_cluster)
            loadAtlas(atlas);
    }
    return &atlas;
}

int32_t AtlasManager::FindAtlas(const char* name) const
{
    const auto found = m_names.find(name);
    return found == m_names.end() ? -1 : found->second;
}

int32_t AtlasManager::AcquireAtlas(const char* name)
{
    const int32_t index = FindAtlas(name);
    if (index >= 0) {
        AtlasRecord& atlas = m_atlases[index];
        if (!atlas.m_cluster)
            loadAtlas(atlas);
        ++atlas.m_useCount;
    }
    // An index of 0 or more says that the name is known, not that its cluster could be loaded.
    return index;
}

void AtlasManager::ReleaseAtlas(const char* name)
{
    const int32_t index = FindAtlas(name);
    if (index >= 0 && m_atlases[index].m_useCount > 0)
        --m_atlases[index].m_useCount;
}

const BackgroundRegion* AtlasManager::GetBackgroundRegion(int32_t background, bool ensureLoaded)
{
    if (uint32_t(background) >= m_regions.size())
        return nullptr;
    std::unique_ptr<BackgroundRegion>& cached = m_regions[background];
    if (cached)
        return cached.get();
    const int32_t index = m_backgroundAtlases[background];
    // A background without an atlas has index -1, for which GetAtlas returns null; an empty region
    // is then cached below.
    AtlasRecord* atlas = GetAtlas(index, ensureLoaded);
    // An atlas that is not loaded yet says nothing about the background: a later call that
    // loads it must still find the region.
    if (atlas && !atlas->m_cluster)
        return &kNotFound;
    cached = std::make_unique<BackgroundRegion>();
    const BackgroundRecord* record = m_tables ? m_tables->GetBackground(background) : nullptr;
    if (!atlas || !record)
        return cached.get();
    // The name may fill its field without a terminator, so its length is bounded by the field.
    const size_t nameLength = strnlen(record->name, sizeof(record->name));
    const std::string_view name(record->name, nameLength);
    for (Vudad::PClusterObjectIterator it(*atlas->m_cluster, Vudad::getClassDescriptor<Vudad::PSprite::PTextureAtlasInfo>());
         it.getObject(); it.next()) {
        auto* info = static_cast<Vudad::PSprite::PTextureAtlasInfo*>(it.getObject());
        for (uint32_t sub = 0; sub < info->m_subTextures.getCount(); ++sub) {
            const Vudad::PSprite::PSubTextureInfo& entry = info->m_subTextures.m_els[sub];
            const char* entryName = entry.m_name.c_str();
            if (!entryName || name != entryName)
                continue;
            BackgroundRegion& region = *cached;
            region.m_width = record->width;
            region.m_height = record->height;
            region.m_u = entry.m_uOrigin;
            region.m_v = entry.m_vOrigin;
            region.m_du = entry.m_textureSizeX;
            region.m_dv = entry.m_textureSizeY;
            // Texture units per pixel: a width of 0.25 over 128 pixels gives 0.001953125. A size
            // of 0 gives 0 instead of a division by zero.
            region.m_uPerPixel = record->width ? region.m_du / static_cast<float>(record->width) : 0.0f;
            region.m_vPerPixel = record->height ? region.m_dv / static_cast<float>(record->height) : 0.0f;
            region.m_atlasIndex = index;
            region.m_atlas = atlas;
            return cached.get();
        }
    }
    return cached.get();
}

void AtlasManager::releaseCluster(AtlasRecord& atlas)
{
    if (atlas.m_cluster)
        m_clusters->Release(atlas.m_cluster);
    // Both pointers are cleared together, since the texture is an object of the cluster. The use
    // count stays, and ReleaseUnusedAtlases reads it again for the regions.
    atlas.m_cluster = nullptr;
    atlas.m_texture = nullptr;
}

void AtlasManager::ReleaseUnusedAtlases()
{
    for (AtlasRecord& atlas : m_atlases) {
        if (atlas.m_texture && atlas.m_useCount < 1)
            releaseCluster(atlas);
    }
    // Found regions go with their atlas, so pointers from GetBackgroundRegion must not be kept
    // across this call. A region that was not found has no atlas and stays cached.
    for (std::unique_ptr<BackgroundRegion>& region : m_regions) {
        if (region && region->m_atlas && region->m_atlas->m_useCount < 1)
            region.reset();
    }
}

} // namespace shell
