#pragma once
// A process of the test's own to kill at a chosen moment. The test starts
// its executable again with DRAWDRILL_TEST_CHILD naming a role; the file that
// defines the role runs it from a static initializer (before GoogleTest's
// main) in the folder DRAWDRILL_TEST_CHILD_DIR with the argument the test
// gave, and the process never gets to the tests. A role ends the process
// itself or runs until it is killed.
//
//     [[maybe_unused]] const bool child = testsupport::runIfChild("name", role);

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "os/Paths.h"
#include "os/Process.h"

namespace testsupport
{

// Runs role and ends the process when it was started as that child; false
// otherwise.
inline bool runIfChild(const char* name, void (*role)(const std::string& argument))
{
    const char* wanted = std::getenv("DRAWDRILL_TEST_CHILD");
    if (wanted == nullptr || std::strcmp(wanted, name) != 0)
        return false;
    if (const char* folder = std::getenv("DRAWDRILL_TEST_CHILD_DIR"))
        std::filesystem::current_path(folder);
    const char* argument = std::getenv("DRAWDRILL_TEST_CHILD_ARGUMENT");
    role(argument != nullptr ? argument : "");
    std::_Exit(0);
}

// This executable started again as the child of that name, working in
// folder. Deleting the result kills the child if it still runs.
inline std::unique_ptr<os::ChildProcess> startChild(const char* name, const std::filesystem::path& folder,
                                                    const std::string& argument = "")
{
    std::string self;
    if (!os::modulePath(self))
        return nullptr;
    return os::ChildProcess::start({self}, {{"DRAWDRILL_TEST_CHILD", name},
                                            {"DRAWDRILL_TEST_CHILD_DIR", folder.string()},
                                            {"DRAWDRILL_TEST_CHILD_ARGUMENT", argument}});
}

} // namespace testsupport
