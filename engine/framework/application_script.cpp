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
        PSerialization::PStreamReaderFile reader(source);
        if (!reader.isOpen())
            printMessage(MessageWarning, "Unable to get open reader stream to file '%s'", source);
        else
            reader.readAllInto(m_text, false);
        reader.close();
    }
    m_cursor = reinterpret_cast<char*>(m_text.m_els);
    m_end = m_cursor + m_text.getCount();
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
    return index < m_commandCount ? &m_commands[index] : nullptr;
}

bool PApplicationScript::parseCommand(char** name, char** parameters)
{
    while (m_cursor < m_end) {
        if (*m_cursor == '#') {
            char* lineEnd = find(m_cursor, m_end, '\n');
            m_cursor = lineEnd ? lineEnd : m_end;
        } else if (isSpace(*m_cursor)) {
            ++m_cursor;
        } else {
            break;
        }
    }
    if (m_cursor == m_end)
        return false;

    char* start = m_cursor;
    char* open = find(start, m_end, '(');
    char* close = find(start, m_end, ')');
    if (!open || !close)
        return false;
    m_cursor = close;
    while (m_cursor < m_end && !isSpace(*m_cursor))
        ++m_cursor;
    if (close < open) {
        // The text is not terminated here: show only what this command took.
        printMessage(MessageInfo, "Badly formed command %.*s\n", static_cast<int>(m_cursor - start), start);
        return false;
    }
    *open = '\0';
    *close = '\0';
    *name = start;
    *parameters = open + 1;
    return true;
}

PResult PApplicationScript::runNextCommand()
{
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
        m_pendingFrames = static_cast<uint32_t>(count);
        return Result::Ok;
    }
    const PApplicationScriptCommand* command = findCommand(name);
    if (!command) {
        printMessage(MessageInfo, "Unrecognised command %s(%s)\n", name, parameters);
        return Result::InsufficientData;
    }
    return command->m_handler(m_application, parameters);
}

} // namespace Vudad::PFramework
