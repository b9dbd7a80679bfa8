#include "tests/support/AudioDevice.h"

#include "os/Random.h"
#include "tests/support/AudioWave.h"
#include "tests/support/Environment.h"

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

int threadCount()
{
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

} // namespace audiotest
