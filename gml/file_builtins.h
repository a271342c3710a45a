#pragma once

#include <string>
#include <string_view>

#include "engine/platform/file_limits.h"
#include "engine/platform/result.h"
#include "gml/value.h"

class FileManager;

// The GML built-ins on text files, files and folders, over the shell's file manager. Names are
// given to the file system as UTF-8 (fileNameBytes), checked and used as the same bytes; written
// text is narrowed to the low byte of each unit; text read is widened as Latin-1.
// Every name must stay inside the working directory (see acceptFileName); a refused name opens,
// finds, copies, makes and removes nothing.

namespace gml {

// The shell lends its file manager at start (ShellServices); without one every open fails.

// Whether the bytes of a game name may be used: they hold no 0, once its one leading "\" is
// dropped it is neither absolute nor has a ".." component, and its full path fits in 259 bytes
// (longer names are refused, never cut). A refused name is logged.
bool acceptFileName(std::string_view name);
// Why acceptFileName would refuse the name, or null when it would accept it; logs nothing.
const char* fileNameRefusal(std::string_view name);

// A file value whose record holds the slot, or -1 when the name was refused, no slot was free or
// the file could not be opened. Writing opens in binary, creating missing folders.
GMLVarHandle file_text_open_read(const std::u16string& fname);
GMLVarHandle file_text_open_write(const std::u16string& fname);
void file_text_close(const GMLVarHandle& file);
void file_text_write_string(const GMLVarHandle& file, const std::u16string& str);
void file_text_writeln(const GMLVarHandle& file);
// The rest of the line without its line end, which stays for file_text_readln; at most 1023
// bytes, carriage returns dropped.
std::u16string file_text_read_string(const GMLVarHandle& file);
void file_text_readln(const GMLVarHandle& file);
// Set once a read went past the last byte. True for a file whose open failed, so a read loop on
// it ends; false for a value that is not a file and for a closed slot.
bool file_text_eof(const GMLVarHandle& file);

// Whole files, for the game's own records. A name is taken as by the built-ins above.
// readWholeFile: the file's bytes; false (bytes left empty) for a refused name or a file that
// does not open.
bool readWholeFile(const std::u16string& fname, std::string& bytes);
// A record file (settings, progress, statistics log, a script, a level): its size is checked
// before any byte is read, so a file larger than mostBytes costs neither memory nor time, and no
// more than mostBytes + 1 bytes are ever read (a file that grows meanwhile is refused too).
// mostBytes stays below 4 GiB.
// Result::Ok (bytes hold the file), Result::OutOfRange (too large; bytes empty, nothing read),
// Result::FileNotFound (a refused name or a file that does not open; bytes empty).
Vudad::PResult readRecordFile(const std::u16string& fname, uint64_t mostBytes, std::string& bytes);
// For a file read a line at a time: false, with the line that refuses a file by its size, when the
// file at fname is larger than the largest of its kind. A name refused or a file that does not
// open passes: its open says why.
bool fileWithinLimit(const std::u16string& fname, Vudad::Platform::FileKind kind);
// A crash or a full disk while writing must not cost the old file: the bytes go whole to
// "<name>.tmp"; every write, the flush to disk and the close are checked, and only a complete
// temporary is renamed over the name (Vudad::Platform::replaceFile's rule). Result::Ok, or the
// code of the step that failed; the old file is then as it was and the temporary is gone. The second form takes a
// name already accepted and without its leading "\", and the file manager to write with.
Vudad::PResult replaceWholeFile(const std::u16string& fname, std::string_view bytes);
Vudad::PResult replaceWholeFile(FileManager& files, const std::string& name, std::string_view bytes);
// The same step for a text file opened for writing on "<name>.tmp": its bytes reach the disk, it
// is closed and renamed over the name. Always closes the file.
Vudad::PResult file_text_close_over(const GMLVarHandle& file, const std::u16string& fname);
// Why a write failed, by its code, as the line that says so puts it: "no permission to write
// there", "the disk is write-protected", "its folder cannot be made"; any other code (a write, a
// flush or a close that failed) "the disk may be full".
const char* writeFailureReason(Vudad::PResult result);
// The two halves of that step for a writer of text lines: the open on "<fname>.tmp", and the
// close over fname that logs a failure in one line "<writer>: <fname> cannot be written: <why>",
// with "; the old file is kept" when one is there. Result::Ok when the file was replaced, else the
// code that says why (Result::AccessDenied: no permission to write in its folder).
GMLVarHandle file_text_open_replacing(const std::u16string& fname);
Vudad::PResult file_text_close_replacing(const GMLVarHandle& file, const std::u16string& fname, const char* writer);
// Gives a file a new name, replacing a file of that name; Result::FileNotFound when either name
// is refused.
Vudad::PResult renameWholeFile(const std::u16string& from, const std::u16string& to);

bool file_exists(const std::u16string& fname);
// Why a file that stands at fname does not open for reading, in the system's words
// (Vudad::Platform::notReadableReason); empty for a refused name, for nothing at the name and for a
// file that opens. file_exists is false for such a file, which is there all the same.
std::string fileNotReadableReason(const std::u16string& fname);
void file_delete(const std::u16string& fname);
// Overwrites newname; its folder must exist.
void file_copy(const std::u16string& fname, const std::u16string& newname);
// One level; failures are ignored.
void directory_create(const std::u16string& dname);
bool directory_exists(const std::u16string& dname);

// A record file read whole only when it is no longer than its format's largest file: a file
// reported larger is not read at all, and at most limit + 1 bytes are ever read (a size the disk
// misreports changes nothing), so a huge file costs neither time nor memory.
enum class BoundedRead
{
    Read,      // bytes holds the whole file
    NotOpened, // a refused name or a file that does not open; bytes empty
    TooLarge   // longer than limit; bytes empty
};
BoundedRead readFileUpTo(const std::u16string& fname, size_t limit, std::string& bytes);

// One search for the whole program. The mask's folder part is found as files are; its last
// part is matched against each name ignoring case. Names only, in byte order; "" when there is
// none (left).
std::u16string file_find_first(const std::u16string& mask, double attr);
std::u16string file_find_next();

} // namespace gml
