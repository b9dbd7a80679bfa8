#include "os/Libraries.h"

#include <windows.h>

#include <psapi.h>

#include <vector>

namespace os
{

void keepLoadedLibraries()
{
    // Every module loaded so far is pinned: no FreeLibrary unloads it
    // before the process ends.
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    HANDLE self = GetCurrentProcess();
    for (;;)
    {
        if (!K32EnumProcessModules(self, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                                   &needed))
            return;
        if (needed <= modules.size() * sizeof(HMODULE))
            break;
        modules.resize(needed / sizeof(HMODULE));
    }
    modules.resize(needed / sizeof(HMODULE));
    for (HMODULE module : modules)
    {
        HMODULE pinned = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(module), &pinned);
    }
}

} // namespace os
