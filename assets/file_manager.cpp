#include "assets/file_manager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/assertion.h"
#include "engine/platform/thread.h"

using namespace Vudad;

namespace {

constexpr size_t kLineBufferSize = 1024;

// Makes the missing folders of name, outermost first: cut components off the end until a folder
// exists or can be made, and after each one made start again from the whole name. Stops when no
// separator is left, so a name under something that cannot be made ends here and its open fails.
void createMissingFolders(std::string_view name)
{
    std::string_view folder = name;
    for (;;) {
        const size_t cut = folder.find_last_of("\\/");
        if (cut == std::string_view::npos || cut == 0)
            return;
        folder = folder.substr(0, cut);
        if (Platform::folderExists(folder))
            return;
        if (Platform::createFolder(folder) == Result::Ok)
            folder = name;
    }
}

// A player's folder at the name of one of the game's files, or of its temporary, refuses every
// write of that file (each told as a full disk): it is moved aside, with a line, and kept whole.
// False when no folder stands there or it cannot be moved.
bool moveFolderAside(const char* name)
{
    std::string aside;
    if (!Platform::folderStandsAt(name) || Platform::moveAside(name, aside) != Result::Ok)
        return false;
    printMessage(MessageWarning,
                 "%s: a folder stood at the name of one of the game's files; moved aside to %s\n", name,
                 aside.c_str());
    return true;
}

// The file layer's open, saying what stands in the way: a folder, a pipe or a device at a file's
// name is refused with a line (reading a pipe waited for ever), and a folder where the game
// writes is moved aside first.
PResult openGameFile(const char* name, Platform::PFileAccess access, Platform::PFileHandle& handle)
{
    PResult opened = Platform::openFile(name, access, handle);
    if (opened == Result::WrongType && access != Platform::PFileAccess::Read && moveFolderAside(name))
        opened = Platform::openFile(name, access, handle);
    if (opened == Result::WrongType)
        printMessage(MessageError, "%s", Platform::notAFileLine(name).c_str());
    return opened;
}

} // namespace

void FileSlot::Open(const char* name, int mode)
{
    const bool reading = mode == FileManager::kModeReadText || mode == FileManager::kModeReadBinary;
    if (!reading)
        createMissingFolders(name);
    Platform::PFileAccess access = reading ? Platform::PFileAccess::Read : Platform::PFileAccess::Write;
    if (mode == FileManager::kModeWriteTemporary)
        access = Platform::PFileAccess::Temporary;
    Platform::PFileHandle handle;
    m_openResult = openGameFile(name, access, handle);
    if (m_openResult != Result::Ok) {
        m_open = 0;
        return;
    }
    if (!reading)
        Platform::truncateAtFilePointer(handle);
    m_handle = handle;
    m_open = 1;
    m_eof = false;
    m_writeFailed = false;
}

void FileSlot::Close()
{
    if (m_handle != Platform::kInvalidFileHandle)
        Platform::closeFile(m_handle);
    m_handle = Platform::kInvalidFileHandle;
    m_open = 0;
    m_eof = false;
}

PResult FileSlot::CloseReplacing(const char* name)
{
    if (!m_open)
        return Result::UnknownError;
    if (!m_writeFailed)
        moveFolderAside(name);
    const PResult result = Platform::finishReplace(m_handle, !m_writeFailed, name);
    if (result == Result::WrongType)
        printMessage(MessageError, "%s", Platform::notAFileLine(name).c_str());
    m_handle = Platform::kInvalidFileHandle;
    m_open = 0;
    m_eof = false;
    return result;
}

bool FileSlot::WriteString(std::string_view text)
{
    return Write(text.data(), static_cast<uint32_t>(text.size()));
}

bool FileSlot::WriteLine()
{
    return Write("\r\n", 2);
}

std::string FileSlot::ReadLine()
{
    std::string line;
    char byte;
    while (line.size() < kLineBufferSize - 1 && Read(&byte, 1) == 1) {
        if (byte == '\r')
            continue;
        line += byte;
        if (byte == '\n')
            break;
    }
    return line;
}

std::string FileSlot::ReadString()
{
    std::string line = ReadLine();
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        Platform::moveFilePointer(m_handle, -1);
        m_eof = false;
    }
    return line;
}

uint32_t FileSlot::Read(void* buffer, uint32_t length)
{
    VUDAD_ASSERT(buffer || length == 0);
    if (!m_open)
        return 0;
    const uint32_t got = Platform::readFile(m_handle, buffer, length);
    if (got < length)
        m_eof = true;
    return got;
}

bool FileSlot::Write(const void* buffer, uint32_t length)
{
    const bool written = m_open && Platform::writeFile(m_handle, buffer, length);
    m_writeFailed = m_writeFailed || !written;
    return written;
}

bool FileSlot::Flush()
{
    return m_open && Platform::flushFile(m_handle);
}

int32_t FileSlot::GetSize() const
{
    uint64_t length = 0;
    if (!m_open || !Platform::getFileSize(m_handle, length))
        return -1;
    return static_cast<int32_t>(std::min<uint64_t>(length, std::numeric_limits<int32_t>::max()));
}

FileManager::FileManager() : m_thread(Platform::currentThreadId())
{
    for (int id = 0; id < kSlotCount; ++id)
        m_slots[id].m_id = id;
}

FileManager::~FileManager()
{
    for (FileSlot& slot : m_slots)
        slot.Close();
}

FileSlot* FileManager::OpenFile(const char* name, int mode)
{
    VUDAD_ASSERT(Platform::currentThreadId() == m_thread);
    for (int tried = 0; tried < kSlotCount; ++tried) {
        FileSlot& slot = m_slots[m_nextSlot];
        m_nextSlot = (m_nextSlot + 1) % kSlotCount;
        if (!slot.IsOpen()) {
            slot.Open(name, mode);
            return &slot;
        }
    }
    printMessage(MessageError, "FileManager: no free file slot to open %s\n", name);
    return nullptr;
}

FileSlot* FileManager::GetOpenFile(int32_t id)
{
    VUDAD_ASSERT(Platform::currentThreadId() == m_thread);
    return id >= 0 && id < kSlotCount && m_slots[id].IsOpen() ? &m_slots[id] : nullptr;
}

void FileManager::CloseFile(int32_t id)
{
    VUDAD_ASSERT(Platform::currentThreadId() == m_thread);
    if (id >= 0 && id < kSlotCount)
        m_slots[id].Close();
}

PResult FileManager::CloseFileReplacing(int32_t id, const char* name)
{
    VUDAD_ASSERT(Platform::currentThreadId() == m_thread);
    return id >= 0 && id < kSlotCount ? m_slots[id].CloseReplacing(name) : Result::UnknownError;
}

bool FileManager::FileExists(const char* name) const
{
    Platform::PFileHandle handle;
    if (openGameFile(name, Platform::PFileAccess::Read, handle) != Result::Ok)
        return false;
    Platform::closeFile(handle);
    return true;
}

PResult FileManager::DeleteFile(const char* name) const
{
    return Platform::removeFile(name);
}
