// A stand-in for the range's other programs (launcher, menu, updater): the
// end-to-end tests install copies of it under their names and read what it
// was started with. It appends its working directory and every argument to
// "<its own path>.log", one per line, and ends at once.

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 2;
    const std::string logPath = std::string(self, static_cast<size_t>(length)) + ".log";

    char cwd[PATH_MAX] = {};
    if (getcwd(cwd, sizeof cwd) == nullptr)
        cwd[0] = '\0';

    std::FILE* log = std::fopen(logPath.c_str(), "a");
    if (log == nullptr)
        return 3;
    std::fprintf(log, "started\ncwd %s\n", cwd);
    for (int i = 1; i < argc; ++i)
        std::fprintf(log, "arg %s\n", argv[i]);
    std::fclose(log);
    return 0;
}
