/*
 * Creates, fills and deletes the GL objects behind 2D, 3D and cube map textures. Each texture
 * holds an array of records with a GL name and a busy count, and the templates at the top work on
 * that array for all three kinds, while targetOf and allocateLevels supply what differs. After
 * create, 2D data comes through mapNextBuffer and unmapNextBuffer, which go through a pixel-unpack
 * buffer and advance to the next record, or through the upload methods, which fill all records
 * from a buffer the caller has bound. Deleting waits for the busy counts before it takes the
 * render-context lock.
 */
#include "engine/rendering/gl/texture_gl.h"

#include <atomic>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/render_context_lock.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/gl/gl_capabilities.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/render_thread.h"
#include "engine/rendering/texture_format.h"

namespace Vudad::PRendering {

namespace {

// Format ids from here on have no row GL could take.
constexpr uint32_t kFirstInvalidFormatId = TextureFormatId::Unknown + 1;

constexpr uint32_t round4(uint32_t x)
{
    // Adding 3 and clearing the low two bits gives the next multiple of 4: 5 becomes 8, 8 stays 8.
    return (x + 3) & ~3u;
}

constexpr uint32_t halve(uint32_t x)
{
    // A side that has reached 1 stays there while the others go on shrinking: 5 gives 2, 1 gives
    // 1.
    return x > 1 ? x >> 1 : 1;
}

// Sizes GL takes for a block-compressed level: powers of two as they are, others whole blocks.
constexpr uint32_t blockSize(uint32_t x)
{
    // x & (x - 1) is zero for a power of two, so 2 stays 2 while 6 becomes 8.
    return (x & (x - 1)) == 0 ? x : round4(x);
}

// Goes by the GL internal format: these three take the compressed upload calls, and everything
// else takes the plain ones with a pixel format and type.
bool isCompressed(const PTextureFormatGL& format)
{
    switch (format.m_glInternalFormat) {
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
        return true;
    default:
        return false;
    }
}

// One 2D image of a block-compressed format, counted in whole blocks.
uint32_t compressedImageSize(const PTextureFormatBase& format, uint32_t width, uint32_t height)
{
    // Blocks are 4 x 4 pixels, so both sides are rounded before multiplying. A 5 x 5 image at 4
    // bits per pixel counts as 8 x 8: 8 * 4 * 8 / 8 = 32 bytes, four blocks of 8. A 1 x 1 level
    // still takes one whole block.
    return round4(width) * format.m_bitsPerPixel * round4(height) / 8;
}

bool isFloatType(uint32_t glType)
{
    return glType == GL_FLOAT || glType == GL_HALF_FLOAT;
}

// While a pixel-unpack buffer is bound, GL reads the pointer argument of an upload as a byte
// offset into that buffer; this makes such a pointer.
const void* offsetPointer(uintptr_t offset)
{
    return reinterpret_cast<const void*>(offset);
}

// The highest level a texture specifies: GL makes the others of a full mip chain itself.
uint32_t highestLevel(const PTextureCommonBase& texture)
{
    // m_mipmapCount is the number of levels below level 0, so 3 stands for levels 0 to 3, and
    // callers that need the number of levels add 1.
    return (texture.m_textureFlags & TextureFlags::FullMipChain) ? 0 : texture.m_mipmapCount;
}

bool generatesMipmaps(const PTextureCommonBase& texture)
{
    return texture.m_textureFlags & TextureFlags::FullMipChain;
}

uint32_t targetOf(const PTexture2DGL& texture)
{
    // Zero until create has picked a target; createTextureObjects refuses to work with that.
    return texture.m_glTarget;
}
uint32_t targetOf(const PTexture3DGL&)
{
    return GL_TEXTURE_3D;
}
uint32_t targetOf(const PTextureCubeMapGL&)
{
    return GL_TEXTURE_CUBE_MAP;
}

template <typename Texture> uint32_t glNameAt(const Texture& texture, uint32_t index)
{
    // An index past the records gives 0, which is no texture object's name, so the 3D and cube map
    // isCreated also answer false for an empty array.
    return index < texture.m_buffers.getCount() ? texture.m_buffers.getStorage()[index].m_glName : 0;
}

template <typename Texture> void waitUntilIdle(const Texture& texture)
{
    // Goes through the records one after another, so no new draws with the texture may be started
    // meanwhile: a record already passed is not looked at again.
    const PTextureBufferGL* records = texture.m_buffers.getStorage();
    for (uint32_t i = 0; i < texture.m_buffers.getCount(); ++i)
        waitWhileBusy(records[i].m_busyCount);
}

// Result::OutOfMemory when the records cannot be allocated.
template <typename Texture> PResult ensureFirstRecord(Texture& texture)
{
    // The constructors already ask for one record. This asks again if the array is still empty and
    // leaves existing records alone.
    return texture.m_buffers.getCount() == 0 ? texture.m_buffers.resize(1) : Result::Ok;
}

// Every level from the texture's own size down, halving and never below 1.
template <typename Visit> void forEachLevel(uint32_t highest, uint32_t width, uint32_t height, uint32_t depth,
                                            Visit visit)
{
    // The highest level is included: 8 x 2 with highest 3 is visited as 8 x 2, 4 x 1, 2 x 1 and 1
    // x 1.
    for (uint32_t level = 0; level <= highest; ++level) {
        visit(level, width, height, depth);
        width = halve(width);
        height = halve(height);
        depth = halve(depth);
    }
}

void allocateLevels(const PTexture2DGL& texture, const PTextureFormatGL& format, uint32_t target)
{
    // The null data pointer below makes GL reserve each level without reading pixels, provided no
    // pixel-unpack buffer is bound; otherwise it would mean offset 0 in that buffer. The storage
    // has to exist before glTexSubImage2D can write into it.
    const bool compressed = isCompressed(format);
    forEachLevel(highestLevel(texture), texture.m_width, texture.m_height, 1,
                 [&](uint32_t level, uint32_t w, uint32_t h, uint32_t) {
                     if (compressed)
                         g_glExtensions.m_glCompressedTexImage2D(target, level, format.m_glInternalFormat, blockSize(w),
                                                                 blockSize(h), 0, compressedImageSize(format, w, h),
                                                                 nullptr);
                     else
                         gl().glTexImage2D(target, level, format.m_glInternalFormat, w, h, 0, format.m_glFormat,
                                           format.m_glType, nullptr);
                 });
}

void allocateLevels(const PTexture3DGL& texture, const PTextureFormatGL& format, uint32_t)
{
    const bool compressed = isCompressed(format);
    // Depth halves along with the sides. For a compressed format each of the d slices is counted
    // as a 2D image of its own.
    forEachLevel(highestLevel(texture), texture.m_width, texture.m_height, texture.m_depth,
                 [&](uint32_t level, uint32_t w, uint32_t h, uint32_t d) {
                     if (compressed)
                         g_glExtensions.m_glCompressedTexImage3D(GL_TEXTURE_3D, level, format.m_glInternalFormat, w, h,
                                                                 d, 0, d * compressedImageSize(format, w, h), nullptr);
                     else
                         g_glExtensions.m_glTexImage3D(GL_TEXTURE_3D, level, format.m_glInternalFormat, w, h, d, 0,
                                                       format.m_glFormat, format.m_glType, nullptr);
                 });
}

void allocateLevels(const PTextureCubeMapGL& texture, const PTextureFormatGL& format, uint32_t)
{
    const bool compressed = isCompressed(format);
    // Faces are square, so m_size serves as width and height. The six face targets are consecutive
    // enum values, which lets the loop below run from positive X to negative Z.
    forEachLevel(highestLevel(texture), texture.m_size, texture.m_size, 1,
                 [&](uint32_t level, uint32_t s, uint32_t, uint32_t) {
                     for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face) {
                         if (compressed)
                             g_glExtensions.m_glCompressedTexImage2D(face, level, format.m_glInternalFormat, s, s, 0,
                                                                     compressedImageSize(format, s, s), nullptr);
                         else
                             gl().glTexImage2D(face, level, format.m_glInternalFormat, s, s, 0, format.m_glFormat,
                                               format.m_glType, nullptr);
                     }
                 });
}

// An object for every record that has none, its parameters set and its levels allocated: Result::Ok, or
// Result::UnknownError (nothing made) for a format without a row GL could take or a 2D texture
// without a target.
template <typename Texture> PResult createTextureObjects(Texture& texture)
{
    VUDAD_ASSERT_GL_THREAD();
    const PTextureFormatGL& format = glFormatOf(texture);
    const uint32_t target = targetOf(texture);
    // TextureFormatId::Unknown itself passes this test; only ids beyond it are refused. Such a
    // texture gets an object, and the check on m_glFormat below decides whether it gets any
    // levels.
    if (format.m_formatId >= kFirstInvalidFormatId || target == 0)
        return Result::UnknownError;
    PTextureBufferGL* records = texture.m_buffers.getStorage();
    for (uint32_t i = 0; i < texture.m_buffers.getCount(); ++i) {
        // Records that have an object keep it and its image, so a repeated create only fills in
        // the missing ones.
        if (records[i].m_glName != 0)
            continue;
        gl().glGenTextures(1, &records[i].m_glName);
        gl().glBindTexture(target, records[i].m_glName);
        // The parameters come before the levels: GL_GENERATE_MIPMAP must be set when level 0 is
        // specified for GL to build the levels below it.
        PTextureUtilsGL::SetupGLDefaultTextureParameters(format, target, texture.m_maxMipLevel,
                                                         generatesMipmaps(texture));
        if (format.m_glFormat != 0)
            allocateLevels(texture, format, target);
    }
    gl().glBindTexture(target, 0);
    return Result::Ok;
}

// The objects go once no draw samples them; the wait holds no lock, so the render thread can
// execute those draws.
template <typename Texture> void deleteTextureObjects(Texture& texture)
{
    waitUntilIdle(texture);
    PRenderContextLock lock;
    PTextureBufferGL* records = texture.m_buffers.getStorage();
    for (uint32_t i = 0; i < texture.m_buffers.getCount(); ++i) {
        // GL ignores the name 0 here, so records without an object need no check.
        gl().glDeleteTextures(1, &records[i].m_glName);
        // The record itself stays, and its zero name makes a later create give it a new object.
        records[i].m_glName = 0;
    }
}

// The levels below 0 of the current record, from level 0, when GL keeps a full mip chain.
template <typename Texture> void generateMipmapsOf(const Texture& texture)
{
    // A texture that brings its own levels is left alone, since generating would overwrite them.
    // For the others only the current record is treated, not the whole array.
    if (!generatesMipmaps(texture))
        return;
    const uint32_t target = targetOf(texture);
    gl().glBindTexture(target, texture.currentGLName());
    g_glExtensions.m_glGenerateMipmapEXT(target);
    gl().glBindTexture(target, 0);
}

// The record after the current one; an empty array counts as one record.
uint32_t nextBufferIndex(const PTexture2DGL& texture)
{
    // With 3 records, index 2 is followed by 0, and a single record is followed by itself.
    // Counting an empty array as 1 avoids a division by zero.
    const uint32_t count = texture.getBufferCount() == 0 ? 1 : texture.getBufferCount();
    return (texture.m_currentBufferIndex + 1) % count;
}

// Uploads level by level from the bound pixel-unpack buffer, whose offsets the levels give.
void uploadLevels(const PTexture2DGL& texture, const PTextureFormatGL& format, const PTextureMapInfo& info)
{
    const bool compressed = isCompressed(format);
    const uint32_t target = texture.m_glTarget;
    forEachLevel(highestLevel(texture), texture.m_width, texture.m_height, 1,
                 [&](uint32_t level, uint32_t w, uint32_t h, uint32_t) {
                     // Holds an offset by now, not an address: unmapBuffer converts the levels
                     // before it calls this.
                     const void* offset = info.m_levels[level].m_data;
                     if (compressed)
                         g_glExtensions.m_glCompressedTexImage2D(target, level, format.m_glInternalFormat, blockSize(w),
                                                                 blockSize(h), 0, compressedImageSize(format, w, h),
                                                                 offset);
                     else
                         gl().glTexImage2D(target, level, format.m_glInternalFormat, w, h, 0, format.m_glFormat,
                                           format.m_glType, offset);
                 });
}

} // namespace

const PTextureFormatGL& glFormatOf(const PTextureCommonBase& texture)
{
    const PTextureFormatBase* format = texture.m_format;
    // A texture without a format is treated like one with the Unknown format, so callers need no
    // null check. The cast requires m_format to point to a PTextureFormatGL.
    return format ? static_cast<const PTextureFormatGL&>(*format) : *getTextureFormatRecord(TextureFormatId::Unknown);
}

// Places the levels one after another in a single buffer and returns its total size. The m_data
// fields receive offsets counted from 0, not usable addresses; mapBuffer adds the mapped address
// to them afterwards.
uint32_t PTextureUtilsGL::computeMapLayout(uint32_t levels, uint32_t width, uint32_t height,
                                           const PTextureFormatBase& format, PTextureMapInfo& info)
{
    VUDAD_ASSERT(levels >= 1 && levels <= PTextureMapInfo::kMaxLevels);
    const bool compressed = format.m_flags & TextureFormatFlags::BlockCompressed;
    const uint32_t bits = format.m_bitsPerPixel;
    uintptr_t offset = 0;
    forEachLevel(levels - 1, width, height, 1, [&](uint32_t level, uint32_t w, uint32_t h, uint32_t) {
        PTextureMapInfo::PLevel& entry = info.m_levels[level];
        entry.m_data = reinterpret_cast<uint8_t*>(offset);
        // The pitch is the bytes of one row, which for a compressed format is a row of blocks,
        // four pixels high. Width 8 at 4 bits gives 8 * 4 * 4 / 8 = 16, two blocks of 8 bytes.
        entry.m_pitch = compressed ? round4(w) * bits * 4 / 8 : w * bits / 8;
        const uint32_t size = compressed ? compressedImageSize(format, w, h) : w * bits * h / 8;
        // Each level starts on a multiple of 16: a 3 x 3 level at 32 bits takes 36 bytes, so the
        // next one begins at 48.
        offset = (offset + size + 15) & ~uintptr_t{15};
    });
    // The entries past the last level are cleared so that no address from an earlier mapping stays
    // in them.
    for (uint32_t level = levels; level < PTextureMapInfo::kMaxLevels; ++level)
        info.m_levels[level] = {nullptr, 0};
    return static_cast<uint32_t>(offset);
}

// Sets parameters on whichever object is bound to the target, so the caller has to bind it first,
// as createTextureObjects does.
void PTextureUtilsGL::SetupGLDefaultTextureParameters(const PTextureFormatGL& format, uint32_t target,
                                                      uint32_t maxMipLevel, bool generateMipmaps)
{
    static std::atomic<bool> floatCubeMapWarned{false};
    const bool floating = isFloatType(format.m_glType);
    // The exchange stands last in the condition, so only a texture that really meets the case uses
    // up the one message. The atomic flag keeps it to one even with several threads, and the setup
    // goes on regardless.
    if (target == GL_TEXTURE_CUBE_MAP && floating && !g_glHasATITextureFloat && !floatCubeMapWarned.exchange(true))
        printMessage(MessageInfo, "PTextureUtilsGL::SetupGLDefaultTextureParameters: This hardware does not support "
                                  "floating point cubemap textures.\n");
    // Only 32-bit float rectangle textures are filtered nearest: hardware of their kind cannot
    // filter them.
    const uint32_t internal = format.m_glInternalFormat;
    const bool nearest = target == GL_TEXTURE_RECTANGLE_ARB &&
                         (internal == GL_RGBA32F_ARB || internal == GL_LUMINANCE32F_ARB ||
                          internal == GL_LUMINANCE_ALPHA32F_ARB);
    const PGLDispatch& g = gl();
    // A filter that reads between levels is chosen only when there are levels below 0: without the
    // nearest case, maxMipLevel 0 gives GL_LINEAR and 3 gives GL_LINEAR_MIPMAP_LINEAR.
    const GLint minFilter = nearest ? (maxMipLevel > 0 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST)
                                    : (maxMipLevel > 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    g.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    g.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    g.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
    g.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
    g.glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_REPEAT);
    const GLfloat transparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    g.glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, transparentBlack);
    // Zero is GL_NONE: sampling returns the stored value instead of the result of a depth
    // comparison.
    if (target == GL_TEXTURE_2D)
        g.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, 0);
    // Rectangle textures have no mip levels, so the level range, mipmap generation and the level
    // bias do not apply to them.
    if (target != GL_TEXTURE_RECTANGLE_ARB) {
        g.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        g.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(maxMipLevel));
        g.glTexParameteri(target, GL_GENERATE_MIPMAP, generateMipmaps ? 1 : 0);
        g.glTexParameterf(target, GL_TEXTURE_LOD_BIAS, 0.0f);
    }
    // A value of 1 means no anisotropic filtering. The parameter belongs to an extension, so it is
    // sent only where a maximum above 0 is known.
    if (g_glMaxAnisotropy > 0.0f)
        g.glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
}

PTexture2DGL::PTexture2DGL()
{
    // The result is not looked at here; create asks for the record again through ensureFirstRecord
    // and reports a failure.
    m_buffers.resize(1);
}

PTexture2DGL::~PTexture2DGL()
{
    // Pointers from busyCountOf lead into m_buffers, so the array has to outlive the draws that
    // count through them.
    waitUntilIdle(*this);
}

uint32_t PTexture2DGL::glNameOf(uint32_t index) const
{
    return glNameAt(*this, index);
}

int32_t* PTexture2DGL::busyCountOf(uint32_t index)
{
    VUDAD_ASSERT_MSG(index < getBufferCount(), "a buffer index within the texture's records");
    // Points into the array's own storage, so it must not be kept across a resize of m_buffers.
    return &m_buffers.getStorage()[index].m_busyCount;
}

PResult PTexture2DGL::create()
{
    PRenderContextLock lock;
    // Result::Ok is zero, so the branch is taken for errors only.
    if (PResult result = ensureFirstRecord(*this))
        return result;
    // Half and single floats need rectangle textures where the ATI extension is missing.
    const PTextureFormatGL& format = glFormatOf(*this);
    // Settled before any object is made, because createTextureObjects reads it through targetOf
    // and later binds and uploads use it again. A row without a GL format gets GL_TEXTURE_2D
    // whatever its type.
    m_glTarget = format.m_glFormat != 0 && isFloatType(format.m_glType) && !g_glHasATITextureFloat
                     ? GL_TEXTURE_RECTANGLE_ARB
                     : GL_TEXTURE_2D;
    // A texture without objects must not count as created.
    const PResult result = createTextureObjects(*this);
    if (result != Result::Ok)
        m_glTarget = 0;
    return result;
}

PResult PTexture2DGL::ensureCreated()
{
    // Without a known format neither the target nor the size of the levels can be worked out, so
    // this is reported before anything is made.
    if (m_format == getTextureFormatRecord(TextureFormatId::Unknown) || !m_format)
        return Result::InsufficientInformation;
    return isCreated() ? Result::Ok : create();
}

// The index is not used: the caller writes into a new pixel-unpack buffer, and only unmapBuffer
// ties the data to a record.
PResult PTexture2DGL::mapBuffer(uint32_t, PTextureMapInfo& info)
{
    const uint32_t levels = highestLevel(*this) + 1;
    if (levels > PTextureMapInfo::kMaxLevels)
        return Result::OutOfRange;
    PRenderContextLock lock;
    info.m_reserved = 0;
    const uint32_t size = PTextureUtilsGL::computeMapLayout(levels, m_width, m_height, glFormatOf(*this), info);
    PRenderInterface& device = PRenderInterface::getInstance();
    info.m_pixelBuffer = 0;
    info.m_pixelBuffer = device.createPixelUnpackBuffer(size);
    if (info.m_pixelBuffer == 0)
        return Result::UnknownError;
    // Maps whichever buffer is bound as the pixel-unpack buffer, so the one created above must
    // still be bound here.
    auto* mapped = static_cast<uint8_t*>(g_glExtensions.m_glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY));
    if (!mapped)
        return Result::UnknownError;
    // Turns the offsets from computeMapLayout into addresses: with the mapping at 0x10000, a level
    // at offset 64 is written at 0x10040.
    for (uint32_t level = 0; level < levels; ++level)
        info.m_levels[level].m_data = mapped + reinterpret_cast<uintptr_t>(info.m_levels[level].m_data);
    // Left bound, the buffer would make unrelated uploads read their data pointers as offsets into
    // it. The mapping stays valid without the binding.
    device.bindPixelUnpackBuffer(0);
    return Result::Ok;
}

PResult PTexture2DGL::unmapBuffer(uint32_t index, PTextureMapInfo& info)
{
    const uint32_t levels = highestLevel(*this) + 1;
    if (levels > PTextureMapInfo::kMaxLevels)
        return Result::OutOfRange;
    // Without a buffer bound, the offsets below would be read as addresses in this process.
    if (info.m_pixelBuffer == 0)
        return Result::NotInitialized;
    PRenderContextLock lock;
    PRenderInterface& device = PRenderInterface::getInstance();
    device.bindPixelUnpackBuffer(info.m_pixelBuffer);
    gl().glBindTexture(m_glTarget, glNameOf(index));
    // Level 0 lies at offset 0, so its address is the start of the mapping, and subtracting it
    // turns every address back into an offset: 0x10040 - 0x10000 = 64. The caller therefore has to
    // hand back m_levels just as mapBuffer filled it.
    const uintptr_t base = reinterpret_cast<uintptr_t>(info.m_levels[0].m_data);
    for (uint32_t level = 0; level < levels; ++level)
        info.m_levels[level].m_data =
            reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(info.m_levels[level].m_data) - base);
    // Must come before the upload, because GL refuses to read pixels from a buffer that is still
    // mapped.
    device.unmapPixelUnpackBuffer(info.m_pixelBuffer);
    uploadLevels(*this, glFormatOf(*this), info);
    // The upload calls have been issued by now, and GL keeps the buffer's storage for as long as
    // they need it.
    device.deletePixelUnpackBuffer(info.m_pixelBuffer);
    // A second call with the same info now returns Result::NotInitialized instead of uploading
    // again.
    info.m_pixelBuffer = 0;
    return Result::Ok;
}

// The data is meant for the record after the current one, so draws can go on sampling the current
// one while the caller writes. With a single record both are the same, and the wait below covers
// its draws.
PResult PTexture2DGL::mapNextBuffer(PTextureMapInfo& info)
{
    if (PResult result = ensureCreated())
        return result;
    const uint32_t next = nextBufferIndex(*this);
    // For an empty array nextBufferIndex still gives 0, which busyCountOf would reject. The wait
    // comes before mapBuffer takes the render-context lock, so the render thread can finish the
    // draws it waits for.
    if (next < getBufferCount())
        waitWhileBusy(*busyCountOf(next));
    const PResult result = mapBuffer(next, info);
    if (result == Result::Ok)
        m_mapState = 2;
    return result;
}

PResult PTexture2DGL::unmapNextBuffer(PTextureMapInfo& info)
{
    // Worked out again rather than stored, so m_currentBufferIndex must not change between
    // mapNextBuffer and this call.
    const uint32_t next = nextBufferIndex(*this);
    const PResult result = unmapBuffer(next, info);
    // The record becomes current only after its levels are uploaded. On failure the former one
    // stays current and m_mapState is left as it was.
    if (result == Result::Ok) {
        m_currentBufferIndex = next;
        m_mapState = 0;
    }
    return result;
}

PResult PTexture2DGL::destroy()
{
    if (!isCreated())
        return Result::Ok;
    deleteTextureObjects(*this);
    // Back to the value that create also leaves after a failure, so the next create picks the
    // target anew from the format.
    m_glTarget = 0;
    return Result::Ok;
}

// The caller has to bind the pixel-unpack buffer first; the image is read from its start. Every
// record receives the same image, so the result does not depend on which one is current.
void PTexture2DGL::uploadLevelFromPixelBuffer(uint32_t level, uint32_t width, uint32_t height)
{
    PRenderContextLock lock;
    const PTextureFormatGL& format = glFormatOf(*this);
    const bool compressed = isCompressed(format);
    for (uint32_t i = 0; i < getBufferCount(); ++i) {
        gl().glBindTexture(m_glTarget, glNameOf(i));
        // A compressed level is specified again as a whole, with the same rounding as in
        // allocateLevels. An uncompressed one is written into existing storage, so create must
        // have allocated that level at this size or larger.
        if (compressed)
            g_glExtensions.m_glCompressedTexImage2D(m_glTarget, level, format.m_glInternalFormat, blockSize(width),
                                                    blockSize(height), 0, compressedImageSize(format, width, height),
                                                    offsetPointer(0));
        else
            gl().glTexSubImage2D(m_glTarget, level, 0, 0, width, height, format.m_glFormat, format.m_glType,
                                 offsetPointer(0));
    }
}

void PTexture2DGL::uploadRowsFromPixelBuffer(uint32_t level, uint32_t width, uint32_t firstRow, uint32_t rows)
{
    PRenderContextLock lock;
    const PTextureFormatGL& format = glFormatOf(*this);
    // Compressed levels can only be written in whole blocks of four rows, whereas firstRow and
    // rows count single rows.
    VUDAD_ASSERT(!isCompressed(format));
    for (uint32_t i = 0; i < getBufferCount(); ++i) {
        gl().glBindTexture(m_glTarget, glNameOf(i));
        // The bound buffer starts with the data of firstRow, not of row 0. With firstRow 16 and
        // rows 8, rows 16 to 23 are replaced and the others keep their pixels.
        gl().glTexSubImage2D(m_glTarget, level, 0, firstRow, width, rows, format.m_glFormat, format.m_glType,
                             offsetPointer(0));
    }
}

// Takes no lock of its own, unlike the uploads, so the caller must already hold the render
// context.
void PTexture2DGL::generateMipmaps()
{
    generateMipmapsOf(*this);
}

PTexture3DGL::PTexture3DGL()
{
    m_buffers.resize(1);
}

PTexture3DGL::~PTexture3DGL()
{
    // As with the 2D texture, the records must stay in place until the last draw has released
    // them.
    waitUntilIdle(*this);
}

bool PTexture3DGL::isCreated() const
{
    // The target is fixed for this kind of texture, so the name in the first record is what tells.
    return glNameOf(0) != 0;
}

uint32_t PTexture3DGL::glNameOf(uint32_t index) const
{
    return glNameAt(*this, index);
}

PResult PTexture3DGL::create()
{
    PRenderContextLock lock;
    if (PResult result = ensureFirstRecord(*this))
        return result;
    // If this fails no object is made, the names stay 0 and isCreated goes on answering false, so
    // nothing has to be undone here.
    return createTextureObjects(*this);
}

PResult PTexture3DGL::destroy()
{
    // Without objects there is nothing to wait for or delete, so a repeated call returns
    // Result::Ok at once.
    if (isCreated())
        deleteTextureObjects(*this);
    return Result::Ok;
}

void PTexture3DGL::uploadLevelFromPixelBuffer(uint32_t level, uint32_t width, uint32_t height, uint32_t depth)
{
    PRenderContextLock lock;
    const PTextureFormatGL& format = glFormatOf(*this);
    const bool compressed = isCompressed(format);
    // Both branches below write into existing storage, so create must have allocated the level
    // beforehand.
    for (uint32_t i = 0; i < m_buffers.getCount(); ++i) {
        gl().glBindTexture(GL_TEXTURE_3D, glNameOf(i));
        if (compressed) {
            const uint32_t w = blockSize(width), h = blockSize(height), d = blockSize(depth);
            // The DXT formats name themselves as their pixel format.
            g_glExtensions.m_glCompressedTexSubImage3D(GL_TEXTURE_3D, level, 0, 0, 0, w, h, d, format.m_glFormat,
                                                       d * compressedImageSize(format, w, h), offsetPointer(0));
        } else {
            g_glExtensions.m_glTexSubImage3D(GL_TEXTURE_3D, level, 0, 0, 0, width, height, depth, format.m_glFormat,
                                             format.m_glType, offsetPointer(0));
        }
    }
}

PTextureCubeMapGL::PTextureCubeMapGL()
{
    m_buffers.resize(1);
}

PTextureCubeMapGL::~PTextureCubeMapGL()
{
    waitUntilIdle(*this);
}

bool PTextureCubeMapGL::isCreated() const
{
    // As for the 3D texture, record 0 decides, and an empty array counts as not created.
    return glNameOf(0) != 0;
}

uint32_t PTextureCubeMapGL::glNameOf(uint32_t index) const
{
    return glNameAt(*this, index);
}

PResult PTextureCubeMapGL::create()
{
    PRenderContextLock lock;
    if (PResult result = ensureFirstRecord(*this))
        return result;
    return createTextureObjects(*this);
}

PResult PTextureCubeMapGL::destroy()
{
    if (isCreated())
        deleteTextureObjects(*this);
    return Result::Ok;
}

void PTextureCubeMapGL::uploadFaceLevelFromPixelBuffer(uint32_t face, uint32_t level, uint32_t size)
{
    VUDAD_ASSERT(face < 6);
    PRenderContextLock lock;
    const PTextureFormatGL& format = glFormatOf(*this);
    const bool compressed = isCompressed(format);
    // The face targets follow one another as +X, -X, +Y, -Y, +Z, -Z, so face 3 is negative Y. A
    // face of 6 or more would give an enum that is no face, hence the assertion above.
    const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
    for (uint32_t i = 0; i < m_buffers.getCount(); ++i) {
        // The object is bound to the cube map target, while the image calls below name the single
        // face; GL does not accept a face as a binding target.
        gl().glBindTexture(GL_TEXTURE_CUBE_MAP, glNameOf(i));
        if (compressed)
            g_glExtensions.m_glCompressedTexImage2D(faceTarget, level, format.m_glInternalFormat, blockSize(size),
                                                    blockSize(size), 0, compressedImageSize(format, size, size),
                                                    offsetPointer(0));
        else
            gl().glTexSubImage2D(faceTarget, level, 0, 0, size, size, format.m_glFormat, format.m_glType,
                                 offsetPointer(0));
    }
}

// To be called once level 0 of all six faces is filled, since GL builds each face's smaller levels
// from it. Like the 2D version it needs the render context held by the caller.
void PTextureCubeMapGL::generateMipmaps()
{
    generateMipmapsOf(*this);
}

} // namespace Vudad::PRendering

// A texture destroyed through its class (a cluster going) deletes its GL objects first; its
// destructor alone leaves them alive.
#define VUDAD_TEXTURE_DESTRUCT_HOOK(T)                                                                      \
    template <>                                                                                              \
    struct Vudad::PClassHooks<T>                                                                             \
    {                                                                                                        \
        static void beforeDestruct(T& texture) { texture.destroy(); }                                        \
    };
// A template specialization matches its exact class only and is not inherited, so the derived
// PTexture2D, PTexture3D and PTextureCubeMap get hooks of their own beside their GL bases. A new
// texture class needs a line here too. destroy does nothing for a texture without objects, so the
// hook also suits one that was never created.
VUDAD_TEXTURE_DESTRUCT_HOOK(Vudad::PRendering::PTexture2DGL)
VUDAD_TEXTURE_DESTRUCT_HOOK(Vudad::PRendering::PTexture3DGL)
VUDAD_TEXTURE_DESTRUCT_HOOK(Vudad::PRendering::PTextureCubeMapGL)
VUDAD_TEXTURE_DESTRUCT_HOOK(Vudad::PRendering::PTexture2D)
VUDAD_TEXTURE_DESTRUCT_HOOK(Vudad::PRendering::PTexture3D)
VUDAD_TEXTURE_DESTRUCT_HOOK(Vudad::PRendering::PTextureCubeMap)
#undef VUDAD_TEXTURE_DESTRUCT_HOOK

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTextureBufferGL, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture2DGL, Vudad::PRendering::PTexture2DBase, Concrete)
    VUDAD_MEMBER(m_buffers, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture3DGL, Vudad::PRendering::PTexture3DBase, Concrete)
    VUDAD_MEMBER(m_buffers, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTextureCubeMapGL, Vudad::PRendering::PTextureCubeMapBase, Concrete)
    VUDAD_MEMBER(m_buffers, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture2D, Vudad::PRendering::PTexture2DGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture3D, Vudad::PRendering::PTexture3DGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTextureCubeMap, Vudad::PRendering::PTextureCubeMapGL, Concrete)
VUDAD_CLASS_END()
