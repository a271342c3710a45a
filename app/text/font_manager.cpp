/*
 * Loads bitmap fonts, then draws and measures text in them, with one slot per font record.
 * LoadFonts reads the descriptors first, then sets up page textures, materials and samplers under
 * the render-context lock; a slot counts as ready once it has its page texture. A drawn text is
 * laid out once into a mesh cached by text, alignments and separation, while position, scale,
 * angle and colour are applied at each draw. Drawing renews the mesh's lifetime, and ExpireCache,
 * run at the end of each frame, destroys the meshes no longer drawn.
 */
#include "app/text/font_manager.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/cluster_manager.h"
#include "app/drawing/shape_drawing_manager.h"
#include "app/drawing/sprite_manager.h"
#include "app/text/bitmap_font_file.h"
#include "app/text/text_layout.h"
#include "assets/file_reader.h"
#include "assets/gmk_data_manager.h"
#include "engine/core/instance_list.h"
#include "engine/core/log.h"
#include "engine/core/render_context_lock.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/renderer.h"

using namespace Vudad;
using Vudad::PGeometry::PMeshSegment;

namespace shell {

namespace {

constexpr int32_t kPrimitiveTriangles = 2;
// Indexed by alignment code: 0 to 2 are left, centre and right, 3 to 5 are top, middle and bottom.
constexpr char kAlignmentLetters[] = "LCRTMB";

} // namespace

FontSlot::FontSlot() : m_mesh(m_cluster)
{
    // The mesh gets the address of the slot's matrix once, here; DrawText then places a text just
    // by rewriting that matrix.
    m_mesh.setWorldMatrix(&m_worldMatrix);
}

FontSlot::~FontSlot()
{
    // The cache holds raw owning pointers, so clearing the map alone would leak the meshes.
    for (auto& [key, entry] : m_cache)
        destroyMesh(entry);
    m_cache.clear();
    m_cluster.deleteAllInstances();
}

// "Hi" centred (1), middle (4), with separation -1 gives "HiCM-1". The number and the two letters
// can be read back from the end, so different texts never share a key. The font is not part of it
// because each slot has its own cache.
std::u16string FontSlot::CacheKey(std::u16string_view text, int32_t horizontal, int32_t vertical, int32_t separation)
{
    // Codes outside the table are set from the left or the top, and share those keys.
    const auto letter = [](int32_t code, int32_t fallback) {
        return char16_t(kAlignmentLetters[code >= 0 && code <= 5 ? code : fallback]);
    };
    std::u16string key(text);
    key += letter(horizontal, 0);
    key += letter(vertical, 3);
    for (char digit : std::to_string(separation))
        key += char16_t(digit);
    return key;
}

void FontSlot::LoadFont(int32_t fontIndex, bool languageNotEnglish, const GMKDataManager& tables,
                        ArchiveManager* archive)
{
    m_fontIndex = fontIndex;
    const FontRecord* record = tables.GetFont(fontIndex);
    if (!record)
        return;
    // The name may fill its whole array without a terminating zero, so the length is bounded by
    // the array size.
    std::string name(record->name, strnlen(record->name, sizeof(record->name)));
    const auto descriptorPath = [](const std::string& font) { return "Fonts/" + font + ".fnt"; };
    FileReader reader;
    // When the "_INT" descriptor opens, the reader stays open on it and the later open is skipped.
    // Otherwise the name is unchanged and the plain descriptor is tried.
    if (languageNotEnglish) {
        if (reader.Open(descriptorPath(name + "_INT").c_str(), archive, Platform::FileKind::Font) ==
            Result::Ok)
            name += "_INT";
    } else if (std::strstr("_INT", name.c_str())) {
        // The international font's own record ("_INT") has no English form: a name found inside
        // "_INT" is taken for it.
        printMessage(MessageInfo, "Skipping load for %s\n", name.c_str());
        return;
    }
    const std::string path = descriptorPath(name);
    if (!reader.IsOpen() && reader.Open(path.c_str(), archive, Platform::FileKind::Font) != Result::Ok) {
        printMessage(MessageError, "Font %d has no descriptor %s: it draws nothing\n", fontIndex, path.c_str());
        return;
    }
    // One byte more than the file, left zero, because the parser takes a zero-terminated text.
    std::vector<char> text(size_t(reader.GetSize()) + 1, '\0');
    reader.Read(text.data(), uint32_t(reader.GetSize()));
    reader.Close();
    m_font = createBitmapFontFile(text.data(), path);
    // Only page 0 is used, and its path comes from the font name, not from the descriptor's page
    // entries. With the name "Main_INT" it is "Fonts/Main_INT_0.png".
    m_pageName = "Fonts/" + name + "_0.png";
    // Keeps at most 255 characters, leaving room for a terminator within the capacity.
    if (m_pageName.size() >= kPageNameCapacity)
        m_pageName.resize(kPageNameCapacity - 1);
}

void FontSlot::SetUpRendering(ClusterManager& clusters)
{
    // The page texture is set only past this check, so a ready slot is certain to have a font. The
    // drawing and measuring code relies on that when it dereferences the font unchecked.
    if (!m_font || m_font->GetFilledGlyphCount() == 0)
        return;
    if (PCluster* page = clusters.Load(m_pageName.c_str(), true)) {
        PClusterObjectIterator texture(*page, getClassDescriptor<PRendering::PTexture2D>());
        m_pageTexture = static_cast<PRendering::PTexture2D*>(texture.getObject());
    }
    if (!m_pageTexture) {
        printMessage(MessageError, "Font %d has no page %s: it draws nothing\n", m_fontIndex, m_pageName.c_str());
        return;
    }
    const char* effect = m_font->IsIconFont() ? "Shaders/IconFont.cgfx" : "Shaders/Font.cgfx";
    PCluster* effectCluster = clusters.Load(effect, true);
    // The slot's own material: slots of one effect bind different pages.
    m_mesh.setMaterial(effectCluster ? createEffectMaterial(*effectCluster, m_cluster) : nullptr);
    m_textureSampler = findMaterialParameter(m_mesh.material(), "TextureSampler");
    m_blendColor = findMaterialParameter(m_mesh.material(), "BlendColor");
    // The sampler is made once per slot and configured before create() is called on it; a later
    // call reuses it.
    if (!m_sampler && (m_sampler = createInCluster<PRendering::PSamplerState>(m_cluster)))
        setNearestClampedSampling(*m_sampler);
    if (m_sampler && !m_sampler->isFrozen())
        m_sampler->create();
    setMaterialTexture(m_mesh.material(), m_textureSampler, m_pageTexture, m_sampler);
}

// Returns a mesh the caller owns, with both blocks still mapped and their unmaps queued. Each
// failure path frees what was made so far and returns null.
PMeshSegment* FontSlot::buildMesh(const FontManagerContext& context, std::u16string_view text, int32_t horizontal,
                                  int32_t vertical, int32_t separation)
{
    uint32_t quads = TextLayout::CountQuads(*m_font, text);
    if (quads == 0 || !context.m_sprites)
        return nullptr;
    if (quads > TextLayout::kMaxQuads) {
        // Logged once per slot, since a long text may be laid out again whenever it has left the
        // cache.
        if (!m_overflowLogged) {
            printMessage(MessageWarning, "Font %d: a text of %u characters is cut to its first %u\n", m_fontIndex,
                         quads, TextLayout::kMaxQuads);
            m_overflowLogged = true;
        }
        quads = TextLayout::kMaxQuads;
    }
    auto* mesh = new PMeshSegment;
    mesh->m_primitiveType = kPrimitiveTriangles;
    if (mesh->m_vertexData.resize(1) != Result::Ok) {
        delete mesh;
        return nullptr;
    }
    PGeometry::PDataBlockGL& vertices = mesh->m_vertexData.m_els[0];
    PGeometry::PIndexDataBlockGL& indices = mesh->m_indexData;
    if (describeVertexStreams(vertices, sizeof(TextLayout::Vertex),
                              {{"Vertex", kVertexFloat3, 0}, {"ST", kVertexFloat2, 12}}) != Result::Ok) {
        delete mesh;
        return nullptr;
    }
    // Each quad is four vertices and six indices, two triangles sharing an edge. Three quads give
    // 12 vertices, 18 indices, a highest index of 11 and 36 bytes of index data.
    vertices.m_elementCount = quads * 4;
    vertices.m_dataSize = quads * 4 * sizeof(TextLayout::Vertex);
    indices.m_elementCount = quads * 6;
    indices.m_minimumIndex = 0;
    indices.m_maximumIndex = quads * 4 - 1;
    indices.m_dataSize = quads * 6 * sizeof(uint16_t);

    auto* vertexMapping = new PGeometry::PBufferMapping;
    auto* indexMapping = new PGeometry::PBufferMapping;
    const PResult vertexMapped = vertices.mapNextBuffer(vertexMapping);
    const PResult indexMapped = indices.mapNextBuffer(indexMapping);
    // Either mapping can fail alone, so the one that succeeded is unmapped before the mesh holding
    // its block is deleted.
    if (vertexMapped != Result::Ok || indexMapped != Result::Ok) {
        if (vertexMapped == Result::Ok)
            vertices.unmapNextBuffer();
        if (indexMapped == Result::Ok)
            indices.unmapNextBuffer();
        delete vertexMapping;
        delete indexMapping;
        delete mesh;
        return nullptr;
    }
    const TextLayout::Placement placement{horizontal, vertical, separation, float(m_pageTexture->m_width),
                                          float(m_pageTexture->m_height)};
    TextLayout::LayOut(*m_font, text, placement, reinterpret_cast<TextLayout::Vertex*>(vertexMapping->m_data), quads);
    // The index pattern is the same for any run of quads, so the sprite batch's ready list is
    // copied instead of being rebuilt.
    std::memcpy(indexMapping->m_data, context.m_sprites->GetQuadIndices(quads), quads * 6 * sizeof(uint16_t));
    // The queue takes over the mapping records and keeps pointers to blocks inside the mesh. The
    // mesh must therefore outlive the unmaps at the end of the frame, which the two-frame lifetime
    // given in DrawText provides for.
    context.m_queueVertexUnmap(vertexMapping, &vertices);
    context.m_queueIndexUnmap(indexMapping, &indices);
    return mesh;
}

void FontSlot::destroyMesh(TextCacheEntry& entry)
{
    delete entry.m_mesh; // waits for the draws that read it
    entry.m_mesh = nullptr;
}

void FontSlot::DrawText(const FontManagerContext& context, float x, float y, std::u16string_view text,
                        int32_t horizontal, int32_t vertical, int32_t separation, float xScale, float yScale,
                        float angle)
{
    if (!IsReady())
        return;
    // Sprites batched earlier must reach the renderer before the text does, or the drawing order
    // would change.
    if (context.m_sprites)
        context.m_sprites->Flush();
    if (context.m_ensureTargetApplied)
        context.m_ensureTargetApplied();
    const std::u16string key = CacheKey(text, horizontal, vertical, separation);
    auto found = m_cache.find(key);
    if (found == m_cache.end()) {
        // A null mesh is cached too, so a text with nothing to draw is not examined again on each
        // frame.
        TextCacheEntry entry{nullptr, horizontal, vertical, 2};
        {
            // The lock covers only the building of a new mesh; a cached text does not take it
            // here.
            PRenderContextLock lock;
            entry.m_mesh = buildMesh(context, text, horizontal, vertical, separation);
        }
        found = m_cache.emplace(key, entry).first;
    }
    TextCacheEntry& entry = found->second;
    // ExpireCache at the end of this frame lowers this to 1 and the entry stays; a following frame
    // without a draw lowers it to 0 and destroys it.
    entry.m_framesToLive = 2;
    if (!entry.m_mesh || !context.m_renderer)
        return;
    using namespace Vectormath::Scalar::Aos;
    const float depth = context.m_sprites ? context.m_sprites->GetDepth() : SpriteManager::kDefaultDepth;
    // Scaled, then turned, then placed.
    const float radians = angle * 0.017453292f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    // The arguments are columns. At scale 1 and 90 degrees the first is (0, 1), so the text runs
    // upwards. GML's y grows downwards and the world's upwards, hence -y: (10, 20) is placed at
    // (10, -20).
    m_worldMatrix.setMatrix(PMatrix4(Matrix4(Vector4(xScale * cosine, xScale * sine, 0.0f, 0.0f),
                                             Vector4(-yScale * sine, yScale * cosine, 0.0f, 0.0f),
                                             Vector4(0.0f, 0.0f, 1.0f, 0.0f), Vector4(x, -y, depth, 1.0f))));
    const ShapeColor colour = context.m_shapes ? context.m_shapes->GetColor() : ShapeColor{};
    setMaterialParameter(m_mesh.material(), m_blendColor, &colour, sizeof(colour));
    m_mesh.draw(*context.m_renderer, *entry.m_mesh);
}

void FontSlot::ExpireCache()
{
    for (auto entry = m_cache.begin(); entry != m_cache.end();) {
        if (--entry->second.m_framesToLive < 1) {
            destroyMesh(entry->second);
            // erase returns the next entry, so the loop advances by itself only when nothing was
            // removed.
            entry = m_cache.erase(entry);
        } else {
            ++entry;
        }
    }
}

const TextCacheEntry* FontSlot::FindCachedText(const std::u16string& key) const
{
    const auto found = m_cache.find(key);
    return found == m_cache.end() ? nullptr : &found->second;
}

FontManager::FontManager(const FontManagerContext& context) : m_context(context) {}

FontManager::~FontManager()
{
    // slotCount reads the tables, so they must still exist when the manager is destroyed. Meshes
    // that survive this pass are freed by the slots' own destructors.
    for (int32_t i = 0; i < slotCount(); ++i)
        m_slots[size_t(i)].ExpireCache();
}

int32_t FontManager::slotCount() const
{
    return m_context.m_tables ? std::min(m_context.m_tables->GetFontCount(), kSlotCount) : 0;
}

PResult FontManager::LoadFonts()
{
    const auto quit = [this] { return m_context.m_isQuitRequested && m_context.m_isQuitRequested(); };
    const bool notEnglish = m_context.m_isLanguageNotEnglish && m_context.m_isLanguageNotEnglish();
    const int32_t count = slotCount();
    for (int32_t i = 0; i < count; ++i) {
        printMessage(MessageInfo, "Initializing Font %i\n", i);
        if (quit())
            return Result::Ok;
        // Slot i takes the record at position i, whose own index may differ from i; SetFont asks
        // the tables for the same mapping.
        m_slots[size_t(i)].LoadFont(m_context.m_tables->GetFontAt(i)->index, notEnglish, *m_context.m_tables,
                                    m_context.m_archive);
    }
    if (!m_context.m_clusters)
        return Result::Ok;
    // Taken only after all descriptors are read, so file reading does not hold the render context.
    PRenderContextLock lock;
    for (int32_t i = 0; i < count && !quit(); ++i)
        m_slots[size_t(i)].SetUpRendering(*m_context.m_clusters);
    return Result::Ok;
}

void FontManager::SetFont(int32_t font)
{
    // The slot number is stored unchecked; currentReadySlot tests its range before each use.
    m_currentSlot = m_context.m_tables ? m_context.m_tables->GetFontSlot(font) : -1;
}

const FontSlot* FontManager::currentReadySlot() const
{
    if (m_currentSlot < 0 || m_currentSlot >= kSlotCount || !m_slots[size_t(m_currentSlot)].IsReady())
        return nullptr;
    return &m_slots[size_t(m_currentSlot)];
}

void FontManager::DrawText(double x, double y, std::u16string_view text)
{
    if (!currentReadySlot())
        return;
    // 10.5 becomes 11 and 10.25 stays. -10.5 also stays, because its fraction after truncation is
    // -0.5.
    const auto placed = [](double c) { return c - std::trunc(c) == 0.5 ? c + 0.5 : c; };
    m_slots[size_t(m_currentSlot)].DrawText(m_context, float(placed(x)), float(placed(y)), text, m_horizontal,
                                            m_vertical, m_separation, 1.0f, 1.0f, 0.0f);
}

int32_t FontManager::StringWidth(std::u16string_view text) const
{
    const FontSlot* slot = currentReadySlot();
    return slot ? TextLayout::StringWidth(*slot->GetFont(), text) : 0;
}

int32_t FontManager::StringHeight(std::u16string_view text) const
{
    const FontSlot* slot = currentReadySlot();
    return slot ? TextLayout::StringHeight(*slot->GetFont(), text, m_separation) : 0;
}

std::u16string FontManager::WrapText(std::u16string_view text, double width) const
{
    const FontSlot* slot = currentReadySlot();
    // Without a ready font the text comes back as a copy, so callers can use the result either
    // way.
    return slot ? TextLayout::WrapText(*slot->GetFont(), text, width) : std::u16string(text);
}

void FontManager::ExpireCache()
{
    for (int32_t i = 0; i < slotCount(); ++i)
        m_slots[size_t(i)].ExpireCache();
}

} // namespace shell
