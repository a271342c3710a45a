#include "engine/core/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "engine/platform/debugger.h"

namespace Vudad {

namespace {

PTTYCallback& defaultSink()
{
    static PTTYCallback sink;
    return sink;
}

std::atomic<PTTYCallback*> g_currentSink{nullptr};

} // namespace

PTTYCallback::~PTTYCallback()
{
    PTTYCallback* self = this;
    if (this != &defaultSink())
        g_currentSink.compare_exchange_strong(self, &defaultSink());
    else
        g_currentSink.compare_exchange_strong(self, nullptr);
}

// The error stream stands in for the debugger's output. Trace lines are notes for a log file,
// which this sink has none of: a terminal never shows them (tools that start the engine would
// otherwise print each named entry they create).
void PTTYCallback::print(int level, const char* text)
{
    if (level != MessageTrace)
        std::fputs(text, stderr);
    if (level == MessageFatal && Platform::isDebuggerAttached())
        Platform::breakIntoDebugger();
}

PTTYCallback* PTTYCallback::getCurrent()
{
    PTTYCallback* sink = g_currentSink.load();
    if (sink)
        return sink;
    PTTYCallback* expected = nullptr;
    g_currentSink.compare_exchange_strong(expected, &defaultSink());
    return g_currentSink.load();
}

PTTYCallback* PTTYCallback::setCurrent(PTTYCallback* sink)
{
    PTTYCallback* previous = getCurrent();
    g_currentSink.store(sink ? sink : &defaultSink());
    return previous;
}

void printMessage(int level, const char* format, ...)
{
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(text, sizeof(text), format, args) < 0)
        text[0] = '\0';
    va_end(args);
    PTTYCallback::getCurrent()->print(level, text);
}

} // namespace Vudad
