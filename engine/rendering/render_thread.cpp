#include "engine/rendering/render_thread.h"

#include <chrono>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/render_context_lock.h"
#include "engine/core/thread.h"
#include "engine/platform/thread.h"
#include "engine/rendering/render_device.h"

namespace Vudad::PRendering {

void waitWhileBusy(const int32_t& counter)
{
    while (readBusyCount(counter) > 0)
        PThread::sleep(1);
}

PRenderThread& PRenderThread::getInstance()
{
    static PRenderThread instance;
    return instance;
}

PRenderThread::~PRenderThread()
{
    terminate();
    for (PSyncEvent& sync : m_syncEvents) {
        if (sync.m_initialized) {
            sync.m_event.terminate();
            sync.m_initialized = 0;
        }
    }
    m_syncEventMask = 0;
}

PResult PRenderThread::initialize()
{
    if (getState() == StateRunning)
        return Result::Ok;
    if (PResult result = m_freeSlots.initialize(kSlotCount, kSlotCount))
        return result;
    m_freeSlotsInitialized = 1;
    if (PResult result = m_frame.initialize(1, 1))
        return result;
    m_frameInitialized = 1;
    for (PRenderCommandSlot& slot : m_slots)
        slot.m_eventInitialized = slot.m_event.initialize(0) == Result::Ok;
    if (PResult result = m_wake.initialize(PEvent::AutoReset))
        return result;
    setRenderContextWantedEvent(&m_wake);

    PThreadDescription description(&PRenderThread::run);
    description.m_argument = this;
    description.m_stackSize = kStackSize;
    description.m_priority = ThreadPriorityNormal;
    description.m_name = "VudadEngineRenderThread";
    // The thread reads the state when its first slot arrives, so it is set before the start.
    m_state = StateRunning;
    const PResult result = m_thread.create(description);
    m_threadCreated = 1;
    if (result != Result::Ok)
        m_state = StateNotInitialized;
    return result;
}

bool PRenderThread::isRenderThread() const
{
    return m_threadId.load() == Platform::currentThreadId();
}

// Only submitters post; the render thread waiting on itself would never return.
void PRenderThread::postSlot(const PRenderCommand* first, const PRenderCommand* end, PSemaphore* completion)
{
    VUDAD_ASSERT_MSG(!isRenderThread(), "a render command batch posted from the render thread");
    m_freeSlots.wait();
    PRenderCommandSlot& slot = m_slots[m_writeIndex];
    slot.m_first = first;
    slot.m_end = end;
    slot.m_completion = completion;
    m_writeIndex = (m_writeIndex + 1) % kSlotCount;
    slot.m_event.set();
    m_wake.set();
}

PResult PRenderThread::submit(const PRenderCommand* first, const PRenderCommand* end, PSemaphore* completion)
{
    // Without a running thread no slot is taken: a slot filled now would put the write index
    // ahead of the slot the thread waits on once it starts.
    if (getState() != StateRunning)
        return Result::NotInitialized;
    postSlot(first, end, completion);
    return Result::Ok;
}

PResult PRenderThread::fillReservedSlot(PRenderCommandSlot** slot, PSemaphore* completion,
                                        const PRenderCommand* first, const PRenderCommand* end)
{
    if (!*slot)
        return Result::InvalidArgument;
    PRenderCommandSlot& reserved = **slot;
    reserved.m_first = first;
    reserved.m_end = end;
    reserved.m_completion = completion;
    reserved.m_event.set();
    m_wake.set();
    *slot = nullptr;
    return Result::Ok;
}

// Up to four callers wait in finish at once; a fifth spins until one of them returns its event.
uint32_t PRenderThread::borrowSyncEvent()
{
    for (;;) {
        uint32_t mask = m_syncEventMask.load();
        const uint32_t index = static_cast<uint32_t>(__builtin_ctz(~mask));
        if (index >= kSyncEventCount)
            continue;
        if (!m_syncEventMask.compare_exchange_weak(mask, mask | (1u << index)))
            continue;
        PSyncEvent& sync = m_syncEvents[index];
        if (!sync.m_initialized)
            sync.m_initialized = sync.m_event.initialize(0) == Result::Ok;
        sync.m_event.reset();
        return index;
    }
}

void PRenderThread::returnSyncEvent(uint32_t index)
{
    uint32_t mask = m_syncEventMask.load();
    while (!m_syncEventMask.compare_exchange_weak(mask, mask & ~(1u << index))) {
    }
}

PResult PRenderThread::finish()
{
    if (getState() != StateRunning)
        return Result::Ok;
    const uint32_t index = borrowSyncEvent();
    PRenderCommand record{};
    record.m_opcode = OpcodeCallback;
    record.word(2).p = reinterpret_cast<void*>(&PRenderThread::signalSyncEvent);
    record.word(3).p = &m_syncEvents[index].m_event;
    postSlot(&record, &record + 1, nullptr);
    m_syncEvents[index].m_event.wait();
    returnSyncEvent(index);
    return Result::Ok;
}

PResult PRenderThread::waitForFrame()
{
    return m_frame.wait();
}

void PRenderThread::signalFrame()
{
    m_frame.signal(1, nullptr);
}

void PRenderThread::signalSyncEvent(const PRenderCallbackContext* context)
{
    static_cast<PEvent*>(context->m_argument)->set();
}

void PRenderThread::terminate()
{
    if (getState() == StateStopped)
        return;
    finish();
    if (getState() != StateRunning)
        return;
    m_state = StateStopped;
    postSlot(nullptr, nullptr, nullptr);
    m_thread.join(nullptr);
    m_thread.terminate();
    m_threadCreated = 0;
    for (PRenderCommandSlot& slot : m_slots) {
        slot.m_event.terminate();
        slot.m_eventInitialized = 0;
    }
    m_freeSlots.terminate();
    m_freeSlotsInitialized = 0;
    m_frame.terminate();
    m_frameInitialized = 0;
    setRenderContextWantedEvent(nullptr);
    m_wake.terminate();
}

void PRenderThread::executeBatch(const PRenderCommand* first, const PRenderCommand* end)
{
    VUDAD_ASSERT_GL_THREAD();
    if (const PRenderDeviceHooks* device = getRenderDeviceHooks()) {
        device->executeBatch(first, end);
        return;
    }
    // Without a device only the synchronisation has meaning.
    for (const PRenderCommand* record = first; record != end; ++record) {
        if (record->m_opcode == OpcodeCallback) {
            const PRenderCallbackContext context{nullptr, record->word(3).p};
            reinterpret_cast<PRenderCallback>(record->word(2).p)(&context);
        } else if (record->m_opcode == OpcodePresent) {
            signalFrame();
        }
    }
}

uint32_t PRenderThread::run(void* argument)
{
    static_cast<PRenderThread*>(argument)->runSlots();
    return 0;
}

// A slot that arrives within a short wait runs under the context still held: letting the context
// go makes the driver flush the work it has queued, and taking it again costs a switch. Another
// thread asking for the context ends the wait at once, so it never waits longer than a slice.
bool PRenderThread::awaitSlotHoldingContext(PRenderCommandSlot& slot)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(kContextKeepMicroseconds);
    for (;;) {
        // Both the slot and a contender set the wake event after their own state, so a wake
        // that came before the wait below is not lost: the auto-reset event keeps it.
        if (slot.m_event.tryWait())
            return true;
        if (isRenderContextWanted())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        m_wake.waitUpTo(uint32_t(left.count()));
    }
}

// The context is held across every slot that arrives while the previous one runs or shortly
// after, and let go when none comes or another thread wants it.
void PRenderThread::runSlots()
{
    m_threadId = Platform::currentThreadId();
    bool stop = false;
    while (!stop) {
        PRenderCommandSlot* slot = &m_slots[m_readIndex];
        m_readIndex = (m_readIndex + 1) % kSlotCount;
        slot->m_event.wait();
        const uint32_t state = getState();
        if (state == StateNotInitialized) {
            slot->m_event.reset();
            printMessage(MessageWarning, "Render thread running without initialize() being called.\n");
        } else if (state == StateStopped) {
            stop = true;
        } else if (state == StateRunning) {
            std::optional<PRenderContextLock> lock(std::in_place);
            for (;;) {
                slot->m_event.reset();
                executeBatch(slot->m_first, slot->m_end);
                PSemaphore* completion = slot->m_completion;
                slot->m_completion = nullptr;
                slot->m_end = nullptr;
                slot->m_first = nullptr;
                if (completion)
                    completion->signal(1, nullptr);
                PRenderCommandSlot* next = &m_slots[m_readIndex];
                if (!awaitSlotHoldingContext(*next))
                    break;
                if (getState() == StateStopped)
                    stop = true;
                m_readIndex = (m_readIndex + 1) % kSlotCount;
                m_freeSlots.signal(1, nullptr);
                slot = next;
            }
        }
        m_freeSlots.signal(1, nullptr);
    }
    m_threadId = 0;
}

} // namespace Vudad::PRendering
