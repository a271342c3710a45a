#pragma once

#include "engine/core/array.h"
#include "engine/core/pstring.h"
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

// name (length characters, not terminated) after the first folderLength characters of folder,
// unless name is absolute: a file name a script gives, taken from the script's folder. Engine
// heap, for engineFree; null when the heap is exhausted.
char* joinFileName(const char* folder, size_t folderLength, const char* name, size_t length);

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
    // A file name the script gives, as the program opens it: a relative name in a script read
    // from a file is taken from that file's folder. Engine heap, for engineFree; null when the
    // heap is exhausted.
    char* resolveFileName(const char* name, size_t length) const;

protected:
    PArray<unsigned char, 1> m_text;
    PString m_source;           // the script file's name; empty for a text
    uint32_t m_folderLength = 0; // of m_source, up to its last separator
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

    // One step: a pending frame, or the next command. Result::InsufficientData when the script
    // has run out (hasFinished then holds) or its text cannot be read as a command;
    // Result::NotFound for a command it does not know and Result::InvalidArgument for a negative
    // frame count, each with a line naming the command and its line; otherwise the command's
    // own result.
    PResult runNextCommand();
    bool hasFinished() const { return m_finished; }

    uint32_t getPendingFrames() const { return m_pendingFrames; }
    PApplication* getApplication() const { return m_application; }

private:
    // The next command's name and parameters, both terminated in place; false when there is none.
    bool parseCommand(char** name, char** parameters);

    // The line of the text that the cursor stands on, counted from 1.
    uint32_t lineAt(const char* at) const;

    PApplicationScriptCommand* m_commands = nullptr;
    uint32_t m_commandCount = 0;
    uint32_t m_commandCapacity = 0;
    PApplication* m_application;
    uint32_t m_pendingFrames = 0; // frames still to run for the last "Frames"
    bool m_finished = false;      // every command has run
};

// The script with the framework's standard commands.
class PApplicationScriptProxy final : public PApplicationScript
{
public:
    PApplicationScriptProxy(PApplication* application, const char* source, PScriptSource kind);
};

} // namespace Vudad::PFramework
