#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/profile_timeline.h"
#include "engine/core/render_context_lock.h"
#include "engine/core/thread.h"
#include "engine/platform/assertion.h"
#include "engine/platform/result.h"
#include "engine/rendering/render_command.h"

// The GL thread contract: OpenGL is called only by a thread inside PRenderContextLock. The render
// thread holds the lock across every run of batches it executes; any other thread (the main
// thread creating, mapping or reading back resources) takes it around its GL work. Every GL path
// of the renderer asserts it.
#define VUDAD_ASSERT_GL_THREAD()                                                                             \
    VUDAD_ASSERT_MSG(::Vudad::holdsRenderContext(), "OpenGL used outside PRenderContextLock")

namespace Vudad::PRendering {

// A batch handed to the render thread: records first to end, and the semaphore it signals when
// they have executed. The event publishes the fields to the thread.
struct PRenderCommandSlot
{
    const PRenderCommand* m_first = nullptr;
    const PRenderCommand* m_end = nullptr;
    PEvent m_event; // manual reset
    uint8_t m_eventInitialized = 0;
    PSemaphore* m_completion = nullptr;
};

// The process's one render thread: it takes batches slot by slot and executes them holding the
// render context. Submitting, finishing, waiting for a frame and terminating come from one thread
// at a time (the main thread): the write index has no lock.
class PRenderThread
{
public:
    static constexpr uint32_t kSlotCount = 16;
    static constexpr uint32_t kSyncEventCount = 4;
    static constexpr uint32_t kStackSize = 0x10000;
    // How long the thread keeps the context while it waits for the next slot.
    static constexpr uint32_t kContextKeepMicroseconds = 4000;

    enum State : uint32_t
    {
        StateNotInitialized = 0,
        StateRunning = 1,
        StateStopped = 2
    };

    static PRenderThread& getInstance(); // built on first use, destroyed at process exit

    // Semaphores, slot events, then the thread; the first error is returned (9). 0 at once when
    // the thread runs already.
    PResult initialize();
    // Waits for a free slot and hands the batch over; Result::Ok, or Result::NotInitialized when
    // the thread is not running.
    PResult submit(const PRenderCommand* first, const PRenderCommand* end, PSemaphore* completion);
    // Fills a slot reserved in advance and forgets it; Result::InvalidArgument when *slot is null.
    PResult fillReservedSlot(PRenderCommandSlot** slot, PSemaphore* completion, const PRenderCommand* first,
                             const PRenderCommand* end);
    // Returns once everything submitted before the call has executed; at once unless running.
    PResult finish();
    // Waits until the previous presentation's swap has executed.
    PResult waitForFrame();
    // Finishes, stops and joins the thread, closes the slot events and semaphores. At once when
    // stopped already.
    void terminate();

    // Executes the records in order: through the installed back end, or, without one, only the
    // callbacks and the frame signal of presentations.
    void executeBatch(const PRenderCommand* first, const PRenderCommand* end);
    // Called by the back end after each swap.
    void signalFrame();
    // The function of finish's callback record: sets the event in the context's argument.
    static void signalSyncEvent(const PRenderCallbackContext* context);

    uint32_t getState() const { return m_state.load(std::memory_order_acquire); }
    bool isRenderThread() const; // whether the caller is the render thread

    ~PRenderThread();

private:
    PRenderThread() = default;

    static uint32_t run(void* argument);
    void runSlots();
    bool awaitSlotHoldingContext(PRenderCommandSlot& slot);
    uint32_t borrowSyncEvent();
    void returnSyncEvent(uint32_t index);
    void postSlot(const PRenderCommand* first, const PRenderCommand* end, PSemaphore* completion);

    PThread m_thread;
    uint8_t m_threadCreated = 0;
    PProfiling::PProcessorProfileTimelineCpu m_profileTimeline;
    std::atomic<uint32_t> m_state{StateNotInitialized};
    PRenderCommandSlot m_slots[kSlotCount];
    uint32_t m_readIndex = 0;
    uint32_t m_writeIndex = 0;
    PSemaphore m_freeSlots;
    uint8_t m_freeSlotsInitialized = 0;
    PSemaphore m_frame;
    uint8_t m_frameInitialized = 0;
    PEvent m_wake; // auto reset: a slot was posted, or another thread wants the context
    struct PSyncEvent
    {
        PEvent m_event;
        uint8_t m_initialized = 0;
    } m_syncEvents[kSyncEventCount];
    std::atomic<uint32_t> m_syncEventMask{0};
    std::atomic<uint32_t> m_threadId{0}; // the render thread's, once it runs
};

} // namespace Vudad::PRendering
