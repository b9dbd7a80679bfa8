#pragma once
// Stand-ins for the range's other programs (launcher, menu, updater) that the
// start-up tests install where the code under test looks for them. Started,
// a stand-in writes "<its path>.ran": its working directory, then its
// arguments joined by blanks, each on a line, and, when given a file to
// watch, "present" or "absent" for that file at its start on a third line.
// A shell script on POSIX; on Windows a copy of the small program
// tests/app/standin builds beside the tests.

#include "os/Paths.h"
#include "tests/support/TextFiles.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace testsupport
{

inline std::filesystem::path standInRecord(const std::filesystem::path& program)
{
    return program.string() + ".ran";
}

// Installs the stand-in at path (its folders made as needed); false when it
// cannot be written.
inline bool writeStandIn(const std::filesystem::path& path,
                         const std::filesystem::path& watched = std::filesystem::path())
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
#ifdef _WIN32
    std::string self;
    if (!os::modulePath(self))
        return false;
    const fs::path program = fs::path(self).parent_path() / "app_standin.exe";
    // A copy already there stays: one that has just run may not have ended
    // yet, and Windows does not replace a running program's file.
    const bool installed =
        fs::exists(path, error) && fs::file_size(path, error) == fs::file_size(program, error);
    if (!installed && !fs::copy_file(program, path, fs::copy_options::overwrite_existing, error))
        return false;
    if (!watched.empty())
        writeFile(path.string() + ".watch", watched.string());
    else
        fs::remove(path.string() + ".watch", error);
#else
    std::string check;
    if (!watched.empty())
        check = " [ -e '" + watched.string() + "' ] && echo present || echo absent;";
    writeFile(path, "#!/bin/sh\n{ pwd; echo \"$@\";" + check +
                        " } > \"$0.ran.tmp\" && mv \"$0.ran.tmp\" \"$0.ran\"\n");
    fs::permissions(path, fs::perms::owner_all, error);
#endif
    return !error && fs::exists(path);
}

// The stand-in's record once it has run; empty when it did not run within
// the wait.
inline std::string waitForStandIn(const std::filesystem::path& program, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        if (std::filesystem::exists(standInRecord(program)))
            return readFile(standInRecord(program));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::string();
}

} // namespace testsupport
