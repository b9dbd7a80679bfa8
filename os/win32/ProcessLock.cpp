#include "os/ProcessLock.h"

#include "os/win32/WideText.h"

#include <windows.h>

#include <cstring>

namespace os
{

namespace
{

constexpr DWORD HOLDER_BYTES = sizeof(DWORD);

// The id in the holder's mapping; 0 when there is none yet or it cannot be read.
long readHolder(const std::wstring& holderName)
{
    for (int wait = 0; wait < 50; ++wait)
    {
        HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, holderName.c_str());
        if (mapping != nullptr)
        {
            long id = 0;
            if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, HOLDER_BYTES))
            {
                DWORD stored = 0;
                std::memcpy(&stored, view, sizeof stored);
                id = static_cast<long>(stored);
                UnmapViewOfFile(view);
            }
            CloseHandle(mapping);
            if (id > 0)
                return id;
        }
        // A holder that has just made the mutex writes its id a moment later.
        Sleep(1);
    }
    return 0;
}

} // namespace

std::unique_ptr<ProcessLock> ProcessLock::acquire(const std::string& name, long* holderId)
{
    *holderId = -1;
    if (name.empty())
        return nullptr;
    std::unique_ptr<ProcessLock> lock(new ProcessLock());
    lock->name_ = name;
    const std::wstring mutexName = win32::toWide(name + ".lock");
    const std::wstring holderName = win32::toWide(name + ".lock-holder");

    // Only the holder keeps a handle to the mutex, so the system removes it
    // with the holder, however that ends; finding it already there means it
    // is held. Mutexes are owned per thread and may be taken again by their
    // owner, which is why their existence, not their ownership, is the lock.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (mutex == nullptr)
        return nullptr;
    if (GetLastError() == ERROR_ALREADY_EXISTS)
    {
        CloseHandle(mutex);
        *holderId = readHolder(holderName);
        return nullptr;
    }
    lock->mutex_ = mutex;
    HANDLE holder = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, HOLDER_BYTES,
                                       holderName.c_str());
    if (holder == nullptr)
        return nullptr;
    lock->holder_ = holder;
    void* view = MapViewOfFile(holder, FILE_MAP_ALL_ACCESS, 0, 0, HOLDER_BYTES);
    if (view == nullptr)
        return nullptr;
    const DWORD id = GetCurrentProcessId();
    std::memcpy(view, &id, sizeof id);
    UnmapViewOfFile(view);
    *holderId = 0;
    return lock;
}

ProcessLock::~ProcessLock()
{
    if (holder_ != nullptr)
        CloseHandle(holder_);
    if (mutex_ != nullptr)
        CloseHandle(mutex_);
}

} // namespace os
