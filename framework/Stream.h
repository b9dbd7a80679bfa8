#pragma once
// The engine's abstract byte stream. Loaders (textures, sounds, shaders,
// properties) read through it so they never care where the bytes live. A
// stream is owned by whoever opened it and closes itself when deleted; it does
// not buffer beyond what its backing store does.

#include <cstddef>

namespace engine
{

class Stream
{
public:
    virtual ~Stream() = default;

    virtual bool canRead() = 0;
    virtual bool canWrite() = 0;
    virtual bool canSeek() = 0;
    virtual void close() = 0;

    // Reads up to count elements of size bytes each; returns the elements read.
    virtual size_t read(void* ptr, size_t size, size_t count) = 0;

    // Reads at most num - 1 characters up to and including a line break and
    // ends them with a zero byte (fgets rules). Returns str, or nullptr at the
    // end of the stream or on an error.
    virtual char* readLine(char* str, int num) = 0;

    // Writes count elements of size bytes each; returns the elements written.
    virtual size_t write(const void* ptr, size_t size, size_t count) = 0;

    // True when the stream is closed, past its end flag, or at or past its length.
    virtual bool eof() = 0;
    virtual size_t length() = 0;
    virtual long int position() = 0;

    // origin is SEEK_SET, SEEK_CUR or SEEK_END; true on success.
    virtual bool seek(long int offset, int origin) = 0;
    virtual bool rewind() = 0;

protected:
    Stream() = default;

private:
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

} // namespace engine
