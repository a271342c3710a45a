/*
 * Checks how the renderer turns calls into records in its command ring, keeps copied arguments in
 * its data ring and moves both rings on together, window by window. getBatchFirst() and
 * getBatchEnd() bound the records not yet submitted, so the tests read the newest record at
 * getBatchEnd()[-1]. Alongside the records the renderer keeps the viewport, the bound targets and
 * whether a scene is open, and a refused call must leave the records as they were. The ring is
 * also driven alone over a small array, and the target tests install device hooks so that there is
 * a back buffer size to return to.
 */
#include <gtest/gtest.h>

#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/render_command_ring.h"
#include "engine/rendering/render_device.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/texture_format.h"
#include "tests/engine/rendering/render_test_support.h"

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::RendererTest;

namespace {

// With pointer-sized argument words a record is 136 bytes: the 524,288 command bytes hold 3855
// whole records (524,280 bytes), a window is 240 records (32,640 bytes), and 16 windows leave
// the last 15 records unused (455 records, 72 bytes and one unused record with 4-byte words).
constexpr uint32_t kRecordsPerWindow = 240;
// A plain sixteenth of the block would be 32,768 bytes, but a window holds whole records only,
// which gives 240 * 136 = 32,640.
constexpr uint32_t kCommandWindowBytes = kRecordsPerWindow * 136;
// 0x100000 / 16 = 65,536, so the data ring also has sixteen windows and both rings return to the
// start on the same batch.
constexpr uint32_t kDataWindowBytes = 65536;

} // namespace

TEST(RenderCommand, ARecordHasSixteenPointerSizedArgumentWords)
{
    // Sixteen 8-byte words take 128 bytes, which leaves 8 for the rest of the record.
    EXPECT_EQ(kRenderCommandSize, 136u);
    EXPECT_EQ(0x80000u / kRenderCommandSize, 3855u);
    // Both divisions round down: 524,288 / 136 = 3855 with 8 bytes over, then 3855 / 16 = 240 with
    // 15 records over.
    EXPECT_EQ(0x80000u / kRenderCommandSize / 16, kRecordsPerWindow);
}

TEST_F(RendererTest, TheRingsShareTheFrameworksBlockInSixteenWindowsEach)
{
    const PRenderCommandRingBuffer& data = renderer.getDataRing();
    const PRenderCommandRingBuffer& commands = renderer.getCommandRing();
    EXPECT_EQ(data.getStart(), memory);
    EXPECT_EQ(data.getEnd(), memory + kDataBytes);
    EXPECT_EQ(data.getWindowSize(), kDataWindowBytes);
    // initialize() has already opened the first window of the ring; the bare ring further down
    // needs its own first commit() for that.
    EXPECT_EQ(data.getWindowLimit(), memory + kDataWindowBytes);
    EXPECT_EQ(commands.getStart(), memory + kDataBytes);
    // The end is cut back to whole records, 8 bytes short of the command bytes handed in.
    EXPECT_EQ(commands.getEnd(), memory + kDataBytes + 3855 * 136);
    EXPECT_EQ(commands.getWindowSize(), kCommandWindowBytes);
    EXPECT_EQ(commands.getWritePosition(), commands.getStart());
    // No batch exists before the first record, so there is no first record to point at.
    EXPECT_EQ(renderer.getBatchFirst(), nullptr);
}

TEST_F(RendererTest, TheRecordAfterAFullWindowSubmitsItAndOpensTheNextWindow)
{
    uint8_t* const start = renderer.getCommandRing().getStart();
    // Exactly 240 records fit, so the batch still begins at the ring's start and ends at the
    // window's limit; nothing has been submitted yet.
    for (uint32_t i = 0; i < kRecordsPerWindow; ++i)
        ASSERT_EQ(renderer.setScissor(0, 0, 1, 1), 0u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(renderer.getBatchFirst()), start);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(renderer.getBatchEnd()), start + kCommandWindowBytes);

    // Record 241 finds no room, so the renderer submits the 240 before it and this one becomes the
    // first of a new batch.
    ASSERT_EQ(renderer.setScissor(0, 0, 1, 1), 0u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(renderer.getBatchFirst()), start + kCommandWindowBytes);
    EXPECT_EQ(renderer.getBatchEnd(), renderer.getBatchFirst() + 1);
    // The data ring has moved on too, although no call here put data in it: the windows of the two
    // rings advance as a pair.
    EXPECT_EQ(renderer.getDataRing().getWindowLimit(), memory + 2 * kDataWindowBytes);
}

TEST_F(RendererTest, TheSeventeenthBatchStartsEachRingAgain)
{
    uint8_t* const commands = renderer.getCommandRing().getStart();
    for (int batch = 0; batch < 16; ++batch) {
        ASSERT_EQ(renderer.setViewport(batch, 0, 8, 8), 0u);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(renderer.getBatchFirst()), commands + batch * kCommandWindowBytes);
        // An empty batch moves the windows as well.
        ASSERT_EQ(renderer.submit(), 0u);
    }
    // Sixteen windows use 16 * 32,640 = 522,240 bytes; a seventeenth would end at 554,880, past
    // the ring's 524,280, so the position returns to the start. The data ring is used up exactly,
    // at 16 * 65,536 = 1,048,576.
    EXPECT_EQ(renderer.getCommandRing().getWritePosition(), commands);
    EXPECT_EQ(renderer.getDataRing().getWritePosition(), memory);
    ASSERT_EQ(renderer.setViewport(0, 0, 8, 8), 0u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(renderer.getBatchFirst()), commands);
    EXPECT_EQ(renderer.getViewport().m_width, 8);
}

TEST_F(RendererTest, SceneStateGuardsBeginEndAndPresent)
{
    // Ending a scene that was never begun is refused with the same code as beginning one twice.
    EXPECT_EQ(renderer.endScene(), 22u);
    ASSERT_EQ(renderer.beginScene(ClearColor), 0u);
    // Taken after the accepted beginScene(), so an unchanged end proves that the two refused calls
    // below left no record.
    const PRenderCommand* const end = renderer.getBatchEnd();
    EXPECT_EQ(renderer.beginScene(ClearColor), 22u);
    EXPECT_EQ(renderer.present(), 22u);
    EXPECT_EQ(renderer.getBatchEnd(), end); // nothing recorded
    EXPECT_EQ(end[-1].m_opcode, OpcodeBeginScene);
    EXPECT_EQ(end[-1].word(2).u, ClearColor);
    ASSERT_EQ(renderer.endScene(), 0u);
    ASSERT_EQ(renderer.present(), 0u);
    EXPECT_EQ(renderer.getBatchEnd()[-1].m_opcode, OpcodePresent);
    // The count is read straight after present(), with no finish() in between.
    EXPECT_EQ(renderer.getPresentedFrameCount(), 1u);
}

TEST_F(RendererTest, RecordsCarryTheirArgumentsInTheirWords)
{
    // The address of an int can serve as the vertex block because the test compares pointers only
    // and does not submit the batch.
    int data = 0;
    void* dataPointer = &data;
    auto* block = reinterpret_cast<PGeometry::PDataBlockGL*>(&data);
    ASSERT_EQ(renderer.setClearColor(0.1f, 0.2f, 0.3f, 0.4f), 0u);
    ASSERT_EQ(renderer.setScissor(1, -2, 3, 4), 0u);
    ASSERT_EQ(renderer.updateVertexBuffer(block, &dataPointer, 112), 0u);
    ASSERT_EQ(renderer.createVertexBuffer(block), 0u);
    const PRenderCommand* r = renderer.getBatchFirst();
    ASSERT_EQ(renderer.getBatchEnd() - r, 4);
    EXPECT_EQ(r[0].m_opcode, OpcodeSetClearColor);
    // Arguments start at word 2, so the fourth colour component is in word 5 and the scissor's
    // second value, below, in word 3.
    EXPECT_EQ(r[0].word(5).f, 0.4f);
    EXPECT_EQ(r[1].m_opcode, OpcodeSetScissor);
    EXPECT_EQ(r[1].word(3).i, -2);
    EXPECT_EQ(r[2].m_opcode, OpcodeUpdateVertexBuffer);
    EXPECT_EQ(r[2].word(2).p, block);
    // The call takes the address of a pointer, and the record holds the pointer found there, not
    // the address of dataPointer.
    EXPECT_EQ(r[2].word(3).p, &data);
    EXPECT_EQ(r[2].word(4).u, 112u);
    EXPECT_EQ(r[3].m_opcode, OpcodeCreateVertexBuffer);
}

TEST(Renderer, WithoutRingsRecordingGives13AndAJobRenderersSubmitDoesNothing)
{
    PSceneContext context;
    PRenderer renderer(&context);
    EXPECT_EQ(renderer.setViewport(0, 0, 4, 4), 13u);
    // A viewport that could not be recorded is not remembered either.
    EXPECT_EQ(renderer.getViewport().m_width, 0);
    EXPECT_EQ(renderer.beginScene(0), 13u);
    EXPECT_TRUE(renderer.isSceneOpen()); // the scene stays open

    PRendererForJobs job(&context);
    // Submitting succeeds even without rings, while recording through the same renderer still
    // reports 13.
    EXPECT_EQ(job.submit(), 0u);
    EXPECT_EQ(job.setClearColor(0, 0, 0, 0), 13u);
}

TEST(Renderer, JobRenderersAreBuiltOverTheSceneContext)
{
    PSceneContext context;
    PJobRenderers renderers;
    ASSERT_EQ(renderers.createJobRenderers(3, &context), 0u);
    EXPECT_EQ(renderers.getCount(), 3u);
    EXPECT_EQ(renderers.getRenderer(2)->getSceneContext(), &context);
    EXPECT_EQ(renderers.getRenderer(2)->m_reservedSlot, nullptr);
    // Because the count matches, the existing renderers stay and the null context is not taken
    // over.
    ASSERT_EQ(renderers.createJobRenderers(3, nullptr), 0u); // same count: nothing
    EXPECT_EQ(renderers.getRenderer(0)->getSceneContext(), &context);
    // Another count builds the renderers anew, now over the context given here.
    ASSERT_EQ(renderers.createJobRenderers(5, nullptr), 0u);
    EXPECT_EQ(renderers.getRenderer(4)->getSceneContext(), nullptr);
}

// A ring of 1024 bytes in windows of 256.
TEST(RenderCommandRing, RequestsLargerThanTheRingFailAndLeaveTheWritePosition)
{
    alignas(16) uint8_t memory[1024];
    PRenderCommandRingBuffer ring;
    ASSERT_EQ(ring.initialize(memory, 1024, 256), 0u);
    // The first commit() opens the first window; later ones each move on by one.
    ring.commit();
    EXPECT_EQ(ring.allocate(100), memory);
    EXPECT_EQ(ring.allocate(1025), nullptr);
    EXPECT_EQ(ring.getWritePosition(), memory + 100);
    // Room is measured to the window's limit, not the ring's end: 256 - 100 = 156 bytes are left.
    EXPECT_TRUE(ring.fits(156));
    EXPECT_FALSE(ring.fits(157));

    uint8_t* begin = nullptr;
    // place() returns the end of the placed range and gives its start through the last argument.
    // 1000 + 100 = 1100 passes 1024, so the range moves to the start and ends at 100.
    EXPECT_EQ(ring.place(memory + 1000, 100, &begin), memory + 100); // wraps to the start
    EXPECT_EQ(begin, memory);
    // A request that the whole ring cannot hold gives back the position passed in and a null
    // start.
    EXPECT_EQ(ring.place(memory, 2000, &begin), memory);
    EXPECT_EQ(begin, nullptr);

    // The next window starts at 256 although only 100 bytes of the first were used.
    ring.commit();
    EXPECT_EQ(ring.getWritePosition(), memory + 256);
    ring.commit();
    ring.commit();
    EXPECT_EQ(ring.getWindowLimit(), memory + 1024);
    ring.commit(); // the fifth window would pass the end: back to the start
    EXPECT_EQ(ring.getWritePosition(), memory);
    EXPECT_EQ(ring.getWindowLimit(), memory + 256);
    ring.reset();
    EXPECT_EQ(ring.getStart(), nullptr);
}

namespace {

// A device that only reports a 720 x 480 back buffer and runs the callbacks of finish.
const PRenderDeviceHooks kBackBufferDevice = {
    [](const PRenderCommand* first, const PRenderCommand* end) {
        // Every opcode but the callback is passed over, so target and viewport records can run
        // without a graphics context. A callback record holds the function in word 2 and its
        // argument in word 3.
        for (const PRenderCommand* record = first; record != end; ++record) {
            if (record->m_opcode == OpcodeCallback) {
                const PRenderCallbackContext context{nullptr, record->word(3).p};
                reinterpret_cast<PRenderCallback>(record->word(2).p)(&context);
            }
        }
    },
    [](uint32_t* width, uint32_t* height) {
        *width = 720;
        *height = 480;
    },
};

// A renderer test with a 256 x 128 texture and an 8 x 8 x 8 volume, each wrapped in a render
// target. The textures are declared before the targets because members are built in that order and
// the targets are constructed from them.
class RendererTargets : public RendererTest
{
protected:
    void SetUp() override
    {
        // The hooks go in before the base class starts the render thread and come out after it has
        // stopped, so the thread does not see them change.
        setRenderDeviceHooks(&kBackBufferDevice);
        RendererTest::SetUp();
        ASSERT_EQ(texture.setDimensionsAndFormat(256, 128, getTextureFormatRecord(TextureFormatId::RGBA8), 0), 0u);
        volume.m_width = volume.m_height = volume.m_depth = 8;
    }
    void TearDown() override
    {
        RendererTest::TearDown();
        setRenderDeviceHooks(nullptr);
    }

    PViewportRect viewport() const { return renderer.getViewport(); }

    PTexture2D texture;
    PTexture3D volume;
    PRenderTarget flat{texture};
    PRenderTarget deep{volume};
};

// This stands outside the type's own namespace, where the templates behind EXPECT_EQ would not
// find it, so the tests compare with EXPECT_TRUE(a == b).
bool operator==(const PViewportRect& a, const PViewportRect& b)
{
    return a.m_x == b.m_x && a.m_y == b.m_y && a.m_width == b.m_width && a.m_height == b.m_height;
}

} // namespace

TEST_F(RendererTargets, ATargetGivesTheViewportItsSizeAndTravelsAsACopy)
{
    PRenderTargetBinding binding(&flat, 1);
    ASSERT_EQ(renderer.setColorTarget(&binding, 2), 0u);
    // The viewport takes the texture's full size although the binding names mip level 1.
    EXPECT_TRUE(viewport() == (PViewportRect{0, 0, 256, 128}));
    // Each colour slot has one bit in the mask: slot 2 gives 1 << 2 = 4.
    EXPECT_EQ(renderer.getColorTargetMask(), 0x4);
    const PRenderCommand& record = renderer.getBatchEnd()[-1];
    EXPECT_EQ(record.m_opcode, OpcodeSetColorTarget);
    EXPECT_EQ(record.word(3).u, 2u);
    // The record points at a copy in the data ring, so the caller's binding need not live until
    // the batch runs.
    const auto* copy = static_cast<const PRenderTargetBinding*>(record.word(2).p);
    ASSERT_NE(copy, &binding);
    EXPECT_EQ(copy->m_renderTarget, &flat);
    EXPECT_EQ(copy->m_mipLevel, 1u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(copy), memory); // the first 32 bytes of the data ring

    // A binding without a target draws into the back buffer.
    const PRenderTargetBinding backBuffer;
    ASSERT_EQ(renderer.setColorTarget(&backBuffer, 0), 0u);
    EXPECT_TRUE(viewport() == (PViewportRect{0, 0, 720, 480}));
}

TEST_F(RendererTargets, ClearingTheLastTargetReturnsToTheBackBufferUnlessADepthTargetStays)
{
    PRenderTargetBinding binding(&flat, 0);
    ASSERT_EQ(renderer.setColorTarget(&binding, 0), 0u);
    ASSERT_EQ(renderer.setColorTarget(nullptr, 0), 0u);
    EXPECT_TRUE(viewport() == (PViewportRect{0, 0, 720, 480}));
    EXPECT_EQ(renderer.getBatchEnd()[-1].word(2).p, nullptr);

    ASSERT_EQ(renderer.setDepthStencilTarget(&binding), 0u);
    // A viewport unlike either target's size shows whether the next call resets it.
    ASSERT_EQ(renderer.setViewport(1, 2, 3, 4), 0u);
    // The depth target is still bound, so clearing the colour slot leaves the viewport alone; only
    // when the depth target goes as well does the back buffer's size return.
    ASSERT_EQ(renderer.setColorTarget(nullptr, 0), 0u);
    EXPECT_TRUE(viewport() == (PViewportRect{1, 2, 3, 4}));
    ASSERT_EQ(renderer.setDepthStencilTarget(nullptr), 0u);
    EXPECT_TRUE(viewport() == (PViewportRect{0, 0, 720, 480}));
    EXPECT_EQ(renderer.getDepthTargetFlag(), 0);
}

TEST_F(RendererTargets, RefusedTargetsChangeNothing)
{
    PRenderTargetBinding binding(&flat, 0);
    PRenderTargetBinding volumeBinding(&deep, 0);
    ASSERT_EQ(renderer.setViewport(1, 2, 3, 4), 0u);
    const PRenderCommand* const end = renderer.getBatchEnd();
    EXPECT_EQ(renderer.setColorTarget(&binding, 4), 3u);
    // The volume's target is refused with its own code, 20, both as a colour and as a depth
    // target.
    EXPECT_EQ(renderer.setColorTarget(&volumeBinding, 1), 20u);
    EXPECT_EQ(renderer.setDepthStencilTarget(&volumeBinding), 20u);
    EXPECT_EQ(renderer.getColorTargetMask(), 0);
    EXPECT_EQ(renderer.getColorTarget(1).m_renderTarget, nullptr);
    EXPECT_TRUE(viewport() == (PViewportRect{1, 2, 3, 4}));

    ASSERT_EQ(renderer.beginScene(0), 0u);
    // Index 9 is out of range as well, yet the answer is 22 and not 3.
    EXPECT_EQ(renderer.setColorTarget(&binding, 9), 22u); // the scene is looked at first
    EXPECT_EQ(renderer.setDepthStencilTarget(nullptr), 22u);
    // The one new record is that of beginScene().
    EXPECT_EQ(renderer.getBatchEnd(), end + 1);
}
