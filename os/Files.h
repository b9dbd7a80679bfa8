#pragma once
// File-system services the configuration layer, the log and the translations
// need: attributes of a path, folder creation, file deletion, a folder
// listing with a wildcard pattern, and replacing a file's content whole. Paths are passed to the system as
// given (relative paths resolve against the working directory). Nothing here reports to a log; every
// operation answers with its result only.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace os
{

// What the system knows about one path; a path that cannot be examined
// counts as absent.
struct FileAttributes
{
    bool exists = false;
    bool directory = false;
};

FileAttributes fileAttributes(const std::string& path);

// True when the path names an existing directory.
bool isDirectory(const std::string& path);

// True when the path exists and is not a directory.
bool isFile(const std::string& path);

// True when the path (symbolic links followed) names a regular file, with
// its length in bytes. False for a folder, a device, a pipe or a socket,
// which a reader must not open: a pipe with no writer blocks the open, and a
// device such as /dev/zero never ends.
bool regularFileSize(const std::string& path, std::uint64_t& size);

// Why openRegularFile or readRegularFile gave no file, with a reason a log
// line can quote after the file's name ("is a pipe, not a file", "is
// larger than 1048576 bytes", the system's own text for other failures).
enum class ReadRefusal
{
    None,
    Missing,
    NotRegular, // a folder, a pipe, a device or a socket
    TooLarge,
    Unreadable, // permissions, a failed read, the file shrank under us
    Stopped     // a stop signal arrived during the read (os/Signals.h)
};

struct ReadCheck
{
    ReadRefusal refusal = ReadRefusal::None;
    std::uint64_t size = 0; // the opened file's length in bytes
    std::string reason;     // empty when refusal is None
};

// Opens path for reading, in fopen's mode ("rb" or "rt"), only when it is a
// regular file of at most limit bytes. It never blocks: the open does not
// wait for a pipe's writer, and the type and length are checked on the
// opened handle, so a file swapped for a pipe after a look at its name is
// refused all the same. nullptr with check.refusal and check.reason set when
// refused; check.size holds the length on success.
std::FILE* openRegularFile(const std::string& path, const char* mode, std::uint64_t limit, ReadCheck& check);

// Reads the whole of a regular file of at most limit bytes, through
// openRegularFile, in pieces of one megabyte; a stop signal between two
// pieces ends the read (ReadRefusal::Stopped), so no file keeps the program
// from ending. False, with bytes empty, when refused or not read whole.
bool readRegularFile(const std::string& path, std::uint64_t limit, std::string& bytes, ReadCheck& check);

// Creates one folder (not its parents). False when it could not be made,
// also when something of that name already exists.
bool createDirectory(const std::string& path);

// Deletes a file (never a folder). False when nothing was deleted, which
// includes an absent file.
bool deleteFile(const std::string& path);

// Opens a C library stream with fopen's mode text ("rb", "rt", "wt", "a").
// The path is UTF-8 on every system, so a folder named in any script opens;
// text mode stores line ends as the system's own (CR LF on Windows). nullptr
// when it cannot be opened.
std::FILE* openFile(const std::string& path, const char* mode);

// Hands what a stream opened for writing holds to the system and waits until
// the system has it on the disk, so a crash or a power cut afterwards cannot
// take it. False when either step fails or the stream is null.
bool flushFileToDisk(std::FILE* file);

struct DirectoryEntry
{
    std::string name;
    bool directory = false;
};

// Lists the entries of one folder whose names match the wildcard in the last
// component of the pattern ("Translations/*.ini"): '*' any run of characters,
// '?' one character, letters matched without regard to case, as the range's
// Windows installations expect. The folder part is taken literally; a pattern
// without one lists the working directory. "." and ".." are never returned.
// Entries come sorted by name (byte order) so a listing does not depend on the
// file system's internal order. False when the folder cannot be read or
// nothing matches; the list is then empty.
bool findFiles(const std::string& pattern, std::vector<DirectoryEntry>& entries);

// The wildcard rule of findFiles on one name, for callers and tests.
bool matchesWildcard(const std::string& pattern, const std::string& name);

// Makes size bytes the whole content of the file at path so that a kill or a
// power cut at any moment leaves path holding its old content or the new one,
// whole, never a mix or nothing. The bytes go to temporaryPathFor(path) in the
// same folder, are flushed to the disk, and that file then takes path's place
// in one step (here rename(), then the folder is flushed; on Windows
// FlushFileBuffers, then MoveFileExW with MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH). A file already at path passes its permission bits
// on. A temporary file left by a process that died while saving is simply
// replaced by the next save, so at most one can exist per path; one process at
// a time saves a given path. False when path was not replaced: it is a folder
// or a file this process may not write (a read-only file stays read-only), the
// folder takes no new file, or writing or flushing failed. The temporary file
// is then gone and path keeps its old content.
//
// StoredAs::Text stores text with '\n' line ends as a C library stream opened
// in text mode would: with the system's own line ends (CR LF on Windows; here
// the bytes stay as they are).
enum class StoredAs
{
    Bytes,
    Text
};
bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         StoredAs form = StoredAs::Bytes);

// The name replaceFileContents writes before the replace: path + ".tmp".
inline std::string temporaryPathFor(const std::string& path)
{
    return path + ".tmp";
}

// Moves the file at source to target in one step, replacing a file there
// (rename(); on Windows MoveFileExW with MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH). False when nothing was moved, also when either is a
// folder.
bool moveFileReplacing(const std::string& source, const std::string& target);

// Appending a record to a file that another program (a spreadsheet) may be
// holding, whole or not at all. The file and its folder are touched only
// when they are what they claim to be: the folder must be a directory and
// the file, when it is there, a regular file. The open never waits (a FIFO
// without a reader, a file locked by another program) and the type is
// checked again on the open handle, so nothing put in the file's place can
// stall the caller.
enum class AppendStatus
{
    Appended,   // every byte is on the disk
    Busy,       // the file or its folder could not be opened now (held by
                // another program, a missing or unwritable folder)
    NotRegular, // the path or its folder is a FIFO, a device, a folder, ...
    Failed,     // opened, but written short or not flushed; the file is
                // back at the length it had
};

struct AppendResult
{
    AppendStatus status = AppendStatus::Failed;
    // The file's last byte was not a line feed, so CR LF went in front of
    // the text (only meaningful when appended).
    bool lineEndAdded = false;
};

// Appends text to the file at path (made when absent) in one write, then
// flushes it to the disk. An empty file gets headerIfEmpty first; a file
// whose last byte is not a line feed gets CR LF first, so a line torn by an
// earlier writer cannot swallow the first new line. A short or failed write
// or flush cuts the file back to its length before the call.
AppendResult appendWhole(const std::string& path, const std::string& headerIfEmpty, const std::string& text);

// True when a new file can be made in folder now: a file of a name of its own
// is made and deleted again, so permissions, a read-only medium and the
// system's access lists all have their say.
bool folderIsWritable(const std::string& folder);

} // namespace os
