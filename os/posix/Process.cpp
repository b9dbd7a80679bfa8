#include "os/Process.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace os
{

namespace
{
// Frees the spawn attributes on every way out of startDetachedProcess.
struct SpawnSetup
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool haveActions = false;
    bool haveAttributes = false;

    ~SpawnSetup()
    {
        if (haveActions)
            posix_spawn_file_actions_destroy(&actions);
        if (haveAttributes)
            posix_spawnattr_destroy(&attributes);
    }
};
} // namespace

bool startDetachedProcess(const std::vector<std::string>& arguments, const std::string& workingDirectory)
{
    if (arguments.empty() || arguments[0].empty())
        return false;

    SpawnSetup setup;
    if (posix_spawn_file_actions_init(&setup.actions) != 0)
        return false;
    setup.haveActions = true;
    if (posix_spawnattr_init(&setup.attributes) != 0)
        return false;
    setup.haveAttributes = true;

    // A session of its own: the program is not ours to stop, and it must not
    // die with our terminal.
    if (posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID) != 0)
        return false;
    if (posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0)
        return false;
    if (!workingDirectory.empty() &&
        posix_spawn_file_actions_addchdir_np(&setup.actions, workingDirectory.c_str()) != 0)
        return false;

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // glibc reports a failed exec (missing file, no permission, bad working
    // directory) as the return value, so a true result means it really runs.
    if (posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ) != 0)
        return false;

    // We never wait for the program, but someone must collect its exit or it
    // stays a zombie for as long as we run.
    std::thread([pid]() {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}

} // namespace os
