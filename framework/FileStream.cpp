#include "framework/FileStream.h"

#include "os/Files.h"

#include <cstring>

namespace engine
{

FileStream* FileStream::create(const char* filePath, const char* mode)
{
    if (filePath == nullptr || mode == nullptr)
        return nullptr;
    FILE* file = os::openFile(filePath, mode);
    if (file == nullptr)
        return nullptr;
    // "r+"/"w+" style modes read and write; the letters decide, as callers
    // pass the C mode they opened with.
    bool plus = std::strchr(mode, '+') != nullptr;
    bool reads = std::strchr(mode, 'r') != nullptr || plus;
    bool writes = std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr || plus;
    FileStream* stream = new FileStream(file, reads, writes);
    if (!writes)
    {
        size_t length = stream->length();
        stream->readOnlyLength_ = static_cast<long int>(length);
    }
    return stream;
}

FileStream* FileStream::adoptForReading(FILE* file)
{
    if (file == nullptr)
        return nullptr;
    FileStream* stream = new FileStream(file, true, false);
    stream->readOnlyLength_ = static_cast<long int>(stream->length());
    return stream;
}

FileStream::FileStream(FILE* file, bool canRead, bool canWrite)
    : file_(file), canRead_(canRead), canWrite_(canWrite)
{
}

FileStream::~FileStream()
{
    close();
}

bool FileStream::canRead()
{
    return file_ != nullptr && canRead_;
}

bool FileStream::canWrite()
{
    return file_ != nullptr && canWrite_;
}

bool FileStream::canSeek()
{
    return file_ != nullptr;
}

void FileStream::close()
{
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
}

size_t FileStream::read(void* ptr, size_t size, size_t count)
{
    if (file_ == nullptr || ptr == nullptr)
        return 0;
    return std::fread(ptr, size, count, file_);
}

char* FileStream::readLine(char* str, int num)
{
    if (file_ == nullptr || str == nullptr || num <= 0)
        return nullptr;
    return std::fgets(str, num, file_);
}

size_t FileStream::write(const void* ptr, size_t size, size_t count)
{
    if (file_ == nullptr || ptr == nullptr)
        return 0;
    return std::fwrite(ptr, size, count, file_);
}

bool FileStream::eof()
{
    if (file_ == nullptr || std::feof(file_))
        return true;
    long int here = position();
    return here < 0 || static_cast<size_t>(here) >= length();
}

size_t FileStream::length()
{
    if (file_ == nullptr)
        return 0;
    if (readOnlyLength_ >= 0)
        return static_cast<size_t>(readOnlyLength_);
    long int here = std::ftell(file_);
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0)
        return 0;
    long int end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<size_t>(end);
}

long int FileStream::position()
{
    if (file_ == nullptr)
        return -1;
    return std::ftell(file_);
}

bool FileStream::seek(long int offset, int origin)
{
    if (file_ == nullptr)
        return false;
    return std::fseek(file_, offset, origin) == 0;
}

bool FileStream::rewind()
{
    if (file_ == nullptr)
        return false;
    std::rewind(file_);
    return true;
}

} // namespace engine
