// A picture or sound missing from the installation, a folder where a shader
// should be, or a pipe where a picture should be (which once hung start-up
// in its open), is fatal inside the engine's loaders: their message on the
// standard error stream, naming the file, and exit status -1 (255), before
// any screen is shown.

#include "tests/e2e/harness/E2EFixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

namespace e2e
{
namespace
{

struct MissingResourceCase
{
    const char* name;
    const char* file; // below the program folder
    const char* message;
    enum
    {
        Nothing,
        Folder,
        Pipe
    } inPlace = Nothing; // what takes the file's place
};

class MissingResourceTest : public ProgramTest, public ::testing::WithParamInterface<MissingResourceCase>
{
};

TEST_P(MissingResourceTest, IsFatalWithTheLoadersMessage)
{
    const MissingResourceCase& c = GetParam();
    ASSERT_EQ(std::remove(installation.programPath(c.file).c_str()), 0);
    if (c.inPlace == MissingResourceCase::Folder)
    {
        ASSERT_TRUE(std::filesystem::create_directory(installation.programPath(c.file)));
    }
    else if (c.inPlace == MissingResourceCase::Pipe)
    {
        ASSERT_EQ(::mkfifo(installation.programPath(c.file).c_str(), 0600), 0);
    }
    ASSERT_TRUE(program->start());
    EXPECT_EQ(program->wait(StartTimeoutMs), 255) << "a missing file must end the program with status -1";
    const std::string output = program->standardError();
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_LT(program->findTrace("screen "), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingResourceTest,
    ::testing::Values(
        MissingResourceCase{"HitSound", "res/Sounds/Hit.wav",
                            "engine::AudioBuffer::create -- Failed to load audio file "
                            "res/Sounds/Hit.wav."},
        MissingResourceCase{"ShotPicture", "res/Textures/Shot.png",
                            "engine::Image::create -- Failed to open image file 'res/Textures/Shot.png'."},
        MissingResourceCase{"ShaderFolder", "res/shaders/sprite.frag",
                            "engine::FileSystem::readAll -- Failed to load file: "
                            "res/shaders/sprite.frag (it is a folder, not a file)\n",
                            MissingResourceCase::Folder},
        MissingResourceCase{
            "BackgroundPipe", "res/Textures/Background.png",
            "engine::Image::create -- Failed to open image file 'res/Textures/Background.png': it "
            "is a pipe, not a file.",
            MissingResourceCase::Pipe}),
    [](const ::testing::TestParamInfo<MissingResourceCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
