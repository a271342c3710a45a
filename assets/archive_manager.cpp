/*
 * Keeps an archive's directory in memory and reads entries from the file on demand. Open fills the
 * entry table and the name map; GetEntry turns a name into an index, and loadEntry puts the bytes
 * in a block that stays in the table until ReleaseEntry or clear frees it. OpenEntry instead gives
 * the caller a reader with a file of its own and keeps no bytes. The shared m_file is closed again
 * after each use, and the lock keeps two loads from moving it at once.
 */
#include "assets/archive_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/platform/file_limits.h"

using namespace Vudad;

namespace {

// Nests on one thread because the mutex is recursive: GetEntry holds it while GetEntryByIndex
// takes it again.
class ScopedLock
{
public:
    explicit ScopedLock(PRecursiveMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~ScopedLock() { m_mutex.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    PRecursiveMutex& m_mutex;
};

// The smallest directory record: name length, size and offset around an empty name.
constexpr uint32_t kMinimumRecordSize = 12;

} // namespace

ArchiveManager::ArchiveManager()
{
    m_mutex.initialize();
}

// clear takes no lock, so it can run after the mutex is gone. No other thread may still be using
// the archive, and handles given out earlier point at freed bytes from here on.
ArchiveManager::~ArchiveManager()
{
    m_mutex.terminate();
    clear();
    m_file.close();
}

// Entry has no destructor that frees its bytes, so they must go before the table is emptied.
void ArchiveManager::clear()
{
    for (Entry& entry : m_entries)
        engineFree(entry.data);
    m_entries.clear();
    m_names.clear();
    m_entryCount = 0;
    m_dataBase = 0;
    m_fileSize = 0;
    m_path.clear();
}

PResult ArchiveManager::Open(const char* name)
{
    ScopedLock lock(m_mutex);
    clear();
    if (!m_file.open(name))
        return m_file.getStatus() == Result::WrongType ? Result::WrongType : Result::FileNotFound;
    uint64_t size = 0;
    // Checked before the directory is read, since readDirectory keeps the file size in 32 bits.
    // The size is stored after clear has zeroed it, so GetFileSize can still report it.
    if (m_file.getFullSize(size) && size > Platform::mostBytesOf(Platform::FileKind::Archive)) {
        m_file.close();
        m_fileSize = size;
        return Result::OutOfRange;
    }
    const PResult result = readDirectory();
    m_file.close();
    m_path = name;
    if (result) {
        printMessage(MessageError, "ArchiveManager: the directory of %s is damaged; the archive is left empty\n",
                     name);
        clear();
    }
    return result;
}

// Every count and length is checked against what is left of the file before anything is
// allocated for it, so a damaged directory cannot make the reader allocate or read beyond it.
PResult ArchiveManager::readDirectory()
{
    // The first word is the base that entry offsets count from, the second the number of records.
    uint32_t header[2];
    if (m_file.readExact(header, sizeof(header)))
        return Result::InsufficientData;
    const uint32_t fileSize = m_file.getSize();
    m_fileSize = fileSize;
    auto left = [&] { return fileSize - std::min(fileSize, m_file.getPosition()); };
    // In a file of 100 bytes, 92 are left after the header, so at most 92 / 12 = 7 records are
    // accepted before the table is allocated.
    if (header[1] > left() / kMinimumRecordSize)
        return Result::CorruptData;

    m_dataBase = header[0];
    m_entries.resize(header[1]);
    for (uint32_t index = 0; index < header[1]; ++index) {
        Entry& entry = m_entries[index];
        uint32_t length;
        if (m_file.readExact(&length, sizeof(length)))
            return Result::InsufficientData;
        if (length > left())
            return Result::CorruptData;
        entry.name.resize(length);
        uint32_t place[2];
        if (m_file.readExact(entry.name.data(), length) || m_file.readExact(place, sizeof(place)))
            return Result::InsufficientData;
        entry.size = place[0];
        entry.offset = place[1];
        m_names.emplace(entry.name, static_cast<int32_t>(index)); // the first of equal names stays
    }
    // Set last: GetEntryByIndex checks against this count, so a partly read table offers no
    // entries.
    m_entryCount = header[1];
    return Result::Ok;
}

uint64_t ArchiveManager::GetNeededSize() const
{
    uint64_t needed = 0;
    // The sum is taken in 64 bits, as base, offset and size together can pass the 32-bit range.
    for (const Entry& entry : m_entries)
        needed = std::max(needed, uint64_t(m_dataBase) + entry.offset + entry.size);
    return needed;
}

bool ArchiveManager::Contains(std::string_view name) const
{
    return m_names.find(name) != m_names.end();
}

int32_t ArchiveManager::FindIndex(std::string_view name) const
{
    const auto found = m_names.find(name);
    return found == m_names.end() ? -1 : found->second;
}

uint32_t ArchiveManager::GetEntrySize(std::string_view name) const
{
    const int32_t index = FindIndex(name);
    return index < 0 ? 0 : m_entries[size_t(index)].size;
}

ArchiveEntryHandle ArchiveManager::GetEntry(std::string_view name, bool load)
{
    ScopedLock lock(m_mutex);
    return GetEntryByIndex(FindIndex(name), load);
}

ArchiveEntryHandle ArchiveManager::GetEntryByIndex(int32_t index, bool load)
{
    ScopedLock lock(m_mutex);
    // The sign is tested before the cast, so the -1 that FindIndex gives for an absent name ends
    // here as the zero handle.
    if (index < 0 || uint32_t(index) >= m_entryCount)
        return {};
    Entry& entry = m_entries[index];
    if (!entry.data && load)
        loadEntry(entry);
    // Still null when load was false or the read failed. Nothing records the failure, so the next
    // call with load tries again.
    if (!entry.data)
        return {};
    return {entry.data, entry.size, index};
}

namespace {

// The file stream moves by signed 32-bit steps.
bool skipLong(PSerialization::PStreamReaderFile& file, uint64_t count)
{
    // 3,000,000,000 bytes go as two steps of 1,073,741,824 and one of 852,516,352. A short step
    // ends the walk with false.
    for (uint64_t skipped = 0; skipped < count;) {
        const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(count - skipped, 0x40000000));
        if (file.skipBytes(step) != step)
            return false;
        skipped += step;
    }
    return true;
}

} // namespace

bool ArchiveManager::liesInFile(const Entry& entry)
{
    const uint64_t start = uint64_t(m_dataBase) + entry.offset;
    if (start + entry.size <= m_file.getSize())
        return true;
    printMessage(MessageError, "ArchiveManager: entry %s (%u bytes at %llu) lies beyond the end of %s\n",
                 entry.name.c_str(), entry.size, static_cast<unsigned long long>(start), m_file.getName());
    return false;
}

// The caller holds the lock, since m_file is shared. Once the file is rewound, each way out closes
// it.
void ArchiveManager::loadEntry(Entry& entry)
{
    if (!m_file.rewind())
        return;
    if (!liesInFile(entry)) {
        m_file.close();
        return;
    }
    skipLong(m_file, uint64_t(m_dataBase) + entry.offset);
    // An empty entry still gets a block, so that it counts as loaded.
    auto* data = static_cast<uint8_t*>(engineAllocate(std::max<uint32_t>(entry.size, 1), 16));
    if (data && m_file.readExact(data, entry.size) == Result::Ok) {
        // Stored only after the full read, so a short read does not leave a half-filled block in
        // the table.
        entry.data = data;
    } else {
        printMessage(MessageError, "ArchiveManager: entry %s could not be read from %s\n", entry.name.c_str(),
                     m_file.getName());
        engineFree(data);
    }
    m_file.close();
}

// Comparing the pointers makes a second release of the same handle do nothing while the entry is
// unloaded, as the first release set the entry's pointer to null.
void ArchiveManager::ReleaseEntry(const ArchiveEntryHandle& handle)
{
    ScopedLock lock(m_mutex);
    // The zero handle names entry 0 too; only a handle with the entry's bytes gives them back.
    if (!handle.data || handle.index < 0 || uint32_t(handle.index) >= m_entryCount ||
        m_entries[handle.index].data != handle.data)
        return;
    Entry& entry = m_entries[handle.index];
    engineFree(entry.data);
    entry.data = nullptr;
}

bool ArchiveManager::OpenEntry(std::string_view name, ArchiveEntryReader& reader)
{
    reader.close();
    ScopedLock lock(m_mutex);
    const int32_t index = FindIndex(name);
    if (index < 0 || m_entries[index].size == 0 || !m_file.open(m_path.c_str()))
        return false;
    const Entry& entry = m_entries[index];
    // m_file is opened just for this size check and closed before the reader opens the archive
    // itself, so later reads through the reader do not touch m_file.
    const bool inFile = liesInFile(entry);
    m_file.close();
    return inFile && reader.start(m_path.c_str(), uint64_t(m_dataBase) + entry.offset, entry.size);
}

bool ArchiveEntryReader::start(const char* archive, uint64_t offset, uint32_t size)
{
    m_offset = offset;
    m_position = 0;
    m_size = size;
    if (m_file.open(archive) && skipLong(m_file, offset))
        return true;
    m_file.close();
    return false;
}

// The name is copied out before the file is closed. start then skips from the archive's beginning
// again, so the entry's whole offset is passed over once more.
bool ArchiveEntryReader::rewind()
{
    const std::string archive = m_file.getName();
    m_file.close();
    return start(archive.c_str(), m_offset, m_size);
}

uint32_t ArchiveEntryReader::readBytes(void* buffer, uint32_t count)
{
    // With a size of 100 and a position of 90, a request for 20 is cut to 10. The inner minimum
    // keeps the unsigned subtraction from wrapping if the position is past the size.
    return m_file.readBytes(buffer, std::min(count, m_size - std::min(m_position, m_size)));
}

uint32_t ArchiveEntryReader::skipBytes(uint32_t count)
{
    return m_file.skipBytes(std::min(count, m_size - std::min(m_position, m_size)));
}
