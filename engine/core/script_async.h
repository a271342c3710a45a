#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/ring_buffer.h"
#include "engine/core/typed_object.h"
#include "engine/platform/result.h"

namespace Vudad::PScripting {

// A job whose result a script can wait for: the job fills the result object and class.
class PAsyncProcessHeader : public PBase
{
public:
    using Job = PResult (*)(PAsyncProcessHeader* header);

    enum State : uint32_t
    {
        NotStarted = 0, // every state below Running
        Running = 2,
        Done = 3,
    };

    PAsyncProcessHeader() = default;
    PAsyncProcessHeader(const PAsyncProcessHeader& other) { *this = other; }
    PAsyncProcessHeader& operator=(const PAsyncProcessHeader& other);

    // Runs the job unless it runs or ran already (0 then); the header is done afterwards.
    PResult run();
    // Script method "getAsyncResult": runs the job here when it has not started, then waits
    // (1 ms sleeps) until it is done.
    PTypedObject getAsyncResult();

    PBase* m_resultObject = nullptr;
    PClassDescriptor* m_resultClass = nullptr;
    PAsyncProcessHeader* m_next = nullptr;
    Job m_job = nullptr; // a header without job is done as soon as it is run
    std::atomic<uint32_t> m_state{NotStarted}; // polled by waiting threads
};

// A record of the async ring: in use while its header is not done.
struct PAsyncProcessBufferBlock
{
    PAsyncProcessHeader* m_header;

    bool isInUse() const { return m_header && m_header->m_state.load() != PAsyncProcessHeader::Done; }
};

class PAsyncProcessBuffer;

// A queue of headers, appended at its tail, that a buffer may own in its batch list.
class PAsyncProcessBatch
{
public:
    PAsyncProcessBatch() = default;
    PAsyncProcessBatch(const PAsyncProcessBatch&) = delete;
    PAsyncProcessBatch& operator=(const PAsyncProcessBatch&) = delete;
    virtual ~PAsyncProcessBatch(); // leaves its owner's list
    virtual PResult process() = 0;

    void append(PAsyncProcessHeader* header);

    PAsyncProcessHeader* m_firstHeader = nullptr;
    PAsyncProcessHeader** m_tail = &m_firstHeader; // where the next header goes
    PAsyncProcessBatch* m_nextBatch = nullptr;
    PAsyncProcessBuffer* m_owner = nullptr;
};

class PAsyncProcessBuffer : public PAsyncProcessBatch, public PRingBuffer<PAsyncProcessBufferBlock>
{
public:
    PAsyncProcessBuffer() = default;
    ~PAsyncProcessBuffer() override; // detaches every batch it owns

    // Runs the queued headers in order; the first non-zero result stops and is returned.
    PResult process() override;
    // Puts a batch at the head of the batch list (leaving any list it was in).
    void addBatch(PAsyncProcessBatch* batch);
    // 19 unless the batch is in this buffer's list; else unlinks it.
    PResult removeBatch(PAsyncProcessBatch* batch);

    PAsyncProcessBatch* m_batches = nullptr;
};

} // namespace Vudad::PScripting
