#pragma once

namespace Vudad {

// Message levels of printMessage.
enum PMessageLevel : int
{
    MessageTrace = 0,
    MessageWarning = 1,
    MessageInfo = 2,
    MessageError = 3,
    MessageFatal = 4
};

// The message sink. One sink is current at a time; the application shell installs
// its log-file sink over the default one, which writes every line but trace lines to stderr.
class PTTYCallback
{
public:
    PTTYCallback() = default;
    virtual ~PTTYCallback(); // a current sink that goes away restores the default sink
    virtual void print(int level, const char* text);

    static PTTYCallback* getCurrent();
    static PTTYCallback* setCurrent(PTTYCallback* sink); // returns the previous sink
};

constexpr int kMessageBufferSize = 16384;

// printf-style; the text is cut to kMessageBufferSize - 1 characters and no line break is added.
void printMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace Vudad
