/*
 * Holds the fixed table that ties each engine texture format to its OpenGL format, internal format
 * and component type. Lookups by id return pointers into this table, and registration hands the
 * same records to the engine's format list, so both sides share one object per format. The table
 * is constant-initialized, so textures constructed during static initialization, which look up
 * "UNKNOWN", already find it filled.
 */
#include "engine/rendering/texture_format.h"

#include <GL/gl.h>

namespace Vudad::PRendering {

namespace {

// Contains every bit of kDepth plus 0x30, so testing for the kDepth bits alone does not tell depth
// formats from colour ones.
constexpr uint32_t kColor = 0x78;
// Used by the four DEPTH rows; the "UNKNOWN" row has neither mask, but 0.
constexpr uint32_t kDepth = 0x48;

// Registration order. "A8" and "A16" are stored as intensity textures like "L8" and "L16";
// "R16F"/"L16F" and "R32F"/"L32F" differ only in their channel bits.
constinit PTextureFormatGL g_textureFormats[kTextureFormatCount] = {
    {"L8", TextureFormatId::L8, kColor, GL_LUMINANCE, GL_INTENSITY, GL_UNSIGNED_BYTE, 1},
    {"A8", TextureFormatId::A8, kColor, GL_LUMINANCE, GL_INTENSITY, GL_UNSIGNED_BYTE, 1},
    {"LA8", TextureFormatId::LA8, kColor, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2},
    {"RG8", TextureFormatId::RG8, kColor, GL_RG, GL_RG8, GL_UNSIGNED_BYTE, 2},
    {"L16", TextureFormatId::L16, kColor, GL_LUMINANCE, GL_INTENSITY16, GL_UNSIGNED_SHORT, 1},
    {"A16", TextureFormatId::A16, kColor, GL_LUMINANCE, GL_INTENSITY16, GL_UNSIGNED_SHORT, 1},
    {"LA16", TextureFormatId::LA16, kColor, GL_LUMINANCE_ALPHA, GL_LUMINANCE16_ALPHA16, GL_UNSIGNED_SHORT, 2},
    {"RG16", TextureFormatId::RG16, kColor, GL_RG, GL_RG16, GL_UNSIGNED_SHORT, 2},
    {"ARGB1555", TextureFormatId::ARGB1555, kColor, GL_BGRA, GL_RGB5_A1, GL_UNSIGNED_SHORT_1_5_5_5_REV, 4},
    {"ARGB4444", TextureFormatId::ARGB4444, kColor, GL_BGRA, GL_RGBA4, GL_UNSIGNED_SHORT_4_4_4_4_REV, 4},
    {"RGB565", TextureFormatId::RGB565, kColor, GL_RGB, GL_RGB5, GL_UNSIGNED_SHORT_5_6_5, 3},
    {"RGBA8", TextureFormatId::RGBA8, kColor, GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE, 4},
    {"ARGB8", TextureFormatId::ARGB8, kColor, GL_BGRA, GL_RGBA8, GL_UNSIGNED_BYTE, 4},
    {"A2RGB10", TextureFormatId::A2RGB10, kColor, GL_BGRA, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4},
    {"RGBA16", TextureFormatId::RGBA16, kColor, GL_RGBA, GL_RGBA16, GL_UNSIGNED_SHORT, 4},
    {"DXT1", TextureFormatId::DXT1, kColor, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
     GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_UNSIGNED_BYTE, 0},
    {"DXT3", TextureFormatId::DXT3, kColor, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
     GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_UNSIGNED_BYTE, 0},
    {"DXT5", TextureFormatId::DXT5, kColor, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
     GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_UNSIGNED_BYTE, 0},
    {"RGBA16F", TextureFormatId::RGBA16F, kColor, GL_RGBA, GL_RGBA16F_ARB, GL_HALF_FLOAT, 4},
    {"RGBA32F", TextureFormatId::RGBA32F, kColor, GL_RGBA, GL_RGBA32F_ARB, GL_FLOAT, 4},
    {"R16F", TextureFormatId::R16F, kColor, GL_LUMINANCE, GL_LUMINANCE16F_ARB, GL_HALF_FLOAT, 1},
    {"L16F", TextureFormatId::L16F, kColor, GL_LUMINANCE, GL_LUMINANCE16F_ARB, GL_HALF_FLOAT, 1},
    {"R32F", TextureFormatId::R32F, kColor, GL_LUMINANCE, GL_LUMINANCE32F_ARB, GL_FLOAT, 1},
    {"L32F", TextureFormatId::L32F, kColor, GL_LUMINANCE, GL_LUMINANCE32F_ARB, GL_FLOAT, 1},
    {"RG16F", TextureFormatId::RG16F, kColor, GL_RG, GL_RG16F, GL_HALF_FLOAT, 2},
    {"LA16F", TextureFormatId::LA16F, kColor, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA16F_ARB, GL_HALF_FLOAT,
     2},
    {"RG32F", TextureFormatId::RG32F, kColor, GL_RG, GL_RG32F, GL_FLOAT, 2},
    {"LA32F", TextureFormatId::LA32F, kColor, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA32F_ARB, GL_FLOAT, 2},
    {"DEPTH16", TextureFormatId::DEPTH16, kDepth, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_UNSIGNED_SHORT,
     1},
    {"DEPTH24", TextureFormatId::DEPTH24, kDepth, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT24, GL_UNSIGNED_INT,
     1},
    {"DEPTH24S8", TextureFormatId::DEPTH24S8, kDepth, GL_DEPTH_STENCIL, GL_DEPTH24_STENCIL8,
     GL_UNSIGNED_INT_24_8, 1},
    {"DEPTH32", TextureFormatId::DEPTH32, kDepth, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32, GL_UNSIGNED_INT,
     1},
    {"UNKNOWN", TextureFormatId::Unknown, 0, 0, 0, 0, 0},
};

} // namespace

// The result points into the static table: callers must not free it, and a change made through it
// is seen by every user of that format.
PTextureFormatGL* getTextureFormatRecord(uint32_t formatId)
{
    // Iterating by reference is essential, since the address of a by-value copy would dangle after
    // return.
    for (PTextureFormatGL& format : g_textureFormats) {
        // Matches on the stored id, not the row position, so rows can be reordered without
        // breaking lookups.
        if (format.m_formatId == formatId)
            return &format;
    }
    // An id without a row gives null, unlike TextureFormatId::Unknown, which finds a real record.
    return nullptr;
}

// Passes the records on by address, in table order, from "L8" to "UNKNOWN".
PResult registerTextureFormats()
{
    for (PTextureFormatGL& format : g_textureFormats) {
        // Relies on Ok being zero, so any other result stops the loop. Records added earlier stay
        // registered: if "LA8" failed, "L8" and "A8" would remain.
        if (PResult result = addTextureFormat(&format))
            return result;
    }
    return Result::Ok;
}

// Goes through the whole table without tracking what was added, so after a registration that
// stopped early it also passes records that were never reached.
void unregisterTextureFormats()
{
    for (PTextureFormatGL& format : g_textureFormats)
        removeTextureFormat(&format);
}

} // namespace Vudad::PRendering

// Defined for the base class, not PTextureFormatGL, matching the pointer type textures hold in
// m_format.
VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PTextureFormatBase, PNamedSemanticDescriptorForType,
                                 "PTextureFormatBase")
