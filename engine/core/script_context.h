#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/basic_types.h"

struct lua_State;

namespace Vudad::PScripting {

// A Lua state whose memory lives in the arena: acquiring the context copies the snapshot
// over the arena, returning the state to the moment the snapshot was taken.
struct PScriptContext
{
    PArray<PUInt8, 1> m_arena;
    PArray<PUInt8, 1> m_snapshot;
    lua_State* m_state = nullptr;
};

// A stack of contexts: nested runs take successive records and give them back in reverse.
// Whoever creates the states fills m_contexts; nothing in the engine does.
class PScriptContextPool
{
public:
    // The record at the in-use count, restored from its snapshot; null when all are in use.
    PScriptContext* acquire();
    // Gives the record back when it is the topmost one in use; otherwise nothing.
    void release(PScriptContext* context);
    void releaseAll(); // frees every record (arenas and snapshots when owned)

    // The pool script methods called from engine code try before the running scheduler's;
    // none unless the program installs one.
    static PScriptContextPool* getDefault();
    static void setDefault(PScriptContextPool* pool);

    PArray<PScriptContext> m_contexts;
    uint32_t m_inUse = 0;
};

// A context taken for one run and given back when it ends, also when a script error unwinds.
class PAcquiredContext
{
public:
    explicit PAcquiredContext(PScriptContextPool* pool) : m_pool(pool), m_context(pool ? pool->acquire() : nullptr) {}
    ~PAcquiredContext()
    {
        if (m_context)
            m_pool->release(m_context);
    }
    PAcquiredContext(const PAcquiredContext&) = delete;
    PAcquiredContext& operator=(const PAcquiredContext&) = delete;

    lua_State* getState() const { return m_context ? m_context->m_state : nullptr; }

private:
    PScriptContextPool* m_pool;
    PScriptContext* m_context;
};

} // namespace Vudad::PScripting
