/*
 * Loads a cluster's GPU data in two steps under the render context lock: beginLoad creates and
 * maps the shared index and vertex buffers and makes a staging buffer, finishLoad reads the stream
 * into them. The stream holds index data, vertex data, then the levels of 2D, 3D and cube
 * textures, so the walk over the instance lists decides which bytes reach which object.
 * PClusterBuffersGL carries sizes, names and mapped pointers between the steps. A data pointer
 * that is not null marks a buffer still mapped, which is how unmap knows what an abandoned load
 * left open.
 */
#include "engine/rendering/gl/cluster_buffers_gl.h"

#include <algorithm>

#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/render_context_lock.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/texture_format.h"
#include "engine/serialization/cluster_buffers.h"
#include "engine/serialization/cluster_header.h"
#include "engine/serialization/stream.h"

namespace Vudad::PRendering {

using PGeometry::PDataBlockGL;
using PGeometry::PIndexDataBlockGL;
using PGeometry::PMeshSegmentGL;

namespace {

// Climbs the parent chain from the descriptor itself, so a class counts as derived from itself and
// a null descriptor gives false.
bool derivesFrom(const PClassDescriptor* descriptor, const PClassDescriptor* base)
{
    for (; descriptor; descriptor = descriptor->getParent())
        if (descriptor == base)
            return true;
    return false;
}

// Every live object of class T or a descendant, in instance-list order; the first failure ends
// the walk. The visit gets the object and its index among the objects of its list.
template <typename T, typename Visit> PResult forEachObject(PCluster& cluster, Visit visit)
{
    const PClassDescriptor* wanted = getClassDescriptor<T>();
    for (PInstanceList* list : cluster.getInstanceLists()) {
        // The class is tested once for the whole list; the cast of each handle below relies on it.
        if (!derivesFrom(list->m_class, wanted))
            continue;
        // An empty slot is skipped but keeps its number: with slot 1 empty, the visits get 0 and
        // 2.
        for (uint32_t i = 0; i < list->m_slotCount; ++i)
            if (PBase* handle = list->getObject(i))
                if (PResult result = visit(*PReflection::fromHandle<T>(handle), i))
                    return result;
    }
    return Result::Ok;
}

// The index blocks of the cluster: those that are objects and those inside mesh segments.
template <typename Visit> PResult forEachIndexBlock(PCluster& cluster, Visit visit)
{
    // Blocks that are objects come first, then those inside segments. The index passed for a
    // segment's block is the segment's slot, so the same number can turn up in both walks.
    if (PResult result = forEachObject<PIndexDataBlockGL>(cluster, visit))
        return result;
    return forEachObject<PMeshSegmentGL>(cluster, [&](PMeshSegmentGL& segment, uint32_t i) {
        return visit(segment.m_indexData, i);
    });
}

// A block is drawn from record 0 at its offset: refused before anything is written when it
// has no record or its bytes reach past the shared buffer.
template <typename Block> PResult checkSharedBlock(const Block& block, uint32_t sharedSize, const char* kind)
{
    // shareBuffer writes the shared name into record 0, so that record has to exist.
    if (block.m_buffers.getCount() == 0) {
        printMessage(MessageError, "Cluster file is corrupt: a %s block has no buffer record\n", kind);
        return Result::CorruptData;
    }
    // The sum is made in 64 bits: an offset of 0xFFFFFFF0 plus 0x20 bytes would wrap to 0x10 in 32
    // bits and pass. A block that ends exactly at the shared size is accepted.
    if (uint64_t(block.bufferOffset()) + block.m_dataSize > sharedSize) {
        printMessage(MessageError,
                     "Cluster file is corrupt: a %s block of %u bytes at %u reaches past the %u-byte %s data\n", kind,
                     block.m_dataSize, block.bufferOffset(), sharedSize, kind);
        return Result::CorruptData;
    }
    return Result::Ok;
}

// Reads the shared data into its mapped buffer and points every block of the kind at it.
template <typename ForEachBlock, typename Unmap>
PResult loadSharedData(PSerialization::PStreamReader& stream, void*& data, uint32_t buffer, uint32_t size,
                       const char* kind, ForEachBlock forEachBlock, Unmap unmap)
{
    // A null pointer means beginLoad did not map this buffer or an earlier call has already filled
    // and unmapped it.
    if (buffer == 0 || !data)
        return Result::NotInitialized;
    // All blocks are checked before the first byte is read, so one bad block leaves every block of
    // the kind as it was.
    if (PResult result = forEachBlock([&](auto& block, uint32_t) { return checkSharedBlock(block, size, kind); }))
        return result;
    // On a short read the buffer stays mapped and data keeps its value, which leaves the unmapping
    // to the unmap hook.
    if (PResult result = stream.readExact(data, size)) {
        printMessage(MessageError, "Cluster file ends inside its %u bytes of %s data\n", size, kind);
        return result;
    }
    // GL cannot draw from a buffer while it is mapped this way, so it is unmapped before the
    // blocks refer to it. Clearing data then keeps the unmap hook from unmapping it a second time.
    unmap(buffer);
    data = nullptr;
    // Each block already holds its offset and gets the same one back; what is new is the buffer
    // name and the flags that mark it as shared.
    return forEachBlock([&](auto& block, uint32_t) {
        block.shareBuffer(buffer, block.bufferOffset());
        return Result::Ok;
    });
}

// Block-compressed sizes are rounded up to whole 4x4 blocks: a 1x1 level at 4 bits per pixel
// counts as 4x4 and takes 8 bytes, while an uncompressed 5x3 level at 32 bits takes 60.
uint32_t levelBytes(const PTextureFormatBase& format, uint32_t width, uint32_t height)
{
    if (format.m_flags & TextureFormatFlags::BlockCompressed) {
        width = (width + 3) & ~3u;
        height = (height + 3) & ~3u;
    }
    // The product is in bits and needs 64 of them: 16384x16384 at 32 bits per pixel is 2^33 bits,
    // though the result, 2^30 bytes, fits in 32.
    return uint32_t(uint64_t(width) * format.m_bitsPerPixel * height / 8);
}

// The next mip level's size, rounded down but never below 1: 5 goes to 2, 1 and then stays at 1.
uint32_t half(uint32_t size)
{
    return std::max(size / 2, 1u);
}

// Uncompressed 2D levels go up in bands of rows of about this size: on a software device a level
// staged whole stays in memory beside the texture until the upload ends.
constexpr uint32_t kStagingBandBytes = 1u << 20;

// One level through the staging buffer, orphaned, filled from the stream, unmapped and bound for
// each upload: in bands of whole rows of rowBytes each (rowBytes equal to bytes stages the level
// at once). upload(firstRow, rows) sends a band. A level larger than the header's largest is
// refused before anything is read.
template <typename Upload>
PResult streamLevel(PSerialization::PStreamReader& stream, const PClusterBuffersGL& buffers, uint32_t bytes,
                    uint32_t rowBytes, const char* kind, uint32_t object, uint32_t level, Upload upload)
{
    PRenderInterface& device = PRenderInterface::getInstance();
    if (bytes > buffers.m_textureSize) {
        printMessage(MessageError,
                     "Cluster file is corrupt: level %u of %s %u takes %u bytes, more than the largest level's %u\n",
                     level, kind, object, bytes, buffers.m_textureSize);
        return Result::CorruptData;
    }
    // An empty level reads and uploads nothing. It has to leave before the divisions below, since
    // rowBytes is zero as well when the level is staged whole.
    if (bytes == 0)
        return Result::Ok;
    // A 2048x2048 level at 32 bits has rows of 8192 bytes, so it goes up in 16 bands of 128 rows.
    // A level staged whole is a single row here, and the lower limit of 1 keeps the loop moving
    // when that row is larger than a band.
    const uint32_t rows = bytes / rowBytes;
    const uint32_t bandRows = std::max(kStagingBandBytes / rowBytes, 1u);
    for (uint32_t firstRow = 0; firstRow < rows; firstRow += bandRows) {
        // The last band takes what is left: 2000 rows in bands of 128 end with one of 80.
        const uint32_t count = std::min(bandRows, rows - firstRow);
        void* staging = device.orphanAndMapPixelUnpackBuffer(buffers.m_pixelBuffer, count * rowBytes);
        if (!staging)
            return Result::UnknownError;
        const PResult read = stream.readExact(staging, count * rowBytes);
        // Unmapped before the read's result is looked at, so a short read does not leave the
        // staging buffer mapped; the upload needs it unmapped too.
        device.unmapPixelUnpackBuffer(buffers.m_pixelBuffer);
        if (read) {
            printMessage(MessageError, "Cluster file ends inside level %u of %s %u\n", level, kind, object);
            return read;
        }
        upload(firstRow, count);
    }
    return Result::Ok;
}

// Covers both a missing format and the Unknown record, neither of which can give a level size. The
// 3D and cube walks below ask this before they create a texture.
bool hasUnknownFormat(const PTextureCommonBase& texture)
{
    return !texture.m_format || texture.m_format == getTextureFormatRecord(TextureFormatId::Unknown);
}

PResult loadTextures(PSerialization::PStreamReader& stream, PClusterBuffersGL& buffers, PCluster& cluster)
{
    PRenderInterface& device = PRenderInterface::getInstance();
    if (PResult result = forEachObject<PTexture2D>(cluster, [&](PTexture2D& texture, uint32_t index) {
            // With an unpack buffer bound, GL takes the data pointer of a texture call as an
            // offset into that buffer. The previous texture's uploads may have left one bound, so
            // it is unbound before this texture's storage is created.
            device.bindPixelUnpackBuffer(0);
            if (PResult created = texture.ensureCreated())
                return created;
            const PTextureFormatBase& format = *texture.m_format;
            // Bands need rows that start on a byte and can be sent one by one. Compressed formats
            // store four rows together, and those with a fraction of a byte per pixel may not fill
            // whole bytes, so both go up a level at a time.
            const bool inRows =
                !(format.m_flags & TextureFormatFlags::BlockCompressed) && format.m_bitsPerPixel % 8 == 0;
            uint32_t width = texture.m_width, height = texture.m_height;
            // m_mipmapCount leaves out the base level, so a count of 0 still loads one level and a
            // count of 3 loads four.
            for (uint32_t level = 0; level <= texture.m_mipmapCount; ++level) {
                const uint32_t bytes = levelBytes(format, width, height);
                const uint32_t rowBytes = inRows ? levelBytes(format, width, 1) : bytes;
                if (PResult result = streamLevel(stream, buffers, bytes, rowBytes, "PTexture2D", index, level,
                                                 [&](uint32_t firstRow, uint32_t rows) {
                                                     if (inRows)
                                                         texture.uploadRowsFromPixelBuffer(level, width, firstRow, rows);
                                                     else
                                                         texture.uploadLevelFromPixelBuffer(level, width, height);
                                                 }))
                    return result;
                width = half(width);
                height = half(height);
            }
            return PResult(Result::Ok);
        }))
        return result;
    if (PResult result = forEachObject<PTexture3D>(cluster, [&](PTexture3D& texture, uint32_t index) {
            device.bindPixelUnpackBuffer(0);
            if (hasUnknownFormat(texture))
                return PResult(Result::InsufficientInformation);
            if (!texture.isCreated())
                if (PResult created = texture.create())
                    return created;
            uint32_t width = texture.m_width, height = texture.m_height, depth = texture.m_depth;
            for (uint32_t level = 0; level <= texture.m_mipmapCount; ++level) {
                const uint64_t bytes = uint64_t(levelBytes(*texture.m_format, width, height)) * depth;
                // Clamped instead of cut to 32 bits: a 1024x1024x1024 level at 32 bits per pixel
                // takes 2^32 bytes, which would become 0 and be skipped as empty. Clamped, it
                // stays huge and meets streamLevel's size check.
                const uint32_t whole = uint32_t(std::min<uint64_t>(bytes, UINT32_MAX));
                if (PResult result = streamLevel(stream, buffers, whole, whole, "PTexture3D", index, level,
                                                 [&](uint32_t, uint32_t) {
                                                     texture.uploadLevelFromPixelBuffer(level, width, height, depth);
                                                 }))
                    return result;
                width = half(width);
                height = half(height);
                // Depth shrinks along with the other two sizes: 16x16x4 is followed by 8x8x2 and
                // 4x4x1.
                depth = half(depth);
            }
            return PResult(Result::Ok);
        }))
        return result;
    return forEachObject<PTextureCubeMap>(cluster, [&](PTextureCubeMap& texture, uint32_t index) {
        // The stream holds all levels of one face before the next face begins, so the size starts
        // again from m_size for each face.
        for (uint32_t face = 0; face < 6; ++face) {
            device.bindPixelUnpackBuffer(0);
            if (hasUnknownFormat(texture))
                return PResult(Result::InsufficientInformation);
            if (!texture.isCreated())
                if (PResult created = texture.create())
                    return created;
            uint32_t size = texture.m_size;
            for (uint32_t level = 0; level <= texture.m_mipmapCount; ++level) {
                const uint32_t bytes = levelBytes(*texture.m_format, size, size);
                if (PResult result = streamLevel(stream, buffers, bytes, bytes, "PTextureCubeMap", index, level,
                                                 [&](uint32_t, uint32_t) {
                                                     texture.uploadFaceLevelFromPixelBuffer(face, level, size);
                                                 }))
                    return result;
                size = half(size);
            }
        }
        return PResult(Result::Ok);
    });
}

// One shared buffer made and mapped for writing: its name and pointer, or Result::OutOfMemory.
PResult createMapped(uint32_t size, uint32_t (PRenderInterface::*create)(uint32_t),
                     void* (PRenderInterface::*map)(uint32_t, uint32_t), uint32_t& name, void*& data)
{
    PRenderInterface& device = PRenderInterface::getInstance();
    const uint32_t created = (device.*create)(size);
    if (created == 0)
        return Result::OutOfMemory;
    void* mapped = (device.*map)(created, GL_WRITE_ONLY);
    if (!mapped)
        return Result::OutOfMemory;
    // Name and pointer are stored together, so a mapped pointer in PClusterBuffersGL comes with
    // the name needed to unmap it.
    name = created;
    data = mapped;
    return Result::Ok;
}

// Creates and maps the buffers the header's sizes ask for; a failure leaves the earlier ones
// for unmap.
PResult beginLoad(PClusterBuffersGL& buffers, PCluster& cluster, const PSerialization::PBinary::PClusterHeader&)
{
    PRenderContextLock lock;
    // A size of zero means the cluster has no such data: no buffer is made, and finishLoad skips
    // the kind by the same test.
    if (buffers.m_indexSize) {
        if (PResult result = createMapped(buffers.m_indexSize, &PRenderInterface::createElementBuffer,
                                          &PRenderInterface::mapElementBuffer, buffers.m_indexBuffer,
                                          buffers.m_indexData))
            return result;
        // The cluster learns the buffer's name here, although the contents arrive only in
        // finishLoad.
        cluster.setIndexBufferGL(buffers.m_indexBuffer);
    }
    if (buffers.m_vertexSize) {
        if (PResult result = createMapped(buffers.m_vertexSize, &PRenderInterface::createArrayBuffer,
                                          &PRenderInterface::mapArrayBuffer, buffers.m_vertexBuffer,
                                          buffers.m_vertexData))
            return result;
        cluster.setVertexBufferGL(buffers.m_vertexBuffer);
    }
    if (buffers.m_textureSize) {
        // Each staging fills it anew at its own size.
        buffers.m_pixelBuffer =
            PRenderInterface::getInstance().createPixelUnpackBuffer(std::min(buffers.m_textureSize, kStagingBandBytes));
        if (buffers.m_pixelBuffer == 0)
            return Result::OutOfMemory;
    }
    return Result::Ok;
}

// Expects the same PClusterBuffersGL that beginLoad filled. The first failure returns at once,
// with the rest of the stream unread and any shared buffer not yet loaded still mapped.
PResult finishLoad(PClusterBuffersGL& buffers, PSerialization::PStreamReader& stream, PCluster& cluster)
{
    PRenderContextLock lock;
    PRenderInterface& device = PRenderInterface::getInstance();
    if (buffers.m_indexSize) {
        if (PResult result = loadSharedData(
                stream, buffers.m_indexData, buffers.m_indexBuffer, buffers.m_indexSize, "index",
                [&](auto visit) { return forEachIndexBlock(cluster, visit); },
                [&](uint32_t name) { device.unmapElementBuffer(name); }))
            return result;
    }
    if (buffers.m_vertexSize) {
        // Unlike the index walk, this one visits only the blocks found in the instance lists and
        // does not look inside mesh segments.
        if (PResult result = loadSharedData(
                stream, buffers.m_vertexData, buffers.m_vertexBuffer, buffers.m_vertexSize, "vertex",
                [&](auto visit) { return forEachObject<PDataBlockGL>(cluster, visit); },
                [&](uint32_t name) { device.unmapArrayBuffer(name); }))
            return result;
    }
    if (buffers.m_textureSize) {
        if (buffers.m_pixelBuffer == 0)
            return Result::NotInitialized;
        const PResult result = loadTextures(stream, buffers, cluster);
        // The result is held back until the staging buffer is unbound and deleted, so it goes away
        // after a failed load as well. Unbinding also stops later texture calls from reading their
        // pointers as offsets into it.
        device.bindPixelUnpackBuffer(0);
        device.deletePixelUnpackBuffer(buffers.m_pixelBuffer);
        buffers.m_pixelBuffer = 0;
        if (result)
            return result;
    }
    // Runs even when all three sizes are zero, since samplers take nothing from the stream.
    return forEachObject<PSamplerState>(cluster, [](PSamplerState& sampler, uint32_t) { return sampler.create(); });
}

void unmap(PClusterBuffersGL& buffers)
{
    PRenderContextLock lock;
    PRenderInterface& device = PRenderInterface::getInstance();
    // After a complete load both pointers are null and nothing is unmapped. The buffers themselves
    // are not deleted here.
    if (buffers.m_vertexData)
        device.unmapArrayBuffer(buffers.m_vertexBuffer);
    if (buffers.m_indexData)
        device.unmapElementBuffer(buffers.m_indexBuffer);
}

// The order must match the order of the fields in PClusterBufferHooks.
constexpr PClusterBufferHooks kHooks = {&beginLoad, &finishLoad, &unmap};

} // namespace

// The table is a constant with static storage, so the reference stays valid for as long as the
// program runs.
const PClusterBufferHooks& glClusterBufferHooks()
{
    return kHooks;
}

} // namespace Vudad::PRendering
