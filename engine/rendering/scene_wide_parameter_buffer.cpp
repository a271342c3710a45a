/*
 * Keeps the per-camera shader values in a ring of memory blocks, so new values can be written
 * while earlier blocks are still drawn with. initialize turns the row table into parameter
 * definitions, packs their offsets and allocates the blocks and constant buffers. update gathers
 * the inputs and compares them with those of the current block; it returns that block on a match,
 * else it moves to the next one, waits until that is idle and has writeValues fill it.
 * Definitions, ring and input caches live in one shared state. initialize must come before update,
 * and terminate after the last one.
 */
#include "engine/rendering/scene_wide_parameter_buffer.h"

#include <atomic>
#include <cstring>
#include <iterator>

#include "engine/core/memory.h"
#include "engine/core/reflection.h"
#include "engine/rendering/extras_interface.h"
#include "engine/rendering/gpu_buffer_base.h"
#include "engine/rendering/parameter_layout.h"
#include "engine/rendering/render_command.h"
#include "engine/rendering/render_device.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/shader_parameter_capture.h"
#include "engine/rendering/utility_rendering.h"

namespace Vudad::PRendering {

using Vectormath::Scalar::Aos::Matrix4;
using Vectormath::Scalar::Aos::Vector4;

namespace {

// Codes 0 to 3 stand for one to four floats and must agree with the runs in dataTypeElements:
// Float3 is code 2, which gives 1 + 2 = 3 floats there.
enum PSceneWideDataType : uint8_t
{
    Float = 0,
    Float2 = 1,
    Float3 = 2,
    Float4 = 3,
    Float4x4 = DataTypeFloat4x4,
    NoValue = DataTypeNone
};

struct PSceneWideRow
{
    const char* name;
    uint8_t parameterType; // also the rule that computes the value
    uint8_t dataType;
};

// Row order is the order of the definitions, not of the parameter types: 20 stands before 19.
// writeValues switches on the type, so a new row also needs a case there, or its value is never
// placed.
constexpr PSceneWideRow kSceneWideRows[] = {
    {"EyeDirWS", 0, Float4},
    {"EyePosWS", 1, Float4},
    {"Proj", 2, Float4x4},
    {"View", 3, Float4x4},
    {"ViewInv", 4, Float4x4},
    {"ViewInvTranspose", 5, Float4x4},
    {"ViewProj", 6, Float4x4},
    {"NearFarPlane", 7, Float2},
    {"NearTimesFarPlane", 8, Float},
    {"FarMinusNearPlane", 9, Float},
    {"FarMinusNearInv", 10, Float},
    {"AspectRatio", 11, Float},
    {"ViewportWidthHeight", 12, Float2},
    {"ViewportWidthHeightInv", 13, Float2},
    {"ScreenWidthHeight", 14, Float2},
    {"ScreenWidthHeightInv", 15, Float2},
    {"GlobalAmbientColor", 16, Float3},
    {"Time", 17, Float},
    {"DitherNoiseTexture", 18, NoValue},
    {"RWDeferredLightBuffer", 20, NoValue},
    {"SceneWideParameterConstantBuffer", 19, NoValue},
};
// initialize reads one row per definition, so table and count must change together.
static_assert(std::size(kSceneWideRows) == PSceneWideParameterBuffer::kDefinitionCount);

// What a block's values are computed from, compared byte for byte with the last write.
struct PSceneWideInputs
{
    Matrix4 m_projection;
    Matrix4 m_viewProjection;
    PMatrix4x3 m_view;
    PMatrix4x3 m_cameraWorld;
    float m_nearPlane = 0;
    float m_farPlane = 0;
    float m_viewportWidth = 0;
    float m_viewportHeight = 0;
    float m_ambientColor[3] = {};
    // Stays 0, so it never makes two records differ.
    float m_zero = 0;
    float m_time = 0;
};
// The comparison covers raw bytes, so the record must have no padding: two matrices of 64 bytes,
// two of 48 and nine floats make 128 + 96 + 36 = 260.
static_assert(sizeof(PSceneWideInputs) == PSceneWideParameterBuffer::kInputRecordSize);

constexpr uint32_t kDeferredLightBufferInUse = 0x8;

PShaderParameterDefinition g_definitions[PSceneWideParameterBuffer::kDefinitionCount];

// The concrete class is known only at run time, so size and alignment come from its descriptor and
// the buffers are addressed by byte offsets.
PClassDescriptor& constantBufferClass()
{
    PClassDescriptor* descriptor = backEndClasses().constantBuffer;
    VUDAD_ASSERT_MSG(descriptor, "the back end's classes are handed over before the engine starts");
    return *descriptor;
}

// Destroys each buffer before the storage is released. The class is looked up even when the count
// is 0, so the back end's classes must still be set when terminate runs.
void destroyConstantBuffers(PSceneWideParameterBuffer::PSharedState& state)
{
    PClassDescriptor& descriptor = constantBufferClass();
    for (uint32_t i = 0; i < state.m_constantBufferCount; ++i)
        descriptor.destructInPlace(descriptor.handleOf(state.m_constantBuffers + size_t(i) * descriptor.getSize()));
    engineFree(state.m_constantBuffers);
    state.m_constantBuffers = nullptr;
    state.m_constantBufferCount = 0;
}

PResult makeConstantBuffers(PSceneWideParameterBuffer::PSharedState& state, uint32_t count)
{
    if (count == state.m_constantBufferCount)
        return Result::Ok;
    PClassDescriptor& descriptor = constantBufferClass();
    // The new storage is obtained before the old buffers go, so a failed allocation leaves the old
    // ones and their count as they were.
    auto* storage = static_cast<uint8_t*>(engineAllocate(size_t(count) * descriptor.getSize(), descriptor.getAlignment()));
    if (!storage)
        return Result::OutOfMemory;
    destroyConstantBuffers(state);
    for (uint32_t i = 0; i < count; ++i)
        descriptor.constructInPlace(storage + size_t(i) * descriptor.getSize());
    state.m_constantBuffers = storage;
    state.m_constantBufferCount = count;
    return Result::Ok;
}

// The camera's projection and view are dereferenced unchecked and must be set. A null localToWorld
// counts as identity, and a null scene context leaves colour and time at 0.
PSceneWideInputs inputsOf(const PCameraValues& camera, const PSceneContext* sceneContext,
                          const PRendererBase& renderer)
{
    PSceneWideInputs inputs;
    inputs.m_projection = *camera.projection;
    inputs.m_viewProjection = *camera.projection * camera.view->toMatrix4();
    inputs.m_view = *camera.view;
    inputs.m_cameraWorld = camera.localToWorld ? *camera.localToWorld : PMatrix4x3(Matrix4::identity());
    inputs.m_nearPlane = camera.nearPlane;
    inputs.m_farPlane = camera.farPlane;
    inputs.m_viewportWidth = static_cast<float>(renderer.getViewport().m_width);
    inputs.m_viewportHeight = static_cast<float>(renderer.getViewport().m_height);
    if (sceneContext) {
        std::memcpy(inputs.m_ambientColor, sceneContext->m_ambientColor, sizeof(inputs.m_ambientColor));
        inputs.m_time = sceneContext->m_time;
    }
    return inputs;
}

// Copies the definition's value into the block when its place lies inside it.
void place(uint8_t* block, uint32_t blockSize, const PShaderParameterDefinition& definition, const void* value)
{
    const uint32_t offset = definition.m_bufferLoc.m_offset;
    const uint32_t size = definition.m_bufferLoc.byteSize();
    // A definition still at offset 0 has no place and is skipped, as is one that runs past the
    // end: in a block of 336 bytes, 16 bytes fit at offset 320 but not at 324.
    if (offset >= 4 && offset + size <= blockSize)
        std::memcpy(block + offset, value, size);
}

void writeValues(uint8_t* block, uint32_t blockSize, uint32_t blockIndex, const PSceneWideInputs& in,
                 const PSceneContext* sceneContext)
{
    const Matrix4 view = in.m_view.toMatrix4();
    // The affine inverse suffices because a view held as a 4x3 matrix has no projective part.
    const Matrix4 viewInverse = Vectormath::Scalar::Aos::affineInverse(view);
    const Matrix4 cameraWorld = in.m_cameraWorld.toMatrix4();
    uint32_t screenWidth = 0, screenHeight = 0;
    if (const PRenderDeviceHooks* device = getRenderDeviceHooks())
        device->getBackBufferSize(&screenWidth, &screenHeight);
    const float screen[2] = {static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    const PSceneWideParameterBuffer::PSharedState& state = PSceneWideParameterBuffer::getSharedState();

    for (uint32_t i = 0; i < state.m_definitions.getCount(); ++i) {
        const PShaderParameterDefinition& definition = state.m_definitions.m_els[i];
        // Scratch space for one value, either floats or a capture record constructed in it. place
        // copies the definition's byte size from here, so no definition may be larger than a
        // Matrix4.
        alignas(16) unsigned char value[sizeof(Matrix4)] = {};
        const auto set = [&](std::initializer_list<float> floats) {
            std::memcpy(value, floats.begin(), floats.size() * sizeof(float));
        };
        const auto setMatrix = [&](const Matrix4& matrix) { std::memcpy(value, &matrix, sizeof(matrix)); };
        switch (definition.m_parameterType) {
        // The third axis of the camera's world matrix, with w 0 as for a direction. The next case
        // takes the translation, with w 1 as for a point.
        case 0:
            set({cameraWorld.get(2, 0), cameraWorld.get(2, 1), cameraWorld.get(2, 2), 0.0f});
            break;
        case 1:
            set({cameraWorld.get(3, 0), cameraWorld.get(3, 1), cameraWorld.get(3, 2), 1.0f});
            break;
        case 2:
            setMatrix(in.m_projection);
            break;
        case 3:
            setMatrix(view);
            break;
        case 4:
            setMatrix(viewInverse);
            break;
        case 5:
            setMatrix(Vectormath::Scalar::Aos::transpose(viewInverse));
            break;
        case 6:
            setMatrix(in.m_viewProjection);
            break;
        case 7:
            set({in.m_nearPlane, in.m_farPlane});
            break;
        case 8:
            set({in.m_nearPlane * in.m_farPlane});
            break;
        case 9:
            set({in.m_farPlane - in.m_nearPlane});
            break;
        case 10:
            set({1.0f / (in.m_farPlane - in.m_nearPlane)});
            break;
        // For a symmetric perspective projection this is height over width: a 16 by 9 view gives
        // 0.5625.
        case 11:
            set({in.m_projection.get(0, 0) / in.m_projection.get(1, 1)});
            break;
        case 12:
            set({in.m_viewportWidth, in.m_viewportHeight});
            break;
        case 13:
            set({1.0f / in.m_viewportWidth, 1.0f / in.m_viewportHeight});
            break;
        case 14:
            set({screen[0], screen[1]});
            break;
        case 15:
            set({1.0f / screen[0], 1.0f / screen[1]});
            break;
        case 16:
            // This continues the loop, not just the switch, so place is not reached and the block
            // keeps the bytes it had.
            if (!sceneContext)
                continue;
            set({in.m_ambientColor[0], in.m_ambientColor[1], in.m_ambientColor[2]});
            break;
        case 17:
            set({in.m_time});
            break;
        case 18: {
            auto* texture = new (value) PShaderParameterCaptureBufferTexture2D();
            if (sceneContext) {
                texture->m_texture = sceneContext->m_ditherNoiseTexture;
                texture->m_samplerState = sceneContext->m_ditherNoiseSampler;
                // Asked for last, because the call is given the record and needs texture and
                // sampler already in it.
                texture->m_textureBufferIndex = getExtrasInterface().textureBufferIndex(*texture);
            }
            break;
        }
        case 19: {
            auto* capture = new (value) PShaderParameterCaptureConstantBuffer();
            // The build's constant buffer starts with its platform-independent part.
            void* buffer = PSceneWideParameterBuffer::constantBufferOf(blockIndex);
            // Block and constant buffer share an index. Without a buffer the capture keeps its
            // constructed index and a null pointer.
            if (buffer)
                capture->m_textureBufferIndex = static_cast<PConstantBufferBase*>(buffer)->m_currentBufferIndex;
            capture->m_constantBuffer = static_cast<PConstantBuffer*>(buffer);
            break;
        }
        case 20: {
            auto* capture = new (value) PShaderParameterCaptureBufferRWStructuredBuffer();
            PStructuredBuffer* buffer = sceneContext ? sceneContext->m_deferredLightBuffer : nullptr;
            // A buffer without the flag is treated like no buffer: the capture stays as
            // constructed.
            if (buffer && (reinterpret_cast<const PStructuredBufferBase*>(buffer)->m_flags & kDeferredLightBufferInUse))
                capture->m_rwStructuredBuffer = buffer;
            break;
        }
        default:
            continue;
        }
        place(block, blockSize, definition, value);
    }
}

} // namespace

PSceneWideParameterBuffer::PSharedState& PSceneWideParameterBuffer::getSharedState()
{
    // Constructed on the first call, so it does not depend on the order in which static objects
    // are initialised.
    static PSharedState state;
    return state;
}

void* PSceneWideParameterBuffer::constantBufferOf(uint32_t index)
{
    const PSharedState& state = getSharedState();
    if (index >= state.m_constantBufferCount)
        return nullptr;
    return state.m_constantBuffers + size_t(index) * constantBufferClass().getSize();
}

PResult PSceneWideParameterBuffer::initialize(uint32_t blockRequest)
{
    PSharedState& state = getSharedState();
    // The array uses the static definitions as its storage, so writing g_definitions below also
    // fills m_definitions.
    state.m_definitions.setExternalStorage(g_definitions, kDefinitionCount);
    for (uint32_t i = 0; i < kDefinitionCount; ++i) {
        PShaderParameterDefinition& definition = g_definitions[i];
        definition.m_name.assign(kSceneWideRows[i].name);
        definition.m_parameterType = kSceneWideRows[i].parameterType;
        definition.m_dataType = kSceneWideRows[i].dataType;
        definition.m_bufferLoc.m_offset = 0;
        // Clears only the size bits and keeps the others in the word.
        definition.m_bufferLoc.m_size &= ~PShaderParameterCaptureBufferLocationSize::kSizeMask;
    }
    uint32_t total = 0;
    // Values start at byte 8, behind the header's size and busy counter. If the layout fails, this
    // call sets up neither blocks nor lock.
    if (PResult result = packParameterLayout(8, g_definitions, kDefinitionCount, &total))
        return result;
    // Rounding up to 16 keeps every block of the ring as aligned as the first: a total of 330
    // becomes 336.
    state.m_blockSize = (total + 15) & ~15u;

    PResult result = Result::Ok;
    // Rounds up to an even count: 3 becomes 4, and 4 stays 4. The ring then alternates between the
    // two input caches even where it wraps, as from block 3 to block 0.
    const uint32_t count = (blockRequest + 1) & ~1u;
    engineFree(state.m_blocks);
    const size_t bytes = size_t(count) * state.m_blockSize;
    state.m_blocks = static_cast<uint8_t*>(engineAllocate(bytes, 16));
    if (state.m_blocks) {
        // No constructor runs on the blocks, so this fill is what gives each busy counter its
        // starting 0.
        std::memset(state.m_blocks, 0, bytes);
        state.m_blockCount = count;
    } else {
        state.m_blockCount = 0;
        result = Result::OutOfMemory;
    }
    state.m_currentBlock = 0;
    // Runs even when the blocks could not be allocated, and replaces the result only with an
    // error.
    if (PResult made = makeConstantBuffers(state, count))
        result = made;
    // Only the buffers that exist are set up.
    for (uint32_t i = 0; i < state.m_constantBufferCount; ++i) {
        auto* buffer = static_cast<PConstantBufferBase*>(constantBufferOf(i));
        buffer->m_currentBufferIndex = 0;
        buffer->m_size = kConstantBufferSize;
    }
    // Zeroed caches match no camera with a non-zero matrix, so the first update writes a block
    // instead of returning the unwritten block 0.
    std::memset(state.m_inputCaches, 0, sizeof(state.m_inputCaches));
    state.m_lock.initialize();
    return result;
}

PSceneWideParameterBuffer* PSceneWideParameterBuffer::update(const PCamera& camera, const PSceneContext* sceneContext,
                                                             const PRendererBase& renderer)
{
    PSharedState& state = getSharedState();
    if (!state.m_blocks)
        return nullptr;
    // Gathered before locking, since it reads nothing of the shared state.
    const PSceneWideInputs inputs = inputsOf(getExtrasInterface().cameraValues(camera), sceneContext, renderer);
    state.m_lock.lock();
    auto* current = reinterpret_cast<PSceneWideParameterBuffer*>(state.m_blocks +
                                                                 size_t(state.m_currentBlock) * state.m_blockSize);
    // A bitwise test: 0.0 and -0.0 count as different and merely cost a new block. The scene's
    // time is among the inputs, so a running clock takes a fresh block at each new time.
    if (std::memcmp(&inputs, state.m_inputCaches[state.m_currentBlock & 1], kInputRecordSize) == 0) {
        state.m_lock.unlock();
        return current;
    }
    // With four blocks the first writes go to 1, 2, 3, then 0.
    uint32_t next = state.m_currentBlock + 1;
    if (next == state.m_blockCount)
        next = 0;
    // The block becomes current before its values are written. That works because the lock is held
    // through the wait and the write, so another caller can't be handed it half filled.
    state.m_currentBlock = next;
    std::memcpy(state.m_inputCaches[next & 1], &inputs, kInputRecordSize);
    uint8_t* block = state.m_blocks + size_t(next) * state.m_blockSize;
    auto* header = reinterpret_cast<PSceneWideParameterBuffer*>(block);
    // The render thread may still draw with the block's earlier values.
    waitWhileBusy(header->m_busyCount);
    header->m_parameterBufferSize = state.m_blockSize;
    writeValues(block, state.m_blockSize, next, inputs, sceneContext);
    state.m_lock.unlock();
    return header;
}

void PSceneWideParameterBuffer::terminate()
{
    // No update may be running, as the lock goes first. The null block pointer makes later calls
    // of update return null until initialize runs again.
    PSharedState& state = getSharedState();
    state.m_lock.terminate();
    state.m_definitions.reset();
    destroyConstantBuffers(state);
    engineFree(state.m_blocks);
    state.m_blocks = nullptr;
    state.m_blockSize = 0;
    state.m_blockCount = 0;
}

} // namespace Vudad::PRendering

// Registered without member entries; the values are found through the definitions' offsets.
VUDAD_CLASS_BEGIN(Vudad::PRendering::PSceneWideParameterBuffer, Vudad::PRendering::PParameterBufferBase, Concrete)
VUDAD_CLASS_END()
