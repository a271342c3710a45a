#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/data_kit/byte_emitter.h"
#include "tools/data_kit/png_image.h"

// Clusters of images for the shell: a texture on its own (font pages, the splash) and texture
// atlases of sprite frames and backgrounds. They hold live engine objects written with the
// cluster writer, so the engine's classes must be registered: startEngineClasses first.
namespace Vellmark::DataKit {

// Builds and registers the engine's classes as the program's start does; once per process.
PResult startEngineClasses();

// One RGBA8 texture, its base level only, followed by its pixels in the GPU data.
PResult writeTextureCluster(const RgbaImage& image, Bytes& file);

// An image to pack: its name is the file name without ".png". "<sprite>_<i>" (i a number) is
// frame i of a sprite, any other name a background.
struct AtlasImage
{
    std::string m_name;
    RgbaImage m_image;
};

struct PackedAtlas
{
    struct SubTexture
    {
        std::string m_name; // "Sprites/<sprite>_<i>" or "<background>"
        uint32_t m_x, m_y, m_width, m_height; // in texels
    };
    struct Animation
    {
        std::string m_name; // "Sprites/<sprite>"
        std::vector<uint32_t> m_frames; // sub-texture indices in frame order
    };

    RgbaImage m_texture;
    std::vector<SubTexture> m_subTextures; // each sprite's frames by sprite name, then backgrounds
    std::vector<Animation> m_animations;   // by sprite name
    std::vector<std::string> m_backgrounds;
};

constexpr uint32_t kMaxAtlasWidth = 2048;

// Shelf packing, tallest first, with a transparent gutter of one texel between images; the
// texture is at most kMaxAtlasWidth wide. Refused (Result::InvalidArgument, with a log line): no
// images, an empty image, one over kMaxAtlasWidth wide, a name twice (also frame numbers written
// two ways), a gap in a sprite's frame numbers.
PResult packAtlas(const std::vector<AtlasImage>& images, PackedAtlas& atlas);

// The texture, one PTextureAtlasInfo with the sub-textures in normalised coordinates and one
// PSpriteAnimationInfo per sprite, then the texture's pixels.
PResult writeAtlasCluster(const PackedAtlas& atlas, Bytes& file);

// The first frame of every sprite an atlas cluster holds, by sprite name (without "Sprites/"),
// cut from its texture: what the room map draws. startEngineClasses first. Result::CorruptData
// for bytes the cluster loader refuses or a rectangle outside the texture.
PResult readAtlasFirstFrames(const Bytes& file, std::map<std::string, RgbaImage>& frames);

// Where an atlas's cluster lies in the archive.
std::string atlasArchiveEntry(const std::string& atlas);

} // namespace Vellmark::DataKit
