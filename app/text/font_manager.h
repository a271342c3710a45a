#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/drawing/shell_drawing.h"
#include "engine/core/cluster.h"
#include "engine/extras/camera.h"
#include "engine/platform/result.h"

class ArchiveManager;
class GMKDataManager;

namespace Vudad::PGeometry {
class PDataBlockGL;
class PIndexDataBlockGL;
class PMeshSegment;
struct PBufferMapping;
} // namespace Vudad::PGeometry

namespace shell {

class BitmapFontFile;
class ClusterManager;
class ShapeDrawingManager;
class SpriteManager;

// What the font manager draws and loads with, installed by the application: the tables and
// clusters, the sprite batch (flushed before text, its depth, its quad index list), the renderer
// and the frame's hooks.
struct FontManagerContext
{
    Vudad::PRendering::PRenderer* m_renderer = nullptr;
    const GMKDataManager* m_tables = nullptr;
    ArchiveManager* m_archive = nullptr;
    ClusterManager* m_clusters = nullptr;
    SpriteManager* m_sprites = nullptr;
    bool (*m_isQuitRequested)() = nullptr;
    bool (*m_isLanguageNotEnglish)() = nullptr;
    void (*m_ensureTargetApplied)() = nullptr;
    // The unmaps of a text mesh's blocks, run at the end of the frame; the mapping records are
    // the font manager's heap allocations, freed by whoever runs the unmap.
    void (*m_queueVertexUnmap)(Vudad::PGeometry::PBufferMapping*, Vudad::PGeometry::PDataBlockGL*) = nullptr;
    void (*m_queueIndexUnmap)(Vudad::PGeometry::PBufferMapping*, Vudad::PGeometry::PIndexDataBlockGL*) = nullptr;
    // Its current drawing colour and alpha tint the text.
    const ShapeDrawingManager* m_shapes = nullptr;
};

// One laid-out text of a font: its mesh (null when it has nothing to draw) and the frames it
// stays cached without being drawn.
struct TextCacheEntry
{
    Vudad::PGeometry::PMeshSegment* m_mesh = nullptr; // owned
    int32_t m_horizontal = 0;
    int32_t m_vertical = 3;
    int32_t m_framesToLive = 0;
};

// One font of the fonts table: its bitmap font, page texture, material and mesh instance, and
// the meshes of the texts drawn in it lately. A slot whose font was not read, has no glyphs or
// no page draws and measures nothing.
class FontSlot
{
public:
    static constexpr size_t kPageNameCapacity = 256;

    FontSlot();
    ~FontSlot();
    FontSlot(const FontSlot&) = delete;
    FontSlot& operator=(const FontSlot&) = delete;

    // Reads "Fonts/<name>.fnt" of the font record (archive first), in another language the
    // "<name>_INT" descriptor when there is one. In English a name found inside "_INT" is skipped
    // with a line and reads nothing; a missing descriptor is named in a line.
    void LoadFont(int32_t fontIndex, bool languageNotEnglish, const GMKDataManager& tables, ArchiveManager* archive);
    // Under the render-context lock: the page cluster, the effect's material for this slot, the
    // mesh instance, the parameters and the page's nearest, clamped sampler. Nothing for a slot
    // without glyphs; a slot whose page cannot be loaded stays without it.
    void SetUpRendering(ClusterManager& clusters);
    bool IsReady() const { return m_pageTexture != nullptr; }

    // The text in the slot's cache key's alignment and separation, scaled, turned angle degrees
    // counter-clockwise and placed at (x, -y) at the sprite batch's depth, tinted by the current
    // colour. Nothing for a slot that is not ready.
    void DrawText(const FontManagerContext& context, float x, float y, std::u16string_view text, int32_t horizontal,
                  int32_t vertical, int32_t separation, float xScale, float yScale, float angle);
    // One frame less for every cached text; those that run out are destroyed.
    void ExpireCache();

    const BitmapFontFile* GetFont() const { return m_font.get(); }
    int32_t GetFontIndex() const { return m_fontIndex; }
    const std::string& GetPageName() const { return m_pageName; }
    // The cache entry of the key, or null.
    const TextCacheEntry* FindCachedText(const std::u16string& key) const;
    size_t GetCachedTextCount() const { return m_cache.size(); }
    const Vudad::PWorldMatrix& GetWorldMatrix() const { return m_worldMatrix; }
    Vudad::PRendering::PMaterial* GetMaterial() const { return m_mesh.material(); }

    // The cache key: the text, a letter for each alignment, the separation in decimal digits.
    static std::u16string CacheKey(std::u16string_view text, int32_t horizontal, int32_t vertical, int32_t separation);

private:
    // Under the render-context lock; null for a text without glyphs or when a block cannot be
    // mapped.
    Vudad::PGeometry::PMeshSegment* buildMesh(const FontManagerContext& context, std::u16string_view text,
                                             int32_t horizontal, int32_t vertical, int32_t separation);
    static void destroyMesh(TextCacheEntry& entry);

    int32_t m_fontIndex = -1;
    Vudad::PCluster m_cluster;
    Vudad::PRendering::PTexture2D* m_pageTexture = nullptr; // the page cluster's, in the cluster manager
    ShellMesh m_mesh;                                       // in m_cluster
    Vudad::PWorldMatrix m_worldMatrix;
    const Vudad::PRendering::PShaderParameterDefinition* m_textureSampler = nullptr;
    const Vudad::PRendering::PShaderParameterDefinition* m_blendColor = nullptr;
    Vudad::PRendering::PSamplerState* m_sampler = nullptr; // in m_cluster
    std::map<std::u16string, TextCacheEntry> m_cache;
    std::unique_ptr<BitmapFontFile> m_font;
    std::string m_pageName;
    bool m_overflowLogged = false;
};

// GML's text: the current font, alignments and line separation, drawing and measuring in them,
// one font slot per font record (at most 16). Made by the loading thread; drawing and measuring
// on the main thread.
class FontManager
{
public:
    static constexpr int32_t kSlotCount = 16;

    explicit FontManager(const FontManagerContext& context);
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Each record's font ("Initializing Font <i>"), then under the render-context lock each slot's
    // drawing, both stopping on a quit request. Result::Ok: a font that cannot be read draws nothing.
    Vudad::PResult LoadFonts();
    // The current font becomes the slot of the font's record: none for an index outside 0..15 or
    // without record.
    void SetFont(int32_t font);
    void SetHAlign(int32_t code) { m_horizontal = code; }
    void SetVAlign(int32_t code) { m_vertical = code; }
    void SetSeparation(int32_t pixels) { m_separation = pixels; } // -1: the font's lineHeight
    // At (x, y) in GML pixels; a coordinate whose fraction is exactly .5 is moved up by .5.
    void DrawText(double x, double y, std::u16string_view text);
    // In the current font and separation; 0 without a ready font.
    int32_t StringWidth(std::u16string_view text) const;
    int32_t StringHeight(std::u16string_view text) const;
    // The text wrapped at width pixels in the current font (TextLayout::WrapText); unchanged
    // without a ready font, which draws and measures nothing.
    std::u16string WrapText(std::u16string_view text, double width) const;
    // Once a frame, at its end.
    void ExpireCache();

    int32_t GetHAlign() const { return m_horizontal; }
    int32_t GetVAlign() const { return m_vertical; }
    int32_t GetSeparation() const { return m_separation; }
    int32_t GetCurrentSlot() const { return m_currentSlot; }
    FontSlot& GetSlot(int32_t index) { return m_slots[size_t(index)]; }

private:
    const FontSlot* currentReadySlot() const;
    int32_t slotCount() const;

    int32_t m_horizontal = 0;
    int32_t m_vertical = 3;
    int32_t m_currentSlot = -1;
    int32_t m_separation = -1;
    std::array<FontSlot, kSlotCount> m_slots;
    FontManagerContext m_context;
};

} // namespace shell
