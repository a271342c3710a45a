/*
 * Assigns byte offsets to shader parameter values so that each is aligned and little space is lost
 * between them. packParameterLayout turns the definitions into working items, sorts these by size,
 * places them in turn while moving smaller ones into alignment gaps, and only then writes offsets
 * and sizes back. Each item carries the index of its definition, since sorting breaks the match by
 * position.
 */
#include "engine/rendering/parameter_layout.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/platform/assertion.h"
#include "engine/rendering/shader_base.h"
#include "engine/rendering/shader_parameter_capture.h"
#include "engine/serialization/data_type_sizes.h"

namespace Vudad::PRendering {

namespace {

// The working copy of one definition. m_placed marks an item already used to fill a gap, so that
// the main pass does not place it twice.
struct PLayoutItem
{
    uint16_t m_offset = 0;
    uint16_t m_size = 0;
    uint32_t m_alignment = 1;
    int32_t m_index = -1;
    bool m_placed = false;
};

template <typename Capture> PLayoutItem captureItem()
{
    PLayoutItem item;
    item.m_size = sizeof(Capture);
    item.m_alignment = alignof(Capture);
    return item;
}

// Scene-wide and per-instance semantics share the capture kinds of the typed ones.
PLayoutItem itemOf(const PShaderParameterDefinition& definition)
{
    PLayoutItem item;
    switch (definition.m_parameterType) {
    case 18:
    case CaptureTexture2D:
    case 217:
    case 218:
    case 219:
    case 220:
    case CaptureSampler:
        item = captureItem<PShaderParameterCaptureBufferTexture2D>();
        break;
    case CaptureTextureCubeMap:
        item = captureItem<PShaderParameterCaptureBufferTextureCubeMap>();
        break;
    case CaptureTexture3D:
        item = captureItem<PShaderParameterCaptureBufferTexture3D>();
        break;
    case 19:
    case CaptureConstantBuffer:
    case 0x90:
    case 0x91:
        item = captureItem<PShaderParameterCaptureConstantBuffer>();
        break;
    case 20:
    case CaptureRWStructuredBuffer:
        item = captureItem<PShaderParameterCaptureBufferRWStructuredBuffer>();
        break;
    case CaptureStructuredBuffer:
        item = captureItem<PShaderParameterCaptureBufferStructuredBuffer>();
        break;
    default: {
        const uint32_t size = getRenderDataTypeSize(definition.m_dataType);
        item.m_size = uint16_t(size);
        // size & -size isolates the lowest set bit: 12 gives 4, 16 gives 16, and 64 is cut down to
        // 16. A size of 0 would give an alignment of 0, by which alignUp would then divide, hence
        // the 1.
        item.m_alignment = size == 0 ? 1 : std::min(size & -size, 16u);
        break;
    }
    }
    // The alignment was set from a single element and stays so: 3 elements of 4 bytes take 12
    // bytes and are still aligned to 4.
    if (definition.m_arrayElementCount != 0)
        item.m_size = uint16_t(item.m_size * definition.m_arrayElementCount);
    return item;
}

// Works for any non-zero alignment: 20 at 16 gives 35 / 16 * 16 = 32, and 32 stays 32.
uint32_t alignUp(uint32_t offset, uint32_t alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

void place(PLayoutItem& item, uint32_t offset)
{
    item.m_offset = uint16_t(offset);
    item.m_placed = true;
}

} // namespace

PResult packParameterLayout(uint32_t startOffset, PShaderParameterDefinition* definitions, uint32_t count,
                            uint32_t* totalSize)
{
    VUDAD_ASSERT(totalSize);
    // A null array is accepted with a count of 0; the loops are then empty and *totalSize comes
    // back as startOffset.
    if (!definitions && count != 0)
        return Result::NullPointer;
    std::vector<PLayoutItem> items;
    try {
        items.resize(count);
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    for (uint32_t i = 0; i < count; ++i) {
        items[i] = itemOf(definitions[i]);
        items[i].m_index = int32_t(i);
    }
    std::sort(items.begin(), items.end(), [](const PLayoutItem& a, const PLayoutItem& b) {
        // No two items share an index, so the order has no ties and the layout is the same on each
        // run, although std::sort is not stable.
        return a.m_size != b.m_size ? a.m_size > b.m_size : a.m_index > b.m_index;
    });

    uint32_t offset = startOffset;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].m_placed)
            continue;
        const uint32_t aligned = alignUp(offset, items[i].m_alignment);
        // Later, smaller values close the gap the alignment opens, as long as a scan finds one.
        bool placedAny = true;
        // A filler moves the offset, which can make room for an item the scan had passed over.
        // With offset 4 and aligned 16, an 8-byte item aligned to 8 is skipped, a 4-byte item goes
        // to 4, and the next scan puts the 8-byte item at 8, closing the gap.
        while (aligned > offset && placedAny) {
            placedAny = false;
            for (size_t j = i + 1; j < items.size() && aligned > offset; ++j) {
                PLayoutItem& filler = items[j];
                if (filler.m_placed || filler.m_size > aligned - offset || offset % filler.m_alignment != 0)
                    continue;
                place(filler, offset);
                offset += filler.m_size;
                placedAny = true;
            }
        }
        place(items[i], aligned);
        offset = aligned + items[i].m_size;
    }

    for (const PLayoutItem& item : items) {
        PShaderParameterCaptureBufferLocationSize& location = definitions[item.m_index].m_bufferLoc;
        location.m_offset = item.m_offset;
        // The new size is not masked here, so it has to fit the 13 size bits, below 8192, to leave
        // the kept upper bits intact.
        location.m_size = uint16_t((location.m_size & ~PShaderParameterCaptureBufferLocationSize::kSizeMask) |
                                   item.m_size);
    }
    *totalSize = offset;
    return Result::Ok;
}

} // namespace Vudad::PRendering
