/*
 * Puts length checks and error reporting in front of a file reader, so a table load can stop at
 * its first failure by returning what the failed call gave it.
 */
#include "assets/table_input.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/log.h"

using namespace Vudad;

namespace {

constexpr const char* kPlatformFolder = "GL";

} // namespace

TableInput::TableInput(const char* fileName) : m_path(std::string(kPlatformFolder) + "/" + fileName) {}

PResult TableInput::open(ArchiveManager* archive)
{
    const PResult opened = m_reader.Open(m_path.c_str(), archive, Platform::FileKind::DataTable);
    // Other failures pass through without a line from here, as the reader prints its own for a
    // wrong type or a file too large.
    if (opened == Result::FileNotFound)
        return fail(opened, "the table is missing");
    return opened;
}

PResult TableInput::read(void* destination, size_t length)
{
    // Comparing first keeps a length above 32 bits from being cut by the cast, and a refused read
    // leaves the position unmoved.
    if (length > left() || m_reader.Read(destination, static_cast<uint32_t>(length)) != length)
        return fail(Result::InsufficientData, "it ends at byte %d", m_reader.GetSize());
    return Result::Ok;
}

PResult TableInput::skip(uint32_t length)
{
    if (length > left() || m_reader.Skip(length) != length)
        return fail(Result::InsufficientData, "it ends at byte %d", m_reader.GetSize());
    return Result::Ok;
}

PResult TableInput::checkFits(uint32_t count, size_t itemSize, const char* what)
{
    // Dividing avoids the overflow that count * itemSize could have. With 10 bytes left and items
    // of 4, 2 fit and 3 fail; itemSize must not be 0.
    if (count > left() / itemSize)
        return fail(Result::InsufficientData, "%u %s need more than the %u bytes left", count, what, left());
    return Result::Ok;
}

PResult TableInput::fail(PResult code, const char* reasonFormat, ...)
{
    char reason[256];
    va_list arguments;
    va_start(arguments, reasonFormat);
    // A reason longer than 255 characters is cut, still zero-terminated.
    std::vsnprintf(reason, sizeof(reason), reasonFormat, arguments);
    va_end(arguments);
    printMessage(MessageError, "Failed to load %s: %s\n", m_path.c_str(), reason);
    return code;
}
