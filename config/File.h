#pragma once
// A thin owner of one C library file stream, used by the action files and
// the launcher return (the log and the drill options replace their files
// whole through os::replaceFileContents instead). Every read, write or size
// operation on a File without an open stream reports "FILE handle is
// invalid" to the log and fails instead of touching a null stream. A failed
// open is not reported here; the user checks handle() and says what failed
// in its own words. Also here: the folder listing and the folder part of a
// path.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class File
{
public:
    // A File with no open stream.
    static std::shared_ptr<File> create();

    ~File();

    // Closes any open stream, then opens path with the C library mode ("rb",
    // "rt" or "wt"). binary() is set for "rb" and cleared otherwise.
    // Afterwards handle() is null when the file could not be opened.
    void open(const std::string& path, const char* mode);

    // Closes any open stream, then opens path for reading in binary mode
    // only when it is a regular file of at most limit bytes (see
    // os::openRegularFile: never blocks on a pipe, judged on the handle).
    // False, with *reason saying why ("is a pipe, not a file", ...), when not.
    bool openForReading(const std::string& path, std::uint64_t limit, std::string* reason = nullptr);

    // Closes the stream if one is open.
    void close();

    // Four bytes as stored (little-endian on every machine this runs on).
    bool readUint32(std::uint32_t* value);

    // True when exactly length bytes were read.
    bool read(void* buffer, std::size_t length);

    // With *buffer null, first allocates length bytes with new[] (false when
    // that fails); then reads into it. The caller frees it with delete[].
    bool readAllocated(std::uint8_t** buffer, std::size_t length);

    // True when exactly length bytes were written.
    bool write(const void* data, std::size_t length);

    // Moves to a byte offset from the start of the file.
    bool seek(std::int64_t offset);

    // The file's length in bytes; -1 when the position cannot be taken, the
    // seek fails or the length does not fit in 32 bits; 0 (after the log
    // line) without an open stream.
    std::int32_t size();

    std::FILE* handle() const { return handle_; }
    bool isOpen() const { return handle_ != nullptr; }

    // Set when the file was opened "rb": a user writing a string then adds
    // its terminating zero to the bytes.
    bool binary() const { return binary_; }

    File(const File&) = delete;
    File& operator=(const File&) = delete;

private:
    File() = default;
    bool checkHandle() const;

    std::FILE* handle_ = nullptr;
    bool binary_ = false;
};

// The names of the files (not folders) that match a wildcard pattern such as
// "Translations/*.ini" ('*' and '?' in the last component; letters match
// without regard to case), sorted by name. False when the folder cannot be
// read or nothing matches; a pattern that matches only folders gives true and
// an empty list.
bool listFiles(const std::string& pattern, std::vector<std::string>& names);

// The drive ("C:") and folder part of a path with its trailing separator
// ('/' or '\\', as written); empty for a bare file name.
std::string directoryOf(const std::string& path);
