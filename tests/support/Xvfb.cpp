#include "tests/support/Xvfb.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

extern char** environ;

namespace testsupport
{

namespace
{

std::vector<char*> argvPointers(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    for (const std::string& word : argv)
        pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Reads until the line feed that ends the display number, or until the
// server gives up; Xvfb needs well under a second on this machine.
std::string readDisplayNumber(int fd)
{
    std::string text;
    for (int waited = 0; waited < 20000;)
    {
        pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
        {
            waited += 100;
            continue;
        }
        char c = 0;
        ssize_t n = read(fd, &c, 1);
        if (n <= 0)
            break;
        if (c == '\n')
            return text;
        text += c;
    }
    return std::string();
}

} // namespace

Xvfb::Xvfb(const std::string& screen, const std::vector<std::string>& extraArguments, Lifetime lifetime,
           const std::string& logPath)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;

    // The server gets the pipe as descriptor 3 and nothing else of ours: a
    // descriptor it inherited (a death test's pipe) would be held open for
    // as long as the server lives.
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    if (lifetime == Lifetime::EndsWithTest)
        argv.push_back("-terminate");
    bool glxChosen = false;
    for (const std::string& argument : extraArguments)
        if (argument == "GLX")
            glxChosen = true;
    if (!glxChosen)
    {
        argv.push_back("+extension");
        argv.push_back("GLX");
    }
    argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    // Keep the server's chatter out of the test log, and the test's output
    // pipe out of the server, which could outlive a crashed test.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (logPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> pointers = argvPointers(argv);
    pid_t pid = -1;
    int status = posix_spawnp(&pid, "Xvfb", &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (status != 0)
    {
        close(pipeFds[0]);
        return;
    }
    _pid = pid;

    std::string number = readDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (number.empty())
        return;
    _display = ":" + number;

    // The server ends when its last client goes (-terminate); this idle
    // connection is that client, so a test that crashes takes its server
    // with it instead of leaving it running.
    if (lifetime == Lifetime::EndsWithTest)
        _keepAlive = XOpenDisplay(_display.c_str());

    const char* previous = std::getenv("DISPLAY");
    _hadDisplay = previous != nullptr;
    if (previous != nullptr)
        _previousDisplay = previous;
    setenv("DISPLAY", _display.c_str(), 1);
}

Xvfb::~Xvfb()
{
    if (_keepAlive != nullptr)
        XCloseDisplay(static_cast<Display*>(_keepAlive));
    if (_pid > 0)
    {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
    }
    if (!_display.empty())
    {
        if (_hadDisplay)
            setenv("DISPLAY", _previousDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
}

int Xvfb::run(const std::vector<std::string>& argv, std::string* output) const
{
    if (argv.empty() || _display.empty())
        return -1;

    int pipeFds[2] = {-1, -1};
    if (output != nullptr && pipe(pipeFds) != 0)
        return -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr)
    {
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    }

    // DISPLAY is already this server's in our environment; set it again in
    // the child's in case the test changed ours since.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            environment.push_back(*e);
    environment.push_back("DISPLAY=" + _display);

    std::vector<char*> pointers = argvPointers(argv);
    std::vector<char*> environmentPointers = argvPointers(environment);
    pid_t pid = -1;
    int status =
        posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr)
        close(pipeFds[1]);
    if (status != 0)
    {
        if (output != nullptr)
            close(pipeFds[0]);
        return -1;
    }

    if (output != nullptr)
    {
        output->clear();
        char buffer[512];
        for (;;)
        {
            ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            output->append(buffer, static_cast<size_t>(n));
        }
        close(pipeFds[0]);
    }

    int exitStatus = 0;
    while (waitpid(pid, &exitStatus, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(exitStatus) ? WEXITSTATUS(exitStatus) : -1;
}

} // namespace testsupport
