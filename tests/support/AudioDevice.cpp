#include "tests/support/AudioDevice.h"

#include "tests/support/AudioWave.h"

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
    setenv("ALSOFT_CONF", config.c_str(), 1);
    // The test runner's null driver would otherwise win over the file.
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return output;
}

void useNullOutputUnlessSet()
{
    setenv("ALSOFT_DRIVERS", "null", 0);
}

std::string testDirectory(const std::string& name)
{
    const std::string directory = std::string(DRAWDRILL_BINARY_DIR) + "/tests/audio-data/" + name;
    std::filesystem::create_directories(directory);
    return directory;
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
