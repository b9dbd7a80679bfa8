#include "os/SharedMemory.h"

#include "os/win32/WideText.h"

#include <windows.h>

namespace os
{

std::unique_ptr<SharedMemory> SharedMemory::openOrCreate(const std::string& name, size_t size)
{
    if (name.empty() || size == 0 || static_cast<unsigned long long>(size) > 0xFFFFFFFFull)
        return nullptr;
    const std::wstring wideName = win32::toWide(name);

    std::unique_ptr<SharedMemory> memory(new SharedMemory());
    // The camera process may have made the block already; its layout is
    // then left as that process made it.
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, wideName.c_str());
    if (mapping == nullptr)
    {
        // A mapping of the paging file starts zero-filled. Two processes
        // starting at once both land here; the system gives the second the
        // first one's mapping and says so.
        mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     static_cast<DWORD>(size), wideName.c_str());
        if (mapping == nullptr)
            return nullptr;
        memory->created_ = GetLastError() != ERROR_ALREADY_EXISTS;
    }
    memory->handle_ = mapping;
    memory->name_ = name;

    // A view larger than the mapping fails here rather than faulting later.
    void* data = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (data == nullptr)
        return nullptr;
    memory->data_ = data;
    memory->size_ = size;
    return memory;
}

bool SharedMemory::remove(const std::string& name)
{
    if (name.empty())
        return false;
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, win32::toWide(name).c_str());
    if (mapping == nullptr)
        return true;
    CloseHandle(mapping);
    return false;
}

// A Windows mapping keeps the size it was made with and its name while any
// handle to it is open: it can be neither cut short nor replaced under us.
bool SharedMemory::coversMapping() const
{
    return data_ != nullptr;
}

bool SharedMemory::restoreSize()
{
    return data_ != nullptr;
}

bool SharedMemory::nameMovedOn() const
{
    return false;
}

SharedMemory::~SharedMemory()
{
    if (data_ != nullptr)
        UnmapViewOfFile(data_);
    if (handle_ != nullptr)
        CloseHandle(static_cast<HANDLE>(handle_));
}

} // namespace os
