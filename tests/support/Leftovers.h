#pragma once
// What a test makes that would outlive it (shared-memory blocks, scratch
// folders) carries the test process's id in its name:
// "drawdrill-<kind>-<pid>-<n>". A test that ends normally or fails removes
// its own in its tear-down; one that is killed (a CTest timeout) cannot, so
// every test sweeps at its start what processes of the same kinds left that
// no longer run. Blocks and folders of tests still running, and every other
// name, are left alone. On Windows named blocks vanish with their last
// handle, and the sweep only looks at the scratch folders.

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace testsupport
{

inline long ownProcessId()
{
#if defined(_WIN32)
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// "drawdrill-<kind>-<pid>-<n>", unique within the process.
inline std::string leftoverName(const std::string& kind)
{
    static std::atomic<int> counter{0};
    return "drawdrill-" + kind + "-" + std::to_string(ownProcessId()) + "-" + std::to_string(counter++);
}

inline bool processRuns(long pid)
{
#if defined(_WIN32)
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

// The process id in a name of one of the kinds, -1 when it is none of them.
// Only the form leftoverName makes counts (an id no system hands out is
// above 4194304; the rest a counter, or the random letters of a folder made
// by mkdtemp): names of the older form, two large random numbers, may belong
// to a test that still runs and are left alone.
inline long leftoverOwner(const std::string& name, const std::vector<std::string>& kinds)
{
    constexpr long maxProcessId = 4194304;
    for (const std::string& kind : kinds)
    {
        const std::string prefix = "drawdrill-" + kind + "-";
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::size_t at = prefix.size();
        long pid = 0;
        std::size_t digits = 0;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && digits < 8)
        {
            pid = pid * 10 + (name[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || pid <= 0 || pid > maxProcessId || at >= name.size() || name[at] != '-')
            continue;
        const std::string rest = name.substr(at + 1);
        const bool counter =
            !rest.empty() && rest.size() <= 6 && rest.find_first_not_of("0123456789") == std::string::npos;
        const bool folder = rest.size() == 6 && rest.find_first_not_of("0123456789") != std::string::npos;
        if (counter || folder)
            return pid;
    }
    return -1;
}

// Removes the blocks (/dev/shm) and scratch folders (the temporary folder)
// of the kinds whose process no longer runs. Returns how many went.
inline int sweepLeftovers(const std::vector<std::string>& kinds)
{
    namespace fs = std::filesystem;
    int removed = 0;
    std::vector<fs::path> places{fs::temp_directory_path()};
#if !defined(_WIN32)
    places.emplace_back("/dev/shm");
#endif
    for (const fs::path& place : places)
    {
        // The names are gathered first and removed after: removing entries
        // while a directory is being walked ends the walk early on some
        // systems (Wine's), and the rest would stay.
        std::vector<fs::path> dead;
        std::error_code error;
        for (fs::directory_iterator it(place, error), end; !error && it != end; it.increment(error))
        {
            const long owner = leftoverOwner(it->path().filename().string(), kinds);
            if (owner > 0 && owner != ownProcessId() && !processRuns(owner))
                dead.push_back(it->path());
        }
        for (const fs::path& path : dead)
        {
            std::error_code ignored;
            if (fs::remove_all(path, ignored) > 0)
                ++removed;
        }
    }
    return removed;
}

// The kinds the program's tests make.
inline const std::vector<std::string>& programTestKinds()
{
    static const std::vector<std::string> kinds{"e2e", "menumain", "program-test", "install"};
    return kinds;
}

} // namespace testsupport
