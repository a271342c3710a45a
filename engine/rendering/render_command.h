#pragma once

#include <atomic>
#include <cstdint>

#include "engine/platform/assertion.h"

// The fixed-size record through which every rendering request travels from a recorder to the
// render thread.
namespace Vudad::PRendering {

enum PRenderOpcode : uint32_t
{
    OpcodeNone = 0,
    OpcodeDrawMesh = 1,
    OpcodeDrawMeshInstanced = 2,
    OpcodeDrawPlain = 3,
    OpcodeSetViewport = 4,
    OpcodeSetScissor = 5,
    OpcodeSetClearColor = 6,
    OpcodeSetClearColorPacked = 7,
    OpcodeSetClearColorPacked64 = 8,
    OpcodeSetClearDepth = 9,
    OpcodeSetClearStencil = 10,
    OpcodeSetColorTarget = 11,
    OpcodeSetDepthStencilTarget = 12,
    OpcodeReadBackBuffer = 13,
    OpcodeCopyRenderTarget = 14,
    OpcodeBeginScene = 19,
    OpcodeClear = 20,
    OpcodeEndScene = 21,
    OpcodePresent = 22,
    OpcodeNoOperation = 23,
    OpcodeBlendFunc = 24,
    OpcodeBlendFuncSeparate = 25,
    OpcodeBlendColor = 26,
    OpcodeAlphaFunc = 27,
    OpcodeAlphaToCoverage = 28,
    OpcodeBlendEquation = 29,
    OpcodeDepthTest = 30,
    OpcodeDepthWrite = 31,
    OpcodeCullMode = 32,
    OpcodePolygonMode = 33,
    OpcodePolygonOffset = 34,
    OpcodeColorWriteMask = 35,
    OpcodePointSize = 36,
    OpcodeLineWidth = 37,
    OpcodePointSpriteCoordReplace = 38,
    OpcodeStencil = 39,
    OpcodeDepthBounds = 40,
    OpcodeCreateIndexBuffer = 41,
    OpcodeUpdateIndexBuffer = 42,
    OpcodeCreateVertexBuffer = 43,
    OpcodeUpdateVertexBuffer = 44,
    OpcodeMarker = 45,
    OpcodeMarkerCopy = 46,
    OpcodeMarkerEnd = 47,
    OpcodeCallback = 48
};

// One argument word of a record. A word that carries a pointer is as wide as a pointer here,
// so every argument takes a pointer-sized slot; "a byte of word n" is the low 8 bits.
union PRenderCommandWord
{
    uint32_t u;
    int32_t i;
    float f;
    void* p;
};
static_assert(sizeof(PRenderCommandWord) == sizeof(void*));

// Word 0 is the opcode, word 1 carries nothing, words 2 to 17 are the arguments. With
// pointer-sized argument slots a record is 136 bytes (72 with 4-byte words).
struct PRenderCommand
{
    static constexpr unsigned kFirstArgument = 2;
    static constexpr unsigned kArgumentCount = 16;

    uint32_t m_opcode;
    uint32_t m_unused;
    PRenderCommandWord m_arguments[kArgumentCount];

    PRenderCommandWord& word(unsigned n)
    {
        VUDAD_ASSERT(n >= kFirstArgument && n < kFirstArgument + kArgumentCount);
        return m_arguments[n - kFirstArgument];
    }
    const PRenderCommandWord& word(unsigned n) const
    {
        VUDAD_ASSERT(n >= kFirstArgument && n < kFirstArgument + kArgumentCount);
        return m_arguments[n - kFirstArgument];
    }
    bool byte(unsigned n) const { return (word(n).u & 0xFF) != 0; }
};
constexpr uint32_t kRenderCommandSize = sizeof(PRenderCommand);
static_assert(kRenderCommandSize == 8 + PRenderCommand::kArgumentCount * sizeof(void*));

// What a draw record's word 13 points at: a count, then that many pointers (from the next
// pointer-sized boundary) to the busy counters its recorder raised. The render thread lowers each
// by one once it has executed the record.
// Word 16 of an instanced draw whose instances are a dynamic mesh's per-instance stream: the
// count is that stream's element count once the render thread has prepared the draw.
constexpr uint32_t kInstanceCountFromDynamicData = 0xFFFFFFFF;

struct alignas(void*) PBusyCounterList
{
    uint32_t m_count;

    int32_t* const* counters() const { return reinterpret_cast<int32_t* const*>(this + 1); }
};

// A busy counter as the recording and render threads leave it.
inline int32_t readBusyCount(const int32_t& counter)
{
    return std::atomic_ref<const int32_t>(counter).load();
}

// Sleeps 1 ms at a time while a recorded draw still uses the counter's owner. The caller holds
// no lock: the render thread needs the render-context lock to execute the draws.
void waitWhileBusy(const int32_t& counter);

// What opcode 48 hands its function: the render interface and the record's word 3.
struct PRenderCallbackContext
{
    void* m_renderInterface;
    void* m_argument;
};
using PRenderCallback = void (*)(const PRenderCallbackContext* context);

} // namespace Vudad::PRendering
