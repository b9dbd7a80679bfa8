#pragma once
// A Stream over a C file handle. Made only through create (usually by
// FileSystem::openStream); the stream owns its handle and closes it in close()
// or when deleted.

#include "framework/Stream.h"

#include <cstdio>

namespace engine
{

class FileStream : public Stream
{
public:
    // Opens filePath with the C open mode (e.g. "rb", "wb"); nullptr when the
    // file cannot be opened. No message is written.
    static FileStream* create(const char* filePath, const char* mode);

    // Takes over a handle already opened for reading (FileSystem::openStream
    // opens it through os::openRegularFile).
    static FileStream* adoptForReading(FILE* file);

    ~FileStream() override;

    bool canRead() override;
    bool canWrite() override;
    bool canSeek() override;
    void close() override;
    size_t read(void* ptr, size_t size, size_t count) override;
    char* readLine(char* str, int num) override;
    size_t write(const void* ptr, size_t size, size_t count) override;
    bool eof() override;
    size_t length() override;
    long int position() override;
    bool seek(long int offset, int origin) override;
    bool rewind() override;

private:
    FileStream(FILE* file, bool canRead, bool canWrite);

    FILE* file_ = nullptr;
    bool canRead_ = false;
    bool canWrite_ = false;
    // A stream we only read keeps its length: eof() is asked once per
    // character by the properties reader, and seeking to the end each time
    // would throw away the read buffer. -1 when not known.
    long int readOnlyLength_ = -1;
};

} // namespace engine
