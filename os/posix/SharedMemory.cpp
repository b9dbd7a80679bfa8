#include "os/SharedMemory.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os
{

// [fault guard] --------------------------------------------------------------
// Another process may cut a block short between our size check and a read,
// and the read then raises SIGBUS. The handler below catches such a fault on
// any mapped block, puts zero pages in the block's place (so the access
// goes on and reads zero) and marks the block, which coversMapping then
// reports; restoreSize maps the real block again. A SIGBUS anywhere else is
// passed to the handler that was there before.

namespace
{

struct GuardedMapping
{
    std::atomic<char*> base{nullptr};
    std::atomic<size_t> size{0};
    std::atomic<int> faulted{0};
};

constexpr int GUARD_SLOTS = 8;
GuardedMapping guarded[GUARD_SLOTS];
std::mutex guardMutex; // registration only, never in the handler
bool handlerInstalled = false;
struct sigaction previousBusAction;

void onBusError(int signal, siginfo_t* info, void* context)
{
    char* address = static_cast<char*>(info->si_addr);
    for (GuardedMapping& slot : guarded)
    {
        char* base = slot.base.load();
        size_t size = slot.size.load();
        if (base != nullptr && address >= base && address < base + size)
        {
            // mmap is a plain system call on Linux, safe here in practice.
            mmap(base, size, PROT_READ | PROT_WRITE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            slot.faulted.store(1);
            return;
        }
    }
    // Not ours: hand it on as if we had never been here.
    if ((previousBusAction.sa_flags & SA_SIGINFO) != 0 && previousBusAction.sa_sigaction != nullptr)
    {
        previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    sigaction(SIGBUS, &previousBusAction, nullptr);
    if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN)
        previousBusAction.sa_handler(signal);
    // With the default action back in place, the faulting access runs again
    // and ends the process as it would have without us.
}

// The slot guarding base, or -1 when none was free.
int guardMapping(void* base, size_t size)
{
    std::lock_guard<std::mutex> lock(guardMutex);
    if (!handlerInstalled)
    {
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGBUS, &action, &previousBusAction) != 0)
            return -1;
        handlerInstalled = true;
    }
    for (int i = 0; i < GUARD_SLOTS; ++i)
    {
        if (guarded[i].base.load() == nullptr)
        {
            guarded[i].faulted.store(0);
            guarded[i].size.store(size);
            guarded[i].base.store(static_cast<char*>(base));
            return i;
        }
    }
    return -1;
}

void unguardMapping(int slot)
{
    if (slot < 0)
        return;
    std::lock_guard<std::mutex> lock(guardMutex);
    guarded[slot].base.store(nullptr);
    guarded[slot].size.store(0);
    guarded[slot].faulted.store(0);
}

bool mappingFaulted(int slot)
{
    return slot >= 0 && guarded[slot].faulted.load() != 0;
}

} // namespace

// [blocks] -------------------------------------------------------------------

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
    memory->guardSlot_ = guardMapping(data, size);
    memory->name_ = name;
    memory->device_ = static_cast<unsigned long long>(status.st_dev);
    memory->inode_ = static_cast<unsigned long long>(status.st_ino);
    return memory;
}

namespace
{
bool blockReaches(int handle, size_t size)
{
    struct stat status;
    return handle >= 0 && fstat(handle, &status) == 0 && static_cast<size_t>(status.st_size) >= size;
}
} // namespace

bool SharedMemory::coversMapping() const
{
    return !mappingFaulted(guardSlot_) && blockReaches(handle_, size_);
}

bool SharedMemory::restoreSize()
{
    if (coversMapping())
        return true;
    if (!blockReaches(handle_, size_) && ftruncate(handle_, static_cast<off_t>(size_)) != 0)
        return false;
    // After a caught fault zero pages stand in the block's place: map the
    // block there again. Otherwise the pages still mapped take the regrown
    // part's zeros, and no new mapping is needed.
    if (mappingFaulted(guardSlot_))
    {
        if (mmap(data_, size_, PROT_READ | PROT_WRITE, MAP_FIXED | MAP_SHARED, handle_, 0) == MAP_FAILED)
            return false;
        guarded[guardSlot_].faulted.store(0);
    }
    return coversMapping();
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
    unguardMapping(guardSlot_);
    if (data_ != nullptr)
        munmap(data_, size_);
    if (handle_ >= 0)
        close(handle_);
}

} // namespace os
