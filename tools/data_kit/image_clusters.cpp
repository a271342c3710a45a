/*
 * Packs named images into one atlas texture, writes it as an engine cluster file, and reads the
 * first frame of each sprite back out of such a file. packAtlas sorts the images into sprite
 * frames and backgrounds, lays them out and records their rectangles in pixels from the top;
 * writeAtlasCluster turns these into texture fractions from the bottom and flips the rows to
 * match. readAtlasFirstFrames undoes both steps. It catches the texture's bytes through
 * engine-wide hooks and a global pointer, so only one such load may run at a time.
 */
#include "tools/data_kit/image_clusters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/extras/sprite.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/texture_format.h"
#include "engine/serialization/cluster_buffers.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tools/cluster_writer/cluster_writer.h"

namespace Vellmark::DataKit {

namespace {

using Vudad::Result::InvalidArgument;
using Vudad::Result::Ok;

// The texture as the shell loads it: RGBA8, the base level only (a mip chain would blend the
// images of an atlas across their gutters).
struct TextureObject
{
    Vudad::PRendering::PTexture2D m_texture;

    PResult build(const RgbaImage& image)
    {
        m_texture.m_textureFlags = 0;
        return m_texture.setDimensionsAndFormat(image.m_width, image.m_height,
                                                Vudad::PRendering::findTextureFormat("RGBA8"), 0);
    }
};

// A nonzero result is a failure here, as in the rest of the code. The file is assigned only after
// the write succeeds, so a failure leaves the caller's bytes as they were.
PResult writeClusterFile(const Vudad::Tools::PClusterWriter& writer, Bytes& file)
{
    std::vector<unsigned char> bytes;
    if (PResult result = writer.write(bytes))
        return result;
    file.assign(bytes.begin(), bytes.end());
    return Ok;
}

// "<sprite>_<i>" with i all digits: the sprite and i; false for any other name.
bool splitFrameName(const std::string& name, std::string& sprite, uint32_t& frame)
{
    // The last underscore counts, so "door_left_12" is frame 12 of "door_left".
    const size_t underscore = name.rfind('_');
    // Besides names with nothing before or after the underscore, this turns away more than 9
    // digits: 999999999 still fits 32 bits, so the conversion below cannot overflow.
    if (underscore == std::string::npos || underscore == 0 || underscore + 1 == name.size() ||
        name.size() - underscore - 1 > 9)
        return false;
    for (size_t i = underscore + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    sprite = name.substr(0, underscore);
    frame = uint32_t(std::stoul(name.substr(underscore + 1)));
    return true;
}

// An image and its top left corner in the atlas, in pixels with rows counted from the top. It
// points at the caller's image, which must stay in place while the placement is used.
struct Placement
{
    const AtlasImage* m_image;
    uint32_t m_x = 0;
    uint32_t m_y = 0;
};

// The narrowest power of two (at least the widest image) that the images' area would fill as a
// square, capped at kMaxAtlasWidth; then shelves, tallest images first.
void placeOnShelves(std::vector<Placement>& placements, uint32_t& width, uint32_t& height)
{
    // The name settles ties of equal size, and packAtlas refuses repeated names, so the same
    // images give the same layout in whatever order they arrive.
    std::sort(placements.begin(), placements.end(), [](const Placement& a, const Placement& b) {
        const RgbaImage& x = a.m_image->m_image;
        const RgbaImage& y = b.m_image->m_image;
        if (x.m_height != y.m_height)
            return x.m_height > y.m_height;
        if (x.m_width != y.m_width)
            return x.m_width > y.m_width;
        return a.m_image->m_name < b.m_image->m_name;
    });
    uint64_t area = 0;
    uint32_t widest = 0;
    for (const Placement& placement : placements) {
        const RgbaImage& image = placement.m_image->m_image;
        // The extra 1 on each side is the gutter that keeps neighbours apart.
        area += uint64_t(image.m_width + 1) * (image.m_height + 1);
        widest = std::max(widest, image.m_width);
    }
    // Two images of 100x50 take 2 * 101 * 51 = 10302 pixels; 64 * 64 is too small and 128 * 128 is
    // enough, so the width is 128.
    width = 1;
    while (width < kMaxAtlasWidth && uint64_t(width) * width < area)
        width *= 2;
    // A long, flat image can be wider than the square: one of 300x2 counts 903 pixels, which stops
    // the loop at 32, and the width becomes 300.
    width = std::max(width, widest);

    uint32_t x = 0, y = 0, shelfHeight = 0;
    for (Placement& placement : placements) {
        const RgbaImage& image = placement.m_image->m_image;
        // The gutter is left out of the test, so an image may end flush with the right edge. In
        // the example above the second image would reach 101 + 100 = 201, past 128, and starts a
        // new shelf at y 51.
        if (x > 0 && x + image.m_width > width) {
            y += shelfHeight + 1;
            x = 0;
            shelfHeight = 0;
        }
        placement.m_x = x;
        placement.m_y = y;
        x += image.m_width + 1;
        shelfHeight = std::max(shelfHeight, image.m_height);
    }
    // No gutter follows the last shelf: the example ends at 51 + 50 = 101 rows.
    height = y + shelfHeight;
}

// Copies row by row because the two images differ in width. Nothing is checked here: the caller
// must pass a corner at which the whole image fits.
void copyInto(RgbaImage& texture, const RgbaImage& image, uint32_t x, uint32_t y)
{
    for (uint32_t row = 0; row < image.m_height; ++row)
        std::memcpy(texture.pixel(x, y + row), image.pixel(0, row), size_t(image.m_width) * 4);
}

// A quad's top corners take the top of its rectangle, v + dv, and a surface drawn into by GL has
// its first row at the bottom (v = 0): atlases are stored the same way up, so that sprites and
// surfaces draw alike. The texture's rows go bottom first and each v counts from the bottom.
Bytes bottomRowFirst(const RgbaImage& image)
{
    Bytes rows(image.m_pixels.size());
    const size_t pitch = size_t(image.m_width) * 4;
    for (uint32_t row = 0; row < image.m_height; ++row)
        std::memcpy(&rows[(image.m_height - 1 - row) * pitch], image.pixel(0, row), pitch);
    return rows;
}

} // namespace

// The static objects must be constructed before the engine is initialized; the engine's own result
// is passed on.
PResult startEngineClasses()
{
    Vudad::constructStaticEngineObjects();
    return Vudad::initializeEngine();
}

// Writes the rows in the order the image holds them, without the flip that writeAtlasCluster
// makes.
PResult writeTextureCluster(const RgbaImage& image, Bytes& file)
{
    if (image.m_width == 0 || image.m_height == 0)
        return refuse(InvalidArgument, "texture", "the image is empty");
    TextureObject texture;
    if (PResult result = texture.build(image))
        return refuse(result, "texture", "%ux%u is no texture size", image.m_width, image.m_height);
    Vudad::Tools::PClusterWriter writer;
    writer.addList(*Vudad::getClassDescriptor<Vudad::PRendering::PTexture2D>(), &texture.m_texture, 1);
    // The texture object carries only size and format; its pixels go into the cluster separately.
    writer.addTextureData(image.m_pixels.data(), uint32_t(image.m_pixels.size()));
    return writeClusterFile(writer, file);
}

// Checks all names and sizes before any layout, and builds the result in a local that is moved out
// at the end, so a refusal leaves the caller's atlas untouched.
PResult packAtlas(const std::vector<AtlasImage>& images, PackedAtlas& atlas)
{
    if (images.empty())
        return refuse(InvalidArgument, "atlas", "no images");
    // The inner map orders frames by number, so frame 10 follows frame 9 and not frame 1. The
    // maps' order also fixes the order of the sub-textures.
    std::map<std::string, std::map<uint32_t, const AtlasImage*>> sprites;
    std::map<std::string, const AtlasImage*> backgrounds;
    std::vector<Placement> placements;
    for (const AtlasImage& input : images) {
        const std::string what = "image \"" + input.m_name + "\"";
        if (input.m_image.m_width == 0 || input.m_image.m_height == 0)
            return refuse(InvalidArgument, what, "the image is empty");
        if (input.m_image.m_width > kMaxAtlasWidth)
            return refuse(InvalidArgument, what, "%u pixels wide, an atlas holds at most %u", input.m_image.m_width,
                          kMaxAtlasWidth);
        std::string sprite;
        uint32_t frame = 0;
        const bool isFrame = splitFrameName(input.m_name, sprite, frame);
        // Frames are compared by number, so "door_7" and "door_07" clash. A background whose name
        // ends in an underscore and up to 9 digits is taken for a sprite frame.
        const bool added = isFrame ? sprites[sprite].emplace(frame, &input).second
                                   : backgrounds.emplace(input.m_name, &input).second;
        if (!added)
            return refuse(InvalidArgument, what, "the name is given twice");
        placements.push_back({&input});
    }
    // The numbers are distinct, so they run from 0 without a gap exactly when the highest is the
    // count less one. Frames 0, 1 and 3 have 3 as the highest against 2, and the search names
    // frame 2. A sprite's single frame must be number 0.
    for (const auto& [sprite, frames] : sprites)
        if (frames.rbegin()->first != frames.size() - 1) {
            uint32_t missing = 0;
            while (frames.count(missing))
                ++missing;
            return refuse(InvalidArgument, "sprite \"" + sprite + "\"", "a gap in its frame numbers: no frame %u",
                          missing);
        }

    PackedAtlas packed;
    placeOnShelves(placements, packed.m_texture.m_width, packed.m_texture.m_height);
    // Zero bytes leave the gutters and unused ends of shelves fully transparent.
    packed.m_texture.m_pixels.assign(size_t(packed.m_texture.m_width) * packed.m_texture.m_height * 4, 0);
    // The layout has sorted the placements by size while the sub-textures follow names, so each
    // image's place is looked up by its address. The pointers hold because the vector no longer
    // changes.
    std::map<const AtlasImage*, const Placement*> placed;
    for (const Placement& placement : placements) {
        copyInto(packed.m_texture, placement.m_image->m_image, placement.m_x, placement.m_y);
        placed[placement.m_image] = &placement;
    }
    // Returns the index of the new sub-texture, which the animations store as their frame.
    auto addSubTexture = [&](const std::string& name, const AtlasImage* image) {
        const Placement& where = *placed[image];
        packed.m_subTextures.push_back(
            {name, where.m_x, where.m_y, image->m_image.m_width, image->m_image.m_height});
        return uint32_t(packed.m_subTextures.size() - 1);
    };
    for (const auto& [sprite, frames] : sprites) {
        PackedAtlas::Animation animation{"Sprites/" + sprite, {}};
        for (const auto& [frame, image] : frames)
            animation.m_frames.push_back(addSubTexture("Sprites/" + sprite + "_" + std::to_string(frame), image));
        packed.m_animations.push_back(std::move(animation));
    }
    // Backgrounds come after all sprite frames, keep their names without a folder and get no
    // animation.
    for (const auto& [name, image] : backgrounds) {
        addSubTexture(name, image);
        packed.m_backgrounds.push_back(name);
    }
    atlas = std::move(packed);
    return Ok;
}

// The animations point at the atlas info and the info at the texture, all of them locals that live
// until the cluster is written.
PResult writeAtlasCluster(const PackedAtlas& atlas, Bytes& file)
{
    using Vudad::PSprite::PSpriteAnimationInfo;
    using Vudad::PSprite::PTextureAtlasInfo;
    TextureObject texture;
    if (PResult result = texture.build(atlas.m_texture))
        return refuse(result, "atlas", "%ux%u is no texture size", atlas.m_texture.m_width, atlas.m_texture.m_height);
    const float width = float(atlas.m_texture.m_width);
    const float height = float(atlas.m_texture.m_height);

    PTextureAtlasInfo info{};
    info.m_texture = &texture.m_texture;
    if (PResult result = info.m_subTextures.resize(uint32_t(atlas.m_subTextures.size())))
        return result;
    for (size_t i = 0; i < atlas.m_subTextures.size(); ++i) {
        const PackedAtlas::SubTexture& source = atlas.m_subTextures[i];
        Vudad::PSprite::PSubTextureInfo& target = info.m_subTextures.m_els[i];
        target.m_reserved = 0;
        if (PResult result = target.m_name.assign(source.m_name.c_str()))
            return result;
        target.m_uOrigin = float(source.m_x) / width;
        // The origin is the rectangle's bottom edge counted from the bottom. In a texture 101 rows
        // high, an image 50 high at y 0 gets 51/101 and its top lands at 1; the one at y 51 gets
        // 0.
        target.m_vOrigin = float(atlas.m_texture.m_height - source.m_y - source.m_height) / height;
        target.m_textureSizeX = float(source.m_width) / width;
        target.m_textureSizeY = float(source.m_height) / height;
    }
    // Sized once and never grown, so the animations keep their addresses.
    std::vector<PSpriteAnimationInfo> animations(atlas.m_animations.size());
    for (size_t i = 0; i < animations.size(); ++i) {
        animations[i].m_reserved = 0;
        animations[i].setName(atlas.m_animations[i].m_name.c_str());
        animations[i].m_textureAtlasInfo = &info;
        for (uint32_t frame : atlas.m_animations[i].m_frames)
            if (PResult result = animations[i].addSubTextureID(frame))
                return result;
    }

    Vudad::Tools::PClusterWriter writer;
    writer.addList(*Vudad::getClassDescriptor<Vudad::PRendering::PTexture2D>(), &texture.m_texture, 1);
    writer.addList(*Vudad::getClassDescriptor<PTextureAtlasInfo>(), &info, 1);
    // An atlas of backgrounds alone has no animations, and then no list is added for them.
    if (!animations.empty())
        writer.addList(*Vudad::getClassDescriptor<PSpriteAnimationInfo>(), animations.data(),
                       uint32_t(animations.size()));
    // Kept in a local so that the flipped rows are still there when the writer runs. The flip must
    // go with the origins computed above: changing one alone would show the wrong parts of the
    // atlas.
    const Bytes rows = bottomRowFirst(atlas.m_texture);
    writer.addTextureData(rows.data(), uint32_t(rows.size()));
    return writeClusterFile(writer, file);
}

namespace {

// Without a device the loader hands the texture's bytes here, which keeps them.
Bytes* g_loadedTexture = nullptr;

// The hooks that stand in for a graphics device during a load. Only finishLoad has work to do: it
// takes the texture's bytes from the stream. g_loadedTexture must be set before it is called.
struct TextureKeeper
{
    static PResult beginLoad(Vudad::PRendering::PClusterBuffersGL&, Vudad::PCluster&,
                             const Vudad::PSerialization::PBinary::PClusterHeader&)
    {
        return Ok;
    }
    static PResult finishLoad(Vudad::PRendering::PClusterBuffersGL& buffers, Vudad::PSerialization::PStreamReader& stream,
                              Vudad::PCluster&)
    {
        g_loadedTexture->resize(buffers.m_textureSize);
        return stream.readExact(g_loadedTexture->data(), buffers.m_textureSize);
    }
    static void unmap(Vudad::PRendering::PClusterBuffersGL&) {}
};

} // namespace

// Adds to the map under each sprite's name, replacing an entry already there. If a later animation
// proves corrupt, the frames read before it remain in the map.
PResult readAtlasFirstFrames(const Bytes& file, std::map<std::string, RgbaImage>& frames)
{
    using Vudad::PSprite::PSpriteAnimationInfo;
    using Vudad::PSprite::PTextureAtlasInfo;
    static constexpr Vudad::PRendering::PClusterBufferHooks kHooks = {&TextureKeeper::beginLoad, &TextureKeeper::finishLoad,
                                                                      &TextureKeeper::unmap};
    Bytes texels;
    // The pointer is set before the hooks are installed and cleared after they are removed, so a
    // hook never finds it null.
    g_loadedTexture = &texels;
    Vudad::PRendering::setClusterBufferHooks(&kHooks);
    Vudad::PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
    Vudad::PCluster cluster;
    const PResult loaded = Vudad::PSerialization::loadClusterFromStream(stream, cluster);
    // Undone before the result is looked at, so a failed load does not leave the global pointing
    // at this function's local bytes.
    Vudad::PRendering::setClusterBufferHooks(nullptr);
    g_loadedTexture = nullptr;
    if (loaded)
        return Vudad::Result::CorruptData;
    constexpr std::string_view kFolder = "Sprites/";
    for (Vudad::PClusterObjectIterator it(cluster, Vudad::getClassDescriptor<PSpriteAnimationInfo>()); it.getObject();
         it.next()) {
        const auto* animation = static_cast<const PSpriteAnimationInfo*>(it.getObject());
        const PTextureAtlasInfo* info = animation->m_textureAtlasInfo;
        const char* name = animation->m_name.c_str();
        // An animation of another folder, without a texture or frames, or with a first frame
        // outside the sub-texture list is skipped, not refused. The index is tested here because
        // the next line uses it.
        if (!name || !std::string_view(name).starts_with(kFolder) || !info || !info->m_texture ||
            animation->getSubTextureCount() == 0 || animation->m_subTextureIDs.m_els[0] >= info->m_subTextures.getCount())
            continue;
        const Vudad::PSprite::PSubTextureInfo& frame = info->m_subTextures.m_els[animation->m_subTextureIDs.m_els[0]];
        const uint32_t width = info->m_texture->m_width, height = info->m_texture->m_height;
        // Rounds because a fraction stored as a float may come back slightly off: 51/101 times 101
        // can fall just short of 51, and cutting it off would give 50.
        const auto texelsOf = [](float fraction, uint32_t size) { return int64_t(std::lround(double(fraction) * size)); };
        const int64_t left = texelsOf(frame.m_uOrigin, width), bottom = texelsOf(frame.m_vOrigin, height);
        const int64_t w = texelsOf(frame.m_textureSizeX, width), h = texelsOf(frame.m_textureSizeY, height);
        // Keeps the copy below inside the stored bytes: the rectangle must lie within the texture,
        // and the bytes must cover the whole texture at 4 per pixel.
        if (left < 0 || bottom < 0 || w <= 0 || h <= 0 || left + w > width || bottom + h > height ||
            texels.size() < size_t(width) * height * 4)
            return Vudad::Result::CorruptData;
        RgbaImage image{uint32_t(w), uint32_t(h), Bytes(size_t(w * h * 4))};
        // The stored rows go bottom first.
        for (int64_t row = 0; row < h; ++row)
            std::memcpy(image.pixel(0, uint32_t(row)), &texels[(size_t(bottom + h - 1 - row) * width + size_t(left)) * 4],
                        size_t(w) * 4);
        // Drops the folder, so "Sprites/door" is returned as "door", the sprite name that
        // packAtlas split off.
        frames[std::string(name + kFolder.size())] = std::move(image);
    }
    return Ok;
}

// An atlas named "Level" gives "GL/AssetScripts/Level.ags.vudad".
std::string atlasArchiveEntry(const std::string& atlas)
{
    return "GL/AssetScripts/" + atlas + ".ags.vudad";
}

} // namespace Vellmark::DataKit
