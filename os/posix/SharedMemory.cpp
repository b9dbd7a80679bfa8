#include "os/SharedMemory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os
{

std::unique_ptr<SharedMemory> SharedMemory::openOrCreate(const std::string& name, size_t size)
{
    if (name.empty() || size == 0)
        return nullptr;

    std::unique_ptr<SharedMemory> memory(new SharedMemory());
    // Owner only: the block carries shots that decide a shooter's time, and
    // the camera process runs under the same account as the program.
    const mode_t mode = S_IRUSR | S_IWUSR;
    for (int attempt = 0; attempt < 3 && memory->handle_ < 0; ++attempt)
    {
        memory->handle_ = shm_open(name.c_str(), O_RDWR, mode);
        if (memory->handle_ >= 0)
            break;
        if (errno != ENOENT)
            return nullptr;
        // O_EXCL tells creator from opener when both processes start at once;
        // the loser of that race opens the winner's block on the next pass.
        memory->handle_ = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
        if (memory->handle_ >= 0)
            memory->created_ = true;
        else if (errno != EEXIST)
            return nullptr;
    }
    if (memory->handle_ < 0)
        return nullptr;

    struct stat status;
    if (fstat(memory->handle_, &status) != 0)
        return nullptr;
    // A new block has length 0, and an opened one may not be sized yet; a
    // mapping past the end would fault on first touch. Growing fills zeros.
    if (static_cast<size_t>(status.st_size) < size &&
        ftruncate(memory->handle_, static_cast<off_t>(size)) != 0)
        return nullptr;

    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, memory->handle_, 0);
    if (data == MAP_FAILED)
        return nullptr;
    memory->data_ = data;
    memory->size_ = size;
    memory->name_ = name;
    memory->device_ = static_cast<unsigned long long>(status.st_dev);
    memory->inode_ = static_cast<unsigned long long>(status.st_ino);
    return memory;
}

bool SharedMemory::coversMapping() const
{
    struct stat status;
    return handle_ >= 0 && fstat(handle_, &status) == 0 && static_cast<size_t>(status.st_size) >= size_;
}

bool SharedMemory::restoreSize()
{
    if (coversMapping())
        return true;
    // The pages still mapped here take the regrown part's zeros; no new
    // mapping is needed.
    return handle_ >= 0 && ftruncate(handle_, static_cast<off_t>(size_)) == 0 && coversMapping();
}

bool SharedMemory::nameMovedOn() const
{
    if (name_.empty())
        return false;
    int named = shm_open(name_.c_str(), O_RDONLY, 0);
    if (named < 0)
        return false;
    struct stat status;
    bool moved = fstat(named, &status) == 0 && (static_cast<unsigned long long>(status.st_dev) != device_ ||
                                                static_cast<unsigned long long>(status.st_ino) != inode_);
    close(named);
    return moved;
}

bool SharedMemory::remove(const std::string& name)
{
    return !name.empty() && shm_unlink(name.c_str()) == 0;
}

SharedMemory::~SharedMemory()
{
    if (data_ != nullptr)
        munmap(data_, size_);
    if (handle_ >= 0)
        close(handle_);
}

} // namespace os
