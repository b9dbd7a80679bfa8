#include "os/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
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
    // Nothing of ours is handed on: the standard streams go to the null
    // device and every other descriptor (the shot ring, the log, the window
    // system's socket) is closed in the child.
    if (posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
        posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0 ||
        posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) != 0 ||
        posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1) != 0)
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
    std::thread(
        [pid]()
        {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
    return true;
}

} // namespace os

// ---------------------------------------------------------------------------
// ChildProcess

namespace os
{

std::unique_ptr<ChildProcess>
ChildProcess::start(const std::vector<std::string>& arguments,
                    const std::vector<std::pair<std::string, std::string>>& environment)
{
    if (arguments.empty() || arguments[0].empty())
        return nullptr;

    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    if (pipe2(toChild, O_CLOEXEC) != 0)
        return nullptr;
    if (pipe2(fromChild, O_CLOEXEC) != 0)
    {
        close(toChild[0]);
        close(toChild[1]);
        return nullptr;
    }
    auto closeAll = [&]()
    {
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            if (fd >= 0)
                close(fd);
    };

    SpawnSetup setup;
    bool ready = posix_spawn_file_actions_init(&setup.actions) == 0;
    setup.haveActions = ready;
    ready = ready && posix_spawn_file_actions_adddup2(&setup.actions, toChild[0], STDIN_FILENO) == 0;
    ready = ready && posix_spawn_file_actions_adddup2(&setup.actions, fromChild[1], STDOUT_FILENO) == 0;
    ready = ready && posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1) == 0;
    if (!ready)
    {
        closeAll();
        return nullptr;
    }

    std::vector<std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    {
        std::string variable(*entry);
        bool replaced = false;
        for (const auto& pair : environment)
            replaced = replaced || variable.compare(0, pair.first.size() + 1, pair.first + "=") == 0;
        if (!replaced)
            variables.push_back(variable);
    }
    for (const auto& pair : environment)
        variables.push_back(pair.first + "=" + pair.second);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(&variable[0]);
    envp.push_back(nullptr);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &setup.actions, nullptr, argv.data(), envp.data()) != 0)
    {
        closeAll();
        return nullptr;
    }
    close(toChild[0]);
    close(fromChild[1]);

    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->pid_ = pid;
    child->input_ = toChild[1];
    child->output_ = fromChild[0];
    return child;
}

ChildProcess::~ChildProcess()
{
    closeInput();
    if (output_ >= 0)
        close(output_);
    if (pid_ > 0 && status_ < 0)
    {
        if (wait(0) < 0)
        {
            kill(pid_, SIGKILL);
            wait(-1);
        }
    }
}

bool ChildProcess::write(const std::string& text)
{
    if (input_ < 0)
        return false;
    // A child that stopped reading must not end us with SIGPIPE.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    size_t done = 0;
    bool ok = true;
    while (done < text.size())
    {
        ssize_t written = ::write(input_, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            ok = false;
            break;
        }
        done += static_cast<size_t>(written);
    }
    sigaction(SIGPIPE, &previous, nullptr);
    return ok;
}

void ChildProcess::closeInput()
{
    if (input_ >= 0)
        close(input_);
    input_ = -1;
}

bool ChildProcess::readLine(std::string& line, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        size_t end = pending_.find('\n');
        if (end != std::string::npos)
        {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        if (outputEnded_ || output_ < 0)
        {
            if (pending_.empty())
                return false;
            line = pending_;
            pending_.clear();
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() < 0)
            return false;
        pollfd wanted = {output_, POLLIN, 0};
        int ready = poll(&wanted, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[4096];
        ssize_t got = read(output_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            outputEnded_ = true;
        else
            pending_.append(buffer, static_cast<size_t>(got));
    }
}

int ChildProcess::wait(int timeoutMs)
{
    if (status_ >= 0)
        return status_;
    if (pid_ <= 0)
        return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        int status = 0;
        pid_t done = waitpid(pid_, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return -1;
        if (done == pid_)
        {
            status_ =
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace os
