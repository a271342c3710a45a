#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/file.h"

// One open disk file of the file manager. Names are game names ("Savegames\Progress.vmk"); the
// engine's file layer turns them into paths.
class FileSlot
{
public:
    FileSlot() = default;
    FileSlot(const FileSlot&) = delete;
    FileSlot& operator=(const FileSlot&) = delete;

    int32_t GetId() const { return m_id; }
    bool IsOpen() const { return m_open != 0; }

    // The bytes of text, no terminator. False when they could not all be written; a failed write
    // also marks the slot (WriteFailed) until it is closed.
    bool WriteString(std::string_view text);
    // The two bytes 13, 10.
    bool WriteLine();
    // Single bytes up to and including a "\n", up to the end of the file, or up to 1023 kept bytes;
    // every "\r" is dropped. "" at the end of the file.
    std::string ReadLine();
    // ReadLine without its final "\n", which is left in the file for the next read.
    std::string ReadString();
    // Set once a read has tried to go past the last byte; a seek clears it.
    bool IsEof() const { return m_eof; }
    // The number of bytes that arrived (fewer at the end of the file).
    uint32_t Read(void* buffer, uint32_t length);
    bool Write(const void* buffer, uint32_t length);
    // The bytes written so far reach the disk; false when they cannot or the slot is not open.
    bool Flush();
    // The current length of the file, INT32_MAX for any longer than that (so a wrapped length
    // never passes a size check); -1 when the slot is not open.
    int32_t GetSize() const;
    // Whether any write since the open failed, so the file is not what its writer wrote.
    bool WriteFailed() const { return m_writeFailed; }
    // The file layer's code of the last open (Result::Ok for an open slot): why a write could not
    // start (no permission to write in the folder, a folder at the name).
    Vudad::PResult OpenResult() const { return m_openResult; }

private:
    friend class FileManager;

    // mode 0 text reading, 2 binary reading, anything else binary writing (the file is created or
    // emptied, and missing folders of its name are made first).
    void Open(const char* name, int mode);
    void Close();
    Vudad::PResult CloseReplacing(const char* name);

    int32_t m_id = -1;
    bool m_writeFailed = false;
    Vudad::PResult m_openResult = Vudad::Result::Ok;
    uint8_t m_open = 0;
    Vudad::Platform::PFileHandle m_handle = Vudad::Platform::kInvalidFileHandle;
    bool m_eof = false;
};

// Up to 16 open disk files for the GML file built-ins and the save code, addressed by slot id.
// Used only by the thread that made it (the main thread); asserted.
class FileManager
{
public:
    static constexpr int kSlotCount = 16;
    // Text files are written in binary too: their writers put the line ends in themselves.
    enum Mode : int
    {
        kModeReadText = 0,
        kModeWriteText = 1,
        kModeReadBinary = 2,
        kModeWriteBinary = 3,
        // The replace step's temporary, made anew whatever stood at its name
        // (Platform::PFileAccess::Temporary).
        kModeWriteTemporary = 4
    };

    FileManager();
    ~FileManager();
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // The next free slot in turn after the last one handed out (not the lowest free id), opened on
    // name; the caller tests IsOpen. Null, with a log line, when all 16 slots are open.
    FileSlot* OpenFile(const char* name, int mode);
    // The slot with that id when it is open, else null.
    FileSlot* GetOpenFile(int32_t id);
    // Closes the slot with that id; ids outside 0..15 and closed slots are ignored.
    void CloseFile(int32_t id);
    // The replace step's end for a slot opened for writing on the temporary of name
    // (Platform::replaceTemporaryName): the slot is closed and its file renamed over name only
    // when every write, the flush and the close succeeded (Platform::finishReplace); otherwise
    // the temporary is removed and name stays as it was. A player's folder at name is moved aside
    // first, with a line. Result::UnknownError for a closed slot.
    Vudad::PResult CloseFileReplacing(int32_t id, const char* name);
    // True when name can be opened for binary reading.
    bool FileExists(const char* name) const;
    // Result::Ok, or the file layer's code when name cannot be removed.
    Vudad::PResult DeleteFile(const char* name) const;

private:
    uint32_t m_nextSlot = 0;
    FileSlot m_slots[kSlotCount];
    uint32_t m_thread; // the one thread that may use it
};
