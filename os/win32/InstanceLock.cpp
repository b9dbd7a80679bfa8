#include "os/InstanceLock.h"

#include "os/win32/WideText.h"

#include <windows.h>

namespace os
{

std::unique_ptr<InstanceLock> InstanceLock::claim(const std::string& ringName, const std::string&,
                                                  Outcome& outcome)
{
    outcome = Outcome::Unavailable;
    // A kernel object name may hold no backslash after its namespace.
    std::wstring name = L"Local\\drawdrill-" + win32::toWide(ringName);
    for (size_t i = 6; i < name.size(); ++i)
    {
        if (name[i] == L'\\')
            name[i] = L'_';
    }
    // Not inheritable, and the programs the drill starts inherit no handle.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr)
    {
        // A mutex made by another account (an elevated drill) cannot be
        // opened, but it is there all the same.
        outcome = GetLastError() == ERROR_ACCESS_DENIED ? Outcome::HeldElsewhere : Outcome::Unavailable;
        return nullptr;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS)
    {
        CloseHandle(mutex);
        outcome = Outcome::HeldElsewhere;
        return nullptr;
    }
    std::unique_ptr<InstanceLock> lock(new InstanceLock());
    lock->mutex_ = mutex;
    outcome = Outcome::Claimed;
    return lock;
}

InstanceLock::~InstanceLock()
{
    if (mutex_ != nullptr)
        CloseHandle(mutex_);
}

} // namespace os
