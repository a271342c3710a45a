/*
 * Runs jobs held in linked queues and lets a caller wait for a result. append() chains headers,
 * process() walks the chain through run(), and getAsyncResult() calls run() before polling
 * m_state. Batches form a separate list, where m_owner tells whose list holds them.
 */
#include "engine/core/script_async.h"

#include "engine/core/class_descriptor.h"
#include "engine/core/thread.h"

namespace Vudad::PScripting {

PAsyncProcessHeader& PAsyncProcessHeader::operator=(const PAsyncProcessHeader& other)
{
    m_resultObject = other.m_resultObject;
    m_resultClass = other.m_resultClass;
    m_next = other.m_next;
    m_job = other.m_job;
    m_state.store(other.m_state.load());
    return *this;
}

PResult PAsyncProcessHeader::run()
{
    if (m_state.load() >= Running)
        return Result::Ok;
    const PResult result = m_job ? m_job(this) : Result::Ok;
    // Set even when the job fails, or getAsyncResult() would wait forever.
    m_state.store(Done);
    return result;
}

PTypedObject PAsyncProcessHeader::getAsyncResult()
{
    run();
    while (m_state.load() != Done)
        PThread::sleep(1);
    return PTypedObject{m_resultObject, m_resultClass};
}

PAsyncProcessBatch::~PAsyncProcessBatch()
{
    if (m_owner)
        m_owner->removeBatch(this);
}

void PAsyncProcessBatch::append(PAsyncProcessHeader* header)
{
    // m_tail addresses m_firstHeader while the queue is empty and the last header's m_next
    // afterwards, so both cases need the same store.
    header->m_next = nullptr;
    *m_tail = header;
    m_tail = &header->m_next;
}

PAsyncProcessBuffer::~PAsyncProcessBuffer()
{
    // Each call unlinks the head, which advances the loop, and clears m_owner so that the batch's
    // destructor won't call this buffer later.
    while (m_batches)
        removeBatch(m_batches);
}

PResult PAsyncProcessBuffer::process()
{
    for (PAsyncProcessHeader* header = m_firstHeader; header; header = header->m_next)
        if (PResult result = header->run())
            return result;
    return Result::Ok;
}

void PAsyncProcessBuffer::addBatch(PAsyncProcessBatch* batch)
{
    if (batch->m_owner)
        batch->m_owner->removeBatch(batch);
    batch->m_nextBatch = m_batches;
    batch->m_owner = this;
    m_batches = batch;
}

PResult PAsyncProcessBuffer::removeBatch(PAsyncProcessBatch* batch)
{
    if (!batch || batch->m_owner != this)
        return Result::NotFound;
    for (PAsyncProcessBatch** link = &m_batches; *link; link = &(*link)->m_nextBatch) {
        if (*link == batch) {
            *link = batch->m_nextBatch;
            batch->m_nextBatch = nullptr;
            batch->m_owner = nullptr;
            return Result::Ok;
        }
    }
    return Result::NotFound;
}

} // namespace Vudad::PScripting
