#include "tests/support/AudioDevice.h"

#include "os/Random.h"
#include "tests/support/AudioWave.h"
#include "tests/support/Environment.h"

#ifdef _WIN32
#include <windows.h>

#include <tlhelp32.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace audiotest
{

std::string useWaveOutput(const std::string& directory)
{
    std::filesystem::create_directories(directory);
    const std::string output = directory + "/output.wav";
    const std::string config = directory + "/alsoft.conf";
    writeFile(config, "[general]\n"
                      "drivers=wave\n"
                      "frequency=48000\n"
                      "channels=stereo\n"
                      "sample-type=int16\n"
                      "hrtf=false\n"
                      "[wave]\n"
                      "file=" +
                          output + "\n");
    testsupport::setEnvironment("ALSOFT_CONF", config.c_str());
    // The test runner's null driver would otherwise win over the file.
    testsupport::setEnvironment("ALSOFT_DRIVERS", "wave");
    return output;
}

void useNullOutputUnlessSet()
{
    testsupport::setEnvironment("ALSOFT_DRIVERS", "null", false);
}

std::string testDirectory(const std::string& name)
{
    const std::string directory = std::string(DRAWDRILL_BINARY_DIR) + "/tests/audio-data/" + name;
    std::filesystem::create_directories(directory);
    return directory;
}

std::string uniqueTestDirectory(const std::string& prefix)
{
    const std::string parent = std::string(DRAWDRILL_BINARY_DIR) + "/tests/audio-data/";
    std::filesystem::create_directories(parent);
    for (;;)
    {
        uint32_t number = 0;
        if (!os::randomUInt32(number))
            std::abort();
        const std::string name = prefix + std::to_string(number);
        if (std::filesystem::create_directory(parent + name))
            return parent + name;
    }
}

#ifdef _WIN32
// The system's list of every thread, searched for this process's own.
int threadCount()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD self = GetCurrentProcessId();
    int count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    {
        if (entry.th32OwnerProcessID == self)
            ++count;
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    return count;
}
#else
int threadCount()
{
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}
#endif

} // namespace audiotest
