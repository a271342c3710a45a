/*
 * Gives game code its file, folder and search functions, and the game's own records whole-file
 * reads and replacements. A name first passes acceptedName, which encodes and checks it, and
 * mostly loses one leading "\" before use. Text files then live in the shell's file manager: a
 * file value carries just a slot number and a failure code, and each call looks the slot up again.
 * Replacements write to a temporary and end in finishReplace, which renames or discards it. The
 * one state kept here is g_search, shared by file_find_first and file_find_next.
 */
#include "gml/file_builtins.h"

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <fnmatch.h>

#include "assets/file_manager.h"
#include "engine/core/log.h"
#include "engine/platform/file.h"
#include "gml/crt.h"
#include "gml/payloads.h"
#include "gml/services.h"

namespace gml {

namespace {

// Windows' full paths hold at most 260 bytes with their terminator.
constexpr size_t kFullPathLimit = 260;
// Stored in a file value's record when its open failed.
constexpr int32_t kNoSlot = -1;

// A snapshot of the matching names, taken by file_find_first, and the position of the one to give
// next. Files made or removed later do not change a search under way.
struct FileSearch
{
    std::vector<std::string> names;
    size_t next = 0;
};

FileSearch g_search;

// The name's bytes, checked and used as they are; false (logged) when it is refused.
bool acceptedName(const std::u16string& wide, std::string& name)
{
    // The caller gets the very bytes that were checked, so no second conversion can differ from
    // what was accepted.
    name = fileNameBytes(wide);
    return acceptFileName(name);
}

// The name without its one leading "\", as the open built-ins and the existence test take it.
std::string_view withoutLeadingBackslash(std::string_view name)
{
    // Drops one at most: "\save.txt" becomes "save.txt", while a second "\" stays in the name.
    if (!name.empty() && name.front() == '\\')
        name.remove_prefix(1);
    return name;
}

// The slot number in a file value. A value of another kind, or one with no record, gives -2 and
// not -1, so that file_text_eof can tell it from a file whose open failed.
int32_t recordSlot(const GMLVarHandle& file)
{
    const IndexRecord* record = file.type() == GMLVarKind::File ? file.as_file() : nullptr;
    return record ? record->index : kNoSlot - 1;
}

// Finds the slot afresh by its number; null, which the callers test for, when there is no file
// manager or the manager finds no open file.
FileSlot* openSlot(const GMLVarHandle& file)
{
    return shellServices().files ? shellServices().files->GetOpenFile(recordSlot(file)) : nullptr;
}

GMLVarHandle openText(const std::u16string& fname, int mode)
{
    std::string name;
    int32_t slot = kNoSlot;
    // The code kept when no open is tried, for a refused name or an absent file manager. Once an
    // open is tried it is replaced by the slot's own result, or by UnknownError when no slot was
    // given.
    Vudad::PResult failure = Vudad::Result::FileNotFound;
    if (acceptedName(fname, name) && shellServices().files) {
        FileSlot* opened = shellServices().files->OpenFile(std::string(withoutLeadingBackslash(name)).c_str(), mode);
        failure = opened ? opened->OpenResult() : Vudad::Result::UnknownError;
        if (opened && opened->IsOpen())
            slot = opened->GetId();
    }
    GMLVarHandle value = GMLVarHandle::from_type(GMLVarKind::None);
    // The record holds either a slot with failure 0, or -1 with the code that openFailure reads
    // back later.
    value.assign_file(new IndexRecord{slot, slot == kNoSlot ? int32_t(failure) : 0});
    return value;
}

// Why a file value's open failed; Result::UnknownError when nothing says.
Vudad::PResult openFailure(const GMLVarHandle& file)
{
    const IndexRecord* record = file.type() == GMLVarKind::File ? file.as_file() : nullptr;
    return record && record->failure ? Vudad::PResult(record->failure) : Vudad::Result::UnknownError;
}

// The replace step's end for a slot opened on the temporary of name: renamed over the name only
// when every write, the flush and the close succeeded; otherwise removed, the old file kept. A
// temporary that did not open answers its open's code (no permission to write in the folder).
Vudad::PResult finishReplace(FileManager& files, FileSlot* slot, const std::string& name, Vudad::PResult opened)
{
    if (slot && slot->IsOpen())
        return files.CloseFileReplacing(slot->GetId(), name.c_str());
    Vudad::Platform::discardReplace(name);
    // Nothing was replaced on this path, so an Ok from the open must not reach the caller as
    // success.
    return opened != Vudad::Result::Ok ? opened : Vudad::Result::UnknownError;
}

} // namespace

const char* fileNameRefusal(std::string_view name)
{
    // A C string ends at its first 0, so a name holding one would be checked whole but used cut
    // short.
    if (name.find('\0') != std::string_view::npos)
        return "it holds a 0 character";
    if (!Vudad::Platform::isNameInsideWorkingDirectory(name))
        return "it leaves the working directory";
    // The size leaves out the terminator: a full path of 259 bytes passes and one of 260 is
    // refused.
    if (Vudad::Platform::fullPath(withoutLeadingBackslash(name)).size() >= kFullPathLimit)
        return "its full path is too long";
    return nullptr;
}

bool acceptFileName(std::string_view name)
{
    const char* refusal = fileNameRefusal(name);
    // The length goes along with the pointer because a view need not end in a 0.
    if (refusal)
        Vudad::printMessage(Vudad::MessageError, "Refused the file name %.*s: %s\n", static_cast<int>(name.size()),
                            name.data(), refusal);
    return !refusal;
}

GMLVarHandle file_text_open_read(const std::u16string& fname)
{
    return openText(fname, FileManager::kModeReadText);
}

GMLVarHandle file_text_open_write(const std::u16string& fname)
{
    return openText(fname, FileManager::kModeWriteText);
}

void file_text_close(const GMLVarHandle& file)
{
    if (shellServices().files && openSlot(file))
        shellServices().files->CloseFile(recordSlot(file));
}

void file_text_write_string(const GMLVarHandle& file, const std::u16string& str)
{
    // Units above 00FF lose their high byte: U+0142 is written as the byte 42, a "B". A value with
    // no open slot writes nothing.
    if (FileSlot* slot = openSlot(file))
        slot->WriteString(narrowLowByte(str));
}

void file_text_writeln(const GMLVarHandle& file)
{
    if (FileSlot* slot = openSlot(file))
        slot->WriteLine();
}

std::u16string file_text_read_string(const GMLVarHandle& file)
{
    FileSlot* slot = openSlot(file);
    // The end of the file, a failed open and a value that is no file all read as "", so a reading
    // loop has to ask file_text_eof.
    return slot && !slot->IsEof() ? widenLatin1(slot->ReadString()) : std::u16string();
}

void file_text_readln(const GMLVarHandle& file)
{
    FileSlot* slot = openSlot(file);
    if (slot && !slot->IsEof())
        slot->ReadLine();
}

bool file_text_eof(const GMLVarHandle& file)
{
    // Answered from the record alone, before the look-up, which finds no slot in this case and
    // would make the answer false.
    if (recordSlot(file) == kNoSlot)
        return true;
    const FileSlot* slot = openSlot(file);
    return slot && slot->IsEof();
}

bool readWholeFile(const std::u16string& fname, std::string& bytes)
{
    bytes.clear();
    std::string name;
    if (!acceptedName(fname, name) || !shellServices().files)
        return false;
    FileSlot* slot = shellServices().files->OpenFile(std::string(withoutLeadingBackslash(name)).c_str(), FileManager::kModeReadBinary);
    const bool opened = slot && slot->IsOpen();
    if (opened) {
        char chunk[4096];
        // Read gives the number of bytes it got, and 0 ends the loop. The last chunk is usually
        // short, so just that many bytes are appended.
        while (const uint32_t got = slot->Read(chunk, sizeof chunk))
            bytes.append(chunk, got);
    }
    // OpenFile may hand back a slot whose file did not open; it is closed here as well.
    if (slot)
        shellServices().files->CloseFile(slot->GetId());
    return opened;
}

Vudad::PResult readRecordFile(const std::u16string& fname, uint64_t mostBytes, std::string& bytes)
{
    bytes.clear();
    std::string name;
    if (!acceptedName(fname, name))
        return Vudad::Result::FileNotFound;
    // Goes straight to the platform layer, so this read takes no slot and works without the
    // shell's file manager.
    const Vudad::PResult result = Vudad::Platform::readWholeFile(withoutLeadingBackslash(name), mostBytes, bytes);
    // Callers tell apart just three outcomes; any other failure is folded into FileNotFound.
    return result == Vudad::Result::Ok || result == Vudad::Result::OutOfRange ? result : Vudad::Result::FileNotFound;
}

bool fileWithinLimit(const std::u16string& fname, Vudad::Platform::FileKind kind)
{
    std::string name;
    Vudad::Platform::PFileHandle handle;
    // A result other than zero from openFile is a failure, which passes here like a refused name.
    if (!acceptedName(fname, name) ||
        Vudad::Platform::openFile(std::string(withoutLeadingBackslash(name)).c_str(),
                                  Vudad::Platform::PFileAccess::Read, handle))
        return true;
    uint64_t size = 0;
    const Vudad::PResult checked = Vudad::Platform::checkFileSize(handle, kind, size);
    // Closed before the result is looked at, so that both outcomes release the handle. The size
    // stays in its own variable for the log line.
    Vudad::Platform::closeFile(handle);
    if (checked == Vudad::Result::OutOfRange)
        Vudad::printMessage(Vudad::MessageError, "%s",
                            Vudad::Platform::tooLargeLine(name, kind, size).c_str());
    return checked != Vudad::Result::OutOfRange;
}

Vudad::PResult replaceWholeFile(FileManager& files, const std::string& name, std::string_view bytes)
{
    // The old file is not opened at all; the bytes go to a temporary beside it until finishReplace
    // renames that one.
    FileSlot* slot = files.OpenFile(Vudad::Platform::replaceTemporaryName(name).c_str(), FileManager::kModeWriteTemporary);
    if (slot && slot->IsOpen())
        slot->Write(bytes.data(), uint32_t(bytes.size()));
    // The open's result matters only when the slot is not open; otherwise the closing step decides
    // the answer.
    return finishReplace(files, slot, name, slot ? slot->OpenResult() : Vudad::Result::UnknownError);
}

const char* writeFailureReason(Vudad::PResult result)
{
    switch (result) {
    case Vudad::Result::AccessDenied: return "no permission to write there";
    case Vudad::Result::WriteProtected: return "the disk is write-protected";
    case Vudad::Result::FileNotFound: return "its folder cannot be made";
    default: return "the disk may be full";
    }
}

Vudad::PResult file_text_close_over(const GMLVarHandle& file, const std::u16string& fname)
{
    std::string name;
    FileSlot* slot = openSlot(file);
    // The file is closed even when its target name is refused, so the caller never has to close it
    // after this call.
    if (!acceptedName(fname, name) || !shellServices().files) {
        file_text_close(file);
        return Vudad::Result::FileNotFound;
    }
    return finishReplace(*shellServices().files, slot, std::string(withoutLeadingBackslash(name)), openFailure(file));
}

GMLVarHandle file_text_open_replacing(const std::u16string& fname)
{
    // The suffix comes from replaceTemporaryName, the same function replaceWholeFile uses, so the
    // naming rule stays in one place. The name is checked with the suffix on, which counts toward
    // the path limit.
    return openText(fname + widenLatin1(Vudad::Platform::replaceTemporaryName("")), FileManager::kModeWriteTemporary);
}

Vudad::PResult file_text_close_replacing(const GMLVarHandle& file, const std::u16string& fname, const char* writer)
{
    const Vudad::PResult result = file_text_close_over(file, fname);
    // WrongType has a line of its own, because the reasons in writeFailureReason do not cover a
    // folder standing at the name.
    if (result == Vudad::Result::WrongType)
        Vudad::printMessage(Vudad::MessageError, "%s: %s is not written: a folder stands at its name\n",
                            writer, narrowLowByte(fname).c_str());
    else if (result != Vudad::Result::Ok)
        Vudad::printMessage(Vudad::MessageError, "%s: %s cannot be written: %s%s\n", writer, narrowLowByte(fname).c_str(),
                            writeFailureReason(result), file_exists(fname) ? "; the old file is kept" : "");
    return result;
}

Vudad::PResult replaceWholeFile(const std::u16string& fname, std::string_view bytes)
{
    std::string name;
    if (!acceptedName(fname, name) || !shellServices().files)
        return Vudad::Result::FileNotFound;
    return replaceWholeFile(*shellServices().files, std::string(withoutLeadingBackslash(name)), bytes);
}

Vudad::PResult renameWholeFile(const std::u16string& from, const std::u16string& to)
{
    std::string fromName, toName;
    // Both names must be accepted before anything is renamed.
    if (!acceptedName(from, fromName) || !acceptedName(to, toName))
        return Vudad::Result::FileNotFound;
    return Vudad::Platform::renameFile(withoutLeadingBackslash(fromName), withoutLeadingBackslash(toName));
}

bool file_exists(const std::u16string& fname)
{
    std::string name;
    // The name is judged first, so a refused one is logged even when there is no file manager.
    return acceptedName(fname, name) && shellServices().files &&
           shellServices().files->FileExists(std::string(withoutLeadingBackslash(name)).c_str());
}

std::string fileNotReadableReason(const std::u16string& fname)
{
    std::string name;
    if (!acceptedName(fname, name))
        return {};
    return Vudad::Platform::notReadableReason(withoutLeadingBackslash(name));
}

void file_delete(const std::u16string& fname)
{
    std::string name;
    if (acceptedName(fname, name) && shellServices().files)
        shellServices().files->DeleteFile(std::string(withoutLeadingBackslash(name)).c_str());
}

void file_copy(const std::u16string& fname, const std::u16string& newname)
{
    std::string to;
    // file_exists has already checked the source name, which leaves only the new name to check
    // here. It also needs the file manager, so without one nothing is copied.
    if (file_exists(fname) && acceptedName(newname, to))
        Vudad::Platform::copyFile(fileNameBytes(fname), to);
}

void directory_create(const std::u16string& dname)
{
    std::string name;
    if (acceptedName(dname, name))
        Vudad::Platform::createFolder(name);
}

bool directory_exists(const std::u16string& dname)
{
    std::string name;
    return acceptedName(dname, name) && Vudad::Platform::folderExists(name);
}

// Reads in chunks through a slot and checks the limit twice: against the reported size before
// reading, and against the bytes held after each chunk. The slot is closed on every path that got
// one.
BoundedRead readFileUpTo(const std::u16string& fname, size_t limit, std::string& bytes)
{
    bytes.clear();
    std::string name;
    if (!acceptedName(fname, name) || !shellServices().files)
        return BoundedRead::NotOpened;
    FileManager& files = *shellServices().files;
    FileSlot* slot = files.OpenFile(std::string(withoutLeadingBackslash(name)).c_str(), FileManager::kModeReadBinary);
    if (!slot || !slot->IsOpen()) {
        if (slot)
            files.CloseFile(slot->GetId());
        return BoundedRead::NotOpened;
    }
    // A negative size counts as too large. It is tested first because as an unsigned number it
    // would be meaningless.
    bool tooLarge = slot->GetSize() < 0 || uint64_t(slot->GetSize()) > limit;
    char chunk[4096];
    while (!tooLarge) {
        const uint32_t got = slot->Read(chunk, sizeof chunk);
        if (got == 0)
            break;
        bytes.append(chunk, got);
        // Counted from what really arrived, since a file can hold more than its reported size. A
        // file of exactly limit bytes still passes.
        tooLarge = bytes.size() > limit;
    }
    files.CloseFile(slot->GetId());
    // Drops what was gathered before the limit was passed, so no caller can take a part for the
    // whole file.
    if (tooLarge)
        bytes.clear();
    return tooLarge ? BoundedRead::TooLarge : BoundedRead::Read;
}

// Collects and sorts every match at once, then gives the first. The second argument is ignored, so
// it filters nothing.
std::u16string file_find_first(const std::u16string& mask, double)
{
    // Cleared before the name is checked: after a refused mask, file_find_next gives "" and not
    // names left from the search before.
    g_search = FileSearch();
    std::string name;
    if (!acceptedName(mask, name))
        return std::u16string();
    const std::string path = Vudad::Platform::nativePath(name);
    const size_t cut = path.rfind('/');
    const std::string pattern = cut == std::string::npos ? path : path.substr(cut + 1);
    const std::string folder = cut == std::string::npos ? "." : Vudad::Platform::resolvePath(path.substr(0, cut + 1));
    // A folder that cannot be opened leaves the list empty, so the search answers "" as if nothing
    // matched.
    if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            // Points into the entry, which the next readdir may overwrite, so a match is copied
            // into the list at once. Folders match as files do, apart from "." and "..".
            const std::string_view found = entry->d_name;
            if (found != "." && found != ".." &&
                fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD | FNM_NOESCAPE) == 0)
                g_search.names.emplace_back(found);
        }
        closedir(dir);
    }
    // The folder's own order changes from run to run; runs of the game must repeat.
    std::sort(g_search.names.begin(), g_search.names.end());
    // The first name is taken like all later ones, which leaves the position on the second.
    return file_find_next();
}

std::u16string file_find_next()
{
    // The position stays put at the end, so further calls keep giving "" until a new search
    // starts.
    if (g_search.next >= g_search.names.size())
        return std::u16string();
    return widenLatin1(g_search.names[g_search.next++]);
}

} // namespace gml
