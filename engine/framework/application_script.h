#pragma once

#include "engine/core/array.h"
#include "engine/core/text_compare.h"
#include "engine/platform/result.h"

#include <cstddef>
#include <cstdint>

namespace Vudad::PFramework {

class PApplication;

// A script command: the application and its parameter text, or null when it has none.
using PApplicationScriptHandler = PResult (*)(PApplication* application, const char* parameters);

struct PApplicationScriptCommand
{
    PApplicationScriptHandler m_handler;
    char m_name[64];
    uint32_t m_reserved; // 0
};

// Whether a script's source names a file to read or is the script text itself.
enum class PScriptSource
{
    File,
    Text
};

// The script text and the read cursor. The text is not terminated: m_end bounds every scan.
class PApplicationScriptBuffer
{
public:
    // Scripts live on the engine heap; null when it is exhausted.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // A file that cannot be opened leaves the text empty (with a warning).
    PApplicationScriptBuffer(const char* source, PScriptSource kind);
    virtual ~PApplicationScriptBuffer() = default;
    PApplicationScriptBuffer(const PApplicationScriptBuffer&) = delete;
    PApplicationScriptBuffer& operator=(const PApplicationScriptBuffer&) = delete;

    bool hasText() const { return m_text.getCount() != 0; }

protected:
    PArray<unsigned char, 1> m_text;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
};

// Runs a script one command per step: "Name(parameters)", '#' comments to the line's end.
class PApplicationScript : public PApplicationScriptBuffer
{
public:
    PApplicationScript(PApplication* application, const char* source, PScriptSource kind);
    ~PApplicationScript() override;

    // Appends a command (the name cut to 63 characters); Result::OutOfMemory when the table cannot grow.
    PResult addCommand(PApplicationScriptHandler handler, const char* name);
    // The first command of that name, compared without case: its index, or -1.
    int findCommandIndex(const char* name) const;
    const PApplicationScriptCommand* getCommand(uint32_t index) const; // null beyond the table
    const PApplicationScriptCommand* findCommand(const char* name) const
    {
        return getCommand(static_cast<uint32_t>(findCommandIndex(name)));
    }

    // One step: a pending frame, or the next command. 17 when the script has run out or a
    // command is not known; otherwise the command's own result.
    PResult runNextCommand();

    uint32_t getPendingFrames() const { return m_pendingFrames; }
    PApplication* getApplication() const { return m_application; }

private:
    // The next command's name and parameters, both terminated in place; false when there is none.
    bool parseCommand(char** name, char** parameters);

    PApplicationScriptCommand* m_commands = nullptr;
    uint32_t m_commandCount = 0;
    uint32_t m_commandCapacity = 0;
    PApplication* m_application;
    // Frames still to run for the last "Frames"; unsigned, so Frames(-1) runs 4294967295.
    uint32_t m_pendingFrames = 0;
};

// The script with the framework's standard commands.
class PApplicationScriptProxy final : public PApplicationScript
{
public:
    PApplicationScriptProxy(PApplication* application, const char* source, PScriptSource kind);
};

} // namespace Vudad::PFramework
