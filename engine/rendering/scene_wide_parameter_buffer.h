#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/mutex.h"
#include "engine/platform/result.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/shader_base.h"

namespace Vudad {
class PCamera;
}

// The per-camera values every shader reads from parameter group 0, and the packing that lays
// parameter values out in a block.
namespace Vudad::PRendering {

class PRendererBase;
struct PSceneContext;

// One block of scene-wide values: this header (size and busy counter), then the values at their
// definitions' offsets. The class keeps the definitions and a ring of blocks for the process.
class PSceneWideParameterBuffer : public PParameterBufferBase
{
public:
    static constexpr uint32_t kDefinitionCount = 21;
    static constexpr uint32_t kInputRecordSize = 260;
    static constexpr uint32_t kConstantBufferSize = 324;

    // The process's shared state of the class.
    struct PSharedState
    {
        PArray<PShaderParameterDefinition> m_definitions;
        uint32_t m_blockSize = 0;
        uint8_t* m_blocks = nullptr;
        uint32_t m_blockCount = 0;
        // The back end's constant buffers, one per block, made through its class descriptor.
        uint8_t* m_constantBuffers = nullptr;
        uint32_t m_constantBufferCount = 0;
        PMutex m_lock;
        uint32_t m_currentBlock = 0;
        uint8_t m_inputCaches[2][kInputRecordSize] = {};
    };
    static PSharedState& getSharedState();

    // The definitions, their layout from offset 8, (N + 1) rounded down to even blocks and one
    // constant buffer per block. Result::OutOfMemory when the blocks or constant buffers cannot be
    // had: only what exists is set up.
    static PResult initialize(uint32_t blockRequest);
    // The block of this camera's values: the current one when nothing changed since it was
    // written, else the next of the ring, waiting while the render thread still reads it.
    static PSceneWideParameterBuffer* update(const PCamera& camera, const PSceneContext* sceneContext,
                                             const PRendererBase& renderer);
    static void terminate();

    // The back end's constant buffer of block index.
    static void* constantBufferOf(uint32_t index);

    int32_t m_busyCount = 0; // raised per recorded draw, lowered by the render thread
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PSceneWideParameterBuffer)
