/*
 * Loads a script's text and runs it one command per call. The buffer holds the text between a
 * cursor and an end pointer; the parser moves the cursor forward and writes terminators into the
 * text itself, so a script is run through once. A step either uses up one pending frame or parses
 * the next command, looks it up in the command table and returns its handler's result. Commands
 * must be added before the step that names them.
 */
#include "engine/framework/application_script.h"

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/serialization/stream_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Vudad::PFramework {

namespace {

constexpr uint32_t kMinimumCommandCapacity = 16;

bool isSpace(char c)
{
    // A plain char can be negative, which isspace does not accept, hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

char* find(char* from, char* end, char c)
{
    return static_cast<char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
}

} // namespace

void* PApplicationScriptBuffer::operator new(size_t size) noexcept
{
    return engineNew(size);
}

void PApplicationScriptBuffer::operator delete(void* block)
{
    engineDelete(block);
}

PApplicationScriptBuffer::PApplicationScriptBuffer(const char* source, PScriptSource kind)
{
    if (kind == PScriptSource::Text) {
        const size_t length = std::strlen(source);
        if (m_text.resize(static_cast<uint32_t>(length)) == Result::Ok && length)
            std::memcpy(m_text.m_els, source, length);
    } else {
        if (m_source.assign(source) == Result::Ok) {
            // Ends as the position after the last separator: 2 for "a/b.txt", 0 for a bare name.
            // It is set only once m_source holds the name, as resolveFileName reads that many
            // characters from it.
            for (uint32_t i = 0; source[i]; ++i)
                m_folderLength = source[i] == '/' || source[i] == '\\' ? i + 1 : m_folderLength;
        }
        PSerialization::PStreamReaderFile reader(source);
        if (!reader.isOpen())
            printMessage(MessageWarning, "Unable to get open reader stream to file '%s'\n", source);
        else
            reader.readAllInto(m_text, false);
        reader.close();
    }
    // Taken after loading, since filling the array can move its storage. With no text both
    // pointers are equal, and the first step finishes the script.
    m_cursor = reinterpret_cast<char*>(m_text.m_els);
    m_end = m_cursor + m_text.getCount();
}

char* joinFileName(const char* folder, size_t folderLength, const char* name, size_t length)
{
    if (length && (name[0] == '/' || name[0] == '\\'))
        folderLength = 0;
    char* joined = static_cast<char*>(engineAllocate(folderLength + length + 1, 1));
    if (!joined)
        return nullptr;
    // The folder may be null when its length is 0, and memcpy must not be given a null pointer
    // even for no bytes.
    if (folderLength)
        std::memcpy(joined, folder, folderLength);
    std::memcpy(joined + folderLength, name, length);
    joined[folderLength + length] = '\0';
    return joined;
}

char* PApplicationScriptBuffer::resolveFileName(const char* name, size_t length) const
{
    return joinFileName(m_source.c_str(), m_folderLength, name, length);
}

PApplicationScript::PApplicationScript(PApplication* application, const char* source, PScriptSource kind)
    : PApplicationScriptBuffer(source, kind), m_application(application)
{
}

PApplicationScript::~PApplicationScript()
{
    engineFree(m_commands);
}

PResult PApplicationScript::addCommand(PApplicationScriptHandler handler, const char* name)
{
    // A full table moves to a block twice the size: 16, 32, 64. The old block is freed only after
    // the copy, so a failed allocation leaves the table usable. Pointers from getCommand do not
    // outlive such a move.
    if (m_commandCount == m_commandCapacity) {
        const uint32_t capacity = m_commandCapacity ? m_commandCapacity * 2 : kMinimumCommandCapacity;
        auto* commands = static_cast<PApplicationScriptCommand*>(
            engineAllocate(sizeof(PApplicationScriptCommand) * capacity, alignof(PApplicationScriptCommand)));
        if (!commands)
            return Result::OutOfMemory;
        if (m_commandCount)
            std::memcpy(commands, m_commands, sizeof(PApplicationScriptCommand) * m_commandCount);
        engineFree(m_commands);
        m_commands = commands;
        m_commandCapacity = capacity;
    }
    PApplicationScriptCommand& command = m_commands[m_commandCount++];
    command.m_handler = handler;
    std::strncpy(command.m_name, name, sizeof(command.m_name) - 1);
    command.m_name[sizeof(command.m_name) - 1] = '\0';
    command.m_reserved = 0;
    return Result::Ok;
}

int PApplicationScript::findCommandIndex(const char* name) const
{
    for (uint32_t i = 0; i < m_commandCount; ++i) {
        if (equalsIgnoringCase(m_commands[i].m_name, name))
            return static_cast<int>(i);
    }
    return -1;
}

const PApplicationScriptCommand* PApplicationScript::getCommand(uint32_t index) const
{
    // findCommand passes -1 cast to unsigned for an unknown name; that is 4294967295, beyond the
    // table, so it gets null.
    return index < m_commandCount ? &m_commands[index] : nullptr;
}

bool PApplicationScript::parseCommand(char** name, char** parameters)
{
    while (m_cursor < m_end) {
        if (*m_cursor == '#') {
            char* lineEnd = find(m_cursor, m_end, '\n');
            // Stops on the newline, which the whitespace branch then skips; a comment on the last
            // line may lack one.
            m_cursor = lineEnd ? lineEnd : m_end;
        } else if (isSpace(*m_cursor)) {
            ++m_cursor;
        } else {
            break;
        }
    }
    if (m_cursor == m_end) {
        m_finished = true;
        return false;
    }

    char* start = m_cursor;
    char* open = find(start, m_end, '(');
    char* close = find(start, m_end, ')');
    // Both searches run to the end of the text, not of the line, so a missing parenthesis means no
    // further command can be read. The rest is dropped, and the next step finishes the script.
    if (!open || !close) {
        char* lineEnd = find(start, m_end, '\n');
        printMessage(MessageError, "Badly formed command %.*s on line %u of the script\n",
                     static_cast<int>((lineEnd ? lineEnd : m_end) - start), start, lineAt(start));
        m_cursor = m_end;
        return false;
    }
    // The first ')' ends the parameters, and whatever follows it up to the next whitespace is
    // skipped: "Echo(a(b)c)" gives "a(b" and drops "c)".
    m_cursor = close;
    while (m_cursor < m_end && !isSpace(*m_cursor))
        ++m_cursor;
    // In "a) b(c)" the ')' comes first: only "a)" is reported, and the next step starts at "b(c)".
    if (close < open) {
        // The text is not terminated here: show only what this command took.
        printMessage(MessageError, "Badly formed command %.*s on line %u of the script\n",
                     static_cast<int>(m_cursor - start), start, lineAt(start));
        return false;
    }
    *open = '\0';
    *close = '\0';
    *name = start;
    *parameters = open + 1;
    return true;
}

uint32_t PApplicationScript::lineAt(const char* at) const
{
    const char* text = reinterpret_cast<const char*>(m_text.m_els);
    uint32_t line = 1;
    // Parsing overwrites parentheses but no newlines, so the count still holds after a command has
    // been terminated in place.
    for (const char* c = text; c < at; ++c)
        line += *c == '\n';
    return line;
}

PResult PApplicationScript::runNextCommand()
{
    // Pending frames come before any parsing, one per step, and their handler gets null for its
    // parameters.
    if (m_pendingFrames != 0) {
        --m_pendingFrames;
        const PApplicationScriptCommand* frames = findCommand("Frames");
        return frames ? frames->m_handler(m_application, nullptr) : Result::InsufficientData;
    }
    char* name = nullptr;
    char* parameters = nullptr;
    if (!parseCommand(&name, &parameters))
        return Result::InsufficientData;
    if (equalsIgnoringCase(name, "Frames")) {
        int count = 0; // no number: no frames
        std::sscanf(parameters, "%d", &count);
        // Rejected before the cast below, which would turn -1 into over four billion frames.
        if (count < 0) {
            printMessage(MessageError, "Frames(%s) on line %u of the script: the count must be 0 or more\n",
                         parameters, lineAt(name));
            return Result::InvalidArgument;
        }
        // This step runs no frame itself: after "Frames(3)" the next three steps run one each, and
        // the fourth reads the next command.
        m_pendingFrames = static_cast<uint32_t>(count);
        return Result::Ok;
    }
    const PApplicationScriptCommand* command = findCommand(name);
    if (!command) {
        printMessage(MessageError, "Unrecognised command %s(%s) on line %u of the script\n", name, parameters,
                     lineAt(name));
        return Result::NotFound;
    }
    // The parameters point into the script's own text, so a handler that needs them after the
    // script is gone must copy them.
    return command->m_handler(m_application, parameters);
}

} // namespace Vudad::PFramework
