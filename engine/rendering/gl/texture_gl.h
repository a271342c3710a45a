#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/sharray.h"
#include "engine/platform/result.h"
#include "engine/rendering/texture_base.h"

// The OpenGL textures and the staging buffer of texture uploads.
//
// A texture owns one or more buffer records, each one GL texture object: the CPU fills the
// record after the current one while draws already recorded still sample the current one. A
// draw raises the busy count of the record it samples when it is recorded and the render thread
// lowers it once the draw has executed. Every operation that calls GL takes the render-context
// lock, so textures may be created, mapped and destroyed from any thread.
namespace Vudad::PRendering {

class PTextureFormatGL;

class alignas(4) PTextureBufferGL : public PBase
{
public:
    uint32_t m_glName = 0;   // 0: none
    int32_t m_busyCount = 0; // changed only by interlocked additions
};

// Where the CPU writes each level of a mapped 2D texture: after a map, the address of level i
// and the distance between its rows (rows of 4x4 blocks in a block-compressed format); entries
// past the last level are {null, 0}. Native size 208.
struct PTextureMapInfo
{
    static constexpr uint32_t kMaxLevels = 12;

    struct PLevel
    {
        uint8_t* m_data;
        uint32_t m_pitch;
    };

    uint32_t m_reserved;
    PLevel m_levels[kMaxLevels];
    uint32_t m_pixelBuffer = 0; // the mapped pixel-unpack buffer; 0: none
};

namespace PTextureUtilsGL {

// Lays `levels` levels (1 to 12) of width x height out one after the other, each starting on 16
// bytes; the entries' data pointers hold the offsets from 0, the later entries are zeroed.
// Returns the size of the whole buffer.
uint32_t computeMapLayout(uint32_t levels, uint32_t width, uint32_t height, const PTextureFormatBase& format,
                          PTextureMapInfo& info);

// On the texture object bound to the target: filters (nearest only for 32-bit float rectangle
// textures), repeat wrapping, the level range and automatic mipmaps.
void SetupGLDefaultTextureParameters(const PTextureFormatGL& format, uint32_t target, uint32_t maxMipLevel,
                                     bool generateMipmaps);

} // namespace PTextureUtilsGL

class PTexture2DGL : public PTexture2DBase
{
public:
    PTexture2DGL();
    PTexture2DGL(const PTexture2DGL&) = default; // the copy shares the GL names
    // Waits until no record is busy. Deletes no GL object: destroy comes first.
    ~PTexture2DGL();

    bool isCreated() const { return m_glTarget != 0; }
    // Chooses the target and creates every record's object with all its levels: Result::Ok,
    // Result::OutOfMemory when the records cannot be allocated, Result::UnknownError for a format
    // GL cannot take (the texture stays uncreated).
    PResult create();
    // Result::InsufficientInformation for the "UNKNOWN" format; else creates the objects when missing.
    PResult ensureCreated();
    // A pixel-unpack buffer holding every level, mapped for writing: Result::Ok, Result::OutOfRange
    // for more than 12 levels, Result::UnknownError when GL gives no buffer or no pointer (the
    // buffer's name stays in info).
    PResult mapBuffer(uint32_t index, PTextureMapInfo& info);
    // Uploads the mapped levels into record index and deletes the buffer: Result::Ok,
    // Result::OutOfRange for more than 12 levels, Result::NotInitialized when info holds no buffer.
    PResult unmapBuffer(uint32_t index, PTextureMapInfo& info);
    // The record after the current one, once no draw samples it; creates the objects first.
    // The matching unmap makes that record current.
    PResult mapNextBuffer(PTextureMapInfo& info);
    PResult unmapNextBuffer(PTextureMapInfo& info);
    // Waits until no record is busy, then deletes the objects: 0, no GL call when not created.
    PResult destroy();
    // One level of every record from offset 0 of the bound pixel-unpack buffer.
    void uploadLevelFromPixelBuffer(uint32_t level, uint32_t width, uint32_t height);
    // Rows firstRow onwards of one level of an uncompressed format, in every record, from offset 0
    // of the bound pixel-unpack buffer.
    void uploadRowsFromPixelBuffer(uint32_t level, uint32_t width, uint32_t firstRow, uint32_t rows);
    // Under the full-mip-chain flag, regenerates the levels below 0 of the current record.
    void generateMipmaps();

    // Record index's object; 0 for an index past the records.
    uint32_t glNameOf(uint32_t index) const;
    uint32_t currentGLName() const { return glNameOf(m_currentBufferIndex); }
    uint32_t getBufferCount() const { return m_buffers.getCount(); }
    int32_t* busyCountOf(uint32_t index);

    PSharray<PTextureBufferGL> m_buffers;
    uint32_t m_glTarget = 0; // GL_TEXTURE_2D or GL_TEXTURE_RECTANGLE_ARB; 0 while not created
};

class PTexture3DGL : public PTexture3DBase
{
public:
    PTexture3DGL();
    PTexture3DGL(const PTexture3DGL&) = default;
    ~PTexture3DGL();

    bool isCreated() const;
    PResult create(); // Result::Ok, or Result::OutOfMemory when the records cannot be allocated
    PResult destroy();
    void uploadLevelFromPixelBuffer(uint32_t level, uint32_t width, uint32_t height, uint32_t depth);
    uint32_t glNameOf(uint32_t index) const;
    uint32_t currentGLName() const { return glNameOf(m_currentBufferIndex); }

    PSharray<PTextureBufferGL> m_buffers;
};

class PTextureCubeMapGL : public PTextureCubeMapBase
{
public:
    PTextureCubeMapGL();
    PTextureCubeMapGL(const PTextureCubeMapGL&) = default;
    ~PTextureCubeMapGL();

    bool isCreated() const;
    PResult create(); // Result::Ok, or Result::OutOfMemory when the records cannot be allocated
    PResult destroy();
    // Face 0 to 5, from GL_TEXTURE_CUBE_MAP_POSITIVE_X on.
    void uploadFaceLevelFromPixelBuffer(uint32_t face, uint32_t level, uint32_t size);
    void generateMipmaps();
    uint32_t glNameOf(uint32_t index) const;
    uint32_t currentGLName() const { return glNameOf(m_currentBufferIndex); }

    PSharray<PTextureBufferGL> m_buffers;
};

// The texture's format with its GL columns; every format of this build is a PTextureFormatGL,
// and a texture without a format counts as "UNKNOWN".
const PTextureFormatGL& glFormatOf(const PTextureCommonBase& texture);

// The textures of this build: each is its OpenGL texture.
class PTexture2D : public PTexture2DGL
{
};

class PTexture3D : public PTexture3DGL
{
};

class PTextureCubeMap : public PTextureCubeMapGL
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTextureBufferGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture2DGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture3DGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTextureCubeMapGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture2D)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture3D)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTextureCubeMap)
