/*
 * Holds the bookkeeping behind the Cg handles: the error queue, the set of live programs and the
 * count of contexts. A program enters the set and its context's list together in registerProgram
 * and leaves both in cgDestroyProgram. Destroying a context destroys its programs first, and when
 * the last context goes the shared pipeline is released.
 */
#include "engine/rendering/gl/cg/cg_objects.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_set>

using namespace Vudad::PRendering;

namespace {

std::mutex g_errorLock;
std::deque<CGerror> g_errors;
std::atomic<int> g_liveContexts{0};

// Program handles are checked before use: a binding may outlive its context, whose destruction
// took its programs with it.
std::mutex g_programLock;
std::unordered_set<CGprogram> g_livePrograms;

bool validContext(CGcontext context)
{
    if (context)
        return true;
    PCg::queueError(CG_INVALID_CONTEXT_HANDLE_ERROR);
    return false;
}

} // namespace

namespace Vudad::PRendering::PCg {

void queueError(CGerror error)
{
    std::lock_guard lock(g_errorLock);
    g_errors.push_back(error);
}

// The handle is only looked up, not dereferenced, so one whose program is already deleted may be
// passed.
bool liveProgram(CGprogram program)
{
    std::lock_guard lock(g_programLock);
    return program && g_livePrograms.count(program) != 0;
}

void registerProgram(CGprogram program)
{
    std::lock_guard lock(g_programLock);
    g_livePrograms.insert(program);
    program->context->programs.push_back(program);
}

} // namespace Vudad::PRendering::PCg

CGerror cgGetError()
{
    std::lock_guard lock(g_errorLock);
    if (g_errors.empty())
        return CG_NO_ERROR;
    // Copied before the pop, which destroys the front element.
    const CGerror error = g_errors.front();
    g_errors.pop_front();
    return error;
}

CGcontext cgCreateContext()
{
    ++g_liveContexts;
    return new _CGcontext;
}

void cgDestroyContext(CGcontext context)
{
    if (!validContext(context))
        return;
    // cgDestroyProgram takes each program out of this list, which is what ends the loop. The
    // context must outlive it.
    while (!context->programs.empty())
        cgDestroyProgram(context->programs.back());
    delete context;
    if (--g_liveContexts == 0)
        PCg::releasePipeline();
}

int cgLiveContextCount()
{
    return g_liveContexts;
}

void cgSetParameterSettingMode(CGcontext context, CGenum mode)
{
    if (!validContext(context))
        return;
    if (mode != CG_IMMEDIATE_PARAMETER_SETTING && mode != CG_DEFERRED_PARAMETER_SETTING) {
        PCg::queueError(CG_INVALID_ENUMERANT_ERROR);
        return;
    }
    context->settingMode = mode;
}

CGenum cgGetParameterSettingMode(CGcontext context)
{
    return validContext(context) ? context->settingMode : CG_IMMEDIATE_PARAMETER_SETTING;
}

void cgDestroyProgram(CGprogram program)
{
    {
        std::lock_guard lock(g_programLock);
        // Erasing from the set first makes a second destroy of one handle queue an error instead
        // of reaching freed memory.
        if (!program || g_livePrograms.erase(program) == 0) {
            PCg::queueError(CG_INVALID_PROGRAM_HANDLE_ERROR);
            return;
        }
    }
    auto& programs = program->context->programs;
    programs.erase(std::find(programs.begin(), programs.end(), program));
    gl().glDeleteProgram(program->glProgram);
    delete program;
}
