// The Windows build played end to end under Wine: drawdrill.exe TestMode
// on its own X server and Wine prefix, camsim.exe writing shots into the
// named file mapping, the options saved with CR LF line ends, a round's
// hits and times read back from the event trace, and a clean exit. The
// Windows program folder comes from the test command's Windows build
// (DRAWDRILL_WINDOWS_PROGRAM_DIR); without one the test is skipped.

#include "tests/e2e/harness/E2EFixture.h"
#include "tests/support/Environment.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace e2e
{
namespace
{

ProgramBuild windowsBuild()
{
    ProgramBuild build;
    build.folder = DRAWDRILL_WINDOWS_PROGRAM_DIR;
    build.executable = "drawdrill.exe";
    build.camsim = std::string(DRAWDRILL_WINDOWS_PROGRAM_DIR) + "/camsim.exe";
    build.launcher = {DRAWDRILL_WINE};
    return build;
}

bool windowsBuildPresent()
{
    std::error_code error;
    return std::string(DRAWDRILL_WINDOWS_PROGRAM_DIR).size() > 0 && std::string(DRAWDRILL_WINE).size() > 0 &&
           std::filesystem::exists(std::string(DRAWDRILL_WINDOWS_PROGRAM_DIR) + "/drawdrill.exe", error);
}

// Wine startup and a software-rendered frame loop inside it are slower
// than the native program; these bound one step there.
constexpr int WineStartTimeoutMs = 60000;
constexpr int WineStepTimeoutMs = 30000;

class WindowsRoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!windowsBuildPresent())
            GTEST_SKIP() << "no Windows build given (DRAWDRILL_WINDOWS_PROGRAM_DIR)";
        installation = std::make_unique<Installation>(windowsBuild());
        ASSERT_TRUE(installation->ready()) << "the Windows program folder could not be copied";
        ASSERT_TRUE(display.running()) << "Xvfb did not start";
        // A prefix of this test's own, so nothing of another run (a mapping,
        // a registry key, a server) is seen.
        ASSERT_TRUE(testsupport::setEnvironment("WINEPREFIX", installation->path("wine")));
        testsupport::setEnvironment("WINEDEBUG", "-all");
        testsupport::setEnvironment("WINEDLLOVERRIDES", "mscoree,mshtml=");
        testsupport::setEnvironment("WINEARCH", "win64");
        // No message box may wait for a click that never comes.
        testsupport::setEnvironment("DRAWDRILL_NO_DIALOG", "1");
        ASSERT_EQ(display.run({"wineboot", "-i"}), 0) << "Wine could not make its prefix";
        program = std::make_unique<Program>(*installation, display, "drawdrill-e2e-windows");
    }

    void TearDown() override
    {
        if (HasFailure() && program)
        {
            std::string trace;
            for (const TraceLine& line : program->trace())
                trace += std::to_string(line.ms) + " " + line.event + "\n";
            ADD_FAILURE() << "installation " << installation->root() << "\ntrace:\n"
                          << trace << "program output:\n"
                          << program->standardError();
        }
        program.reset();
        if (installation)
            display.run({"wineserver", "-k"});
    }

    CamsimResult shoot(const std::vector<std::string>& arguments)
    {
        return program->camsim(arguments, WineStepTimeoutMs);
    }

    std::unique_ptr<Installation> installation;
    testsupport::Xvfb display;
    std::unique_ptr<Program> program;
};

std::string at(const Rect& rect)
{
    return std::to_string(static_cast<int>(rect.centreX())) + "," +
           std::to_string(static_cast<int>(rect.centreY()));
}

TEST_F(WindowsRoundTest, OptionsSavedWithCrLfThenARoundOfTwoHitsIsTimedAndTheProgramEndsWithZero)
{
    installation->writeOptions(1, false, 0.0f, 0.0f, 6.0f);
    ASSERT_TRUE(program->start({"TestMode"}));
    ASSERT_GE(program->waitForTrace("screen MainMenu", WineStartTimeoutMs), 0)
        << "the title screen never came";
    ASSERT_TRUE(program->findWindow(WineStepTimeoutMs)) << "no window titled Drawdrill";

    // A second start while this drill runs ends at once with status 0 and
    // leaves the ring to this one: the camera's shot below still reaches it.
    Program second(*installation, display, program->shmName());
    ASSERT_TRUE(second.start({"TestMode"}));
    EXPECT_EQ(second.wait(WineStartTimeoutMs), 0) << "the second start did not end with status 0";
    EXPECT_NE(second.standardError().find("drawdrill is already running"), std::string::npos)
        << second.standardError();

    // Two shooters set on the options screen, saved on leaving it. The
    // camera's shot (through the named mapping) opens it, as a click.
    const Layout title(installation->programDir(), "MainMenu.xml");
    const Layout options(installation->programDir(), "OptionsMenu.xml");
    ASSERT_EQ(shoot({at(title.control("Options"))}).status, 0);
    const int shown = program->waitForTrace("screen OptionsMenu", WineStepTimeoutMs);
    ASSERT_GE(shown, 0) << "the camera's shot on Options did not open the options screen";
    ASSERT_TRUE(program->clickCentre(options.control("IncreaseShooters")));
    ASSERT_TRUE(program->clickCentre(options.control("Back")));
    ASSERT_GE(program->waitForTrace("options saved", WineStepTimeoutMs, static_cast<size_t>(shown)), 0);
    ASSERT_GE(program->waitForTrace("screen MainMenu", WineStepTimeoutMs, static_cast<size_t>(shown)), 0);
    const std::string saved = installation->read(installation->programPath("Options/Options.ini"));
    EXPECT_NE(saved.find("[Options]\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Shooters = 2\r\n"), std::string::npos) << saved;
    size_t bareLineFeeds = 0;
    for (size_t i = 0; i < saved.size(); ++i)
        bareLineFeeds += saved[i] == '\n' && (i == 0 || saved[i - 1] != '\r') ? 1 : 0;
    EXPECT_EQ(bareLineFeeds, 0u) << "every line of the file ends in CR LF";

    // The round: the second target hit 700 ms after the first (a shot's
    // delay counts from the shot before it).
    const size_t before = program->trace().size();
    ASSERT_TRUE(program->clickCentre(title.control("Start")));
    const int shooting = program->waitForTrace("phase Shooting", 5000 + WineStepTimeoutMs, before);
    ASSERT_GE(shooting, 0) << "the targets never turned";
    // Scoring points: each target's centre column, a fifth of the way down
    // its picture (default placement, two slots of 640 pixels).
    const float height = 0.5633803f * 610.0f;
    const int y = static_cast<int>(700.0f - height + 0.2f * height);
    const CamsimResult shots =
        shoot({"320," + std::to_string(y) + ",400", "960," + std::to_string(y) + ",700"});
    ASSERT_EQ(shots.status, 0) << shots.output;
    ASSERT_EQ(shots.shots.size(), 2u) << shots.output;

    const int resultsAt = program->waitForTrace("results", WineStepTimeoutMs, static_cast<size_t>(shooting));
    ASSERT_GE(resultsAt, 0) << "no result screen after both targets were hit";
    const std::vector<TraceLine> trace = program->trace();
    ASSERT_GE(program->findTrace("shot camera 320 " + std::to_string(y) + " hit 1"), 0);
    ASSERT_GE(program->findTrace("shot camera 960 " + std::to_string(y) + " hit 2"), 0);
    const int time1 = program->findTrace("time 1 ", static_cast<size_t>(shooting));
    const int time2 = program->findTrace("time 2 ", static_cast<size_t>(shooting));
    ASSERT_GE(time1, 0);
    ASSERT_GE(time2, 0);
    const double t1 = parseSeconds(words(trace[time1].event).at(2)) / 1000.0;
    const double t2 = parseSeconds(words(trace[time2].event).at(2)) / 1000.0;
    // The times come from the camera's counter stamps divided by the
    // counter's own frequency (10 MHz under Wine): the shots were written
    // 700 ms apart, and a wrong divisor would scale that span a hundredfold.
    EXPECT_GT(t1, 0.0);
    EXPECT_LT(t1, 5.0);
    EXPECT_NEAR(t2 - t1, 0.7, 0.15) << "times " << t1 << " and " << t2;
    const std::vector<std::string> results = words(trace[resultsAt].event);
    ASSERT_EQ(results.size(), 6u) << trace[resultsAt].event;
    EXPECT_EQ(results[1], words(trace[time1].event).at(2));
    EXPECT_EQ(results[2], words(trace[time2].event).at(2));
    EXPECT_EQ(results[3], "-");

    // Leaving: "Exit" to the title screen, "Back" ends the program.
    const Layout resultsLayout(installation->programDir(), "ResultsMenu.xml");
    const size_t beforeExit = program->trace().size();
    ASSERT_TRUE(program->clickCentre(resultsLayout.control("Exit")));
    ASSERT_GE(program->waitForTrace("screen MainMenu", WineStepTimeoutMs, beforeExit), 0);
    ASSERT_TRUE(program->clickCentre(title.control("Back")));
    EXPECT_EQ(program->wait(WineStepTimeoutMs), 0) << "drawdrill.exe did not end with status 0";
    EXPECT_GE(program->findTrace("quit"), 0);
}

TEST_F(WindowsRoundTest, ADriverBelowOpenGL21IsNamedAndTheProgramEndsWithoutAWindow)
{
    // Wine draws through the host's Mesa, told here to offer OpenGL 1.4.
    ASSERT_TRUE(testsupport::setEnvironment("MESA_GL_VERSION_OVERRIDE", "1.4"));
    ASSERT_TRUE(program->start({"TestMode"}));
    const int status = program->wait(WineStartTimeoutMs);
    testsupport::unsetEnvironment("MESA_GL_VERSION_OVERRIDE");
    EXPECT_EQ(status, 255) << "the engine's error status";
    const std::string output = program->standardError();
    EXPECT_NE(output.find("offers OpenGL 1.4. drawdrill needs OpenGL 2.1 or later."), std::string::npos)
        << output;
    EXPECT_NE(output.find("message box not shown (DRAWDRILL_NO_DIALOG): drawdrill cannot start"),
              std::string::npos)
        << output;
    EXPECT_LT(program->findTrace("screen"), 0);
}

// The names of a zip archive's entries, from its central directory.
std::set<std::string> zipEntries(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string zip = whole.str();
    const auto u16 = [&](size_t at)
    { return static_cast<uint32_t>(uint8_t(zip[at]) | uint8_t(zip[at + 1]) << 8); };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::set<std::string> names;
    const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > zip.size())
        return names;
    size_t at = u32(end + 16);
    for (uint32_t i = 0, count = u16(end + 10); i < count && at + 46 <= zip.size(); ++i)
    {
        if (u32(at) != 0x02014b50)
            break;
        const size_t nameLength = u16(at + 28);
        names.insert(zip.substr(at + 46, nameLength));
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return names;
}

TEST(WindowsZip, IsLeanCarriesEveryLicenceAndReadmeAndKeepsTheDebugInformationApart)
{
    if (!windowsBuildPresent())
        GTEST_SKIP() << "no Windows build given (DRAWDRILL_WINDOWS_PROGRAM_DIR)";
    const std::filesystem::path folder = DRAWDRILL_WINDOWS_PROGRAM_DIR;
    const std::filesystem::path zip = folder.parent_path() / "drawdrill-win64.zip";
    const std::filesystem::path debugZip = folder.parent_path() / "drawdrill-win64-debug.zip";
    ASSERT_TRUE(std::filesystem::is_regular_file(zip));
    EXPECT_LE(std::filesystem::file_size(zip), 9000000u);

    const std::set<std::string> entries = zipEntries(zip.string());
    ASSERT_GT(entries.size(), 20u) << "the zip's directory did not read";
    for (const char* expected :
         {"drawdrill/drawdrill.exe", "drawdrill/camsim.exe", "drawdrill/README.txt",
          "drawdrill/licenses/zlib/LICENSE", "drawdrill/licenses/libpng/LICENSE",
          "drawdrill/licenses/libogg/COPYING", "drawdrill/licenses/libvorbis/COPYING",
          "drawdrill/licenses/tinyxml2/LICENSE.txt", "drawdrill/licenses/glew/LICENSE.txt",
          "drawdrill/licenses/sdl2/LICENSE.txt", "drawdrill/licenses/openal-soft/COPYING",
          "drawdrill/licenses/gcc-runtime/copyright", "drawdrill/licenses/gcc-runtime/GPL-3",
          "drawdrill/licenses/winpthreads/copyright"})
        EXPECT_EQ(entries.count(expected), 1u) << expected;
    for (const char* library :
         {"zlib", "libpng", "libogg", "libvorbis", "tinyxml2", "glew", "sdl2", "openal-soft"})
        EXPECT_EQ(entries.count(std::string("drawdrill/licenses/") + library + "/copyright"), 1u)
            << library << ": the Debian copyright file";
    for (const std::string& entry : entries)
    {
        EXPECT_EQ(entry.find(".debug"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("Log.html"), std::string::npos) << entry;
    }

    // The texts are the real ones, not empty files.
    const auto text = [&](const std::string& relative)
    {
        std::ifstream in(folder / relative, std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        return whole.str();
    };
    EXPECT_NE(text("licenses/openal-soft/COPYING").find("GNU LIBRARY GENERAL PUBLIC LICENSE"),
              std::string::npos);
    EXPECT_NE(text("licenses/gcc-runtime/copyright").find("GCC RUNTIME LIBRARY EXCEPTION"),
              std::string::npos);
    const std::string readme = text("README.txt");
    EXPECT_NE(readme.find("Installing\r\n"), std::string::npos) << "README.txt in CR LF";
    EXPECT_EQ(readme.find('@'), std::string::npos) << "README.txt names its version";

    // Every shipped binary is stripped and links to its debug file, which
    // is in the debug zip.
    const std::set<std::string> debugEntries = zipEntries(debugZip.string());
    for (const auto& file : std::filesystem::directory_iterator(folder))
    {
        const std::string name = file.path().filename().string();
        if (file.path().extension() != ".exe" && file.path().extension() != ".dll")
            continue;
        std::string sections;
        ASSERT_EQ(runProgram({DRAWDRILL_MINGW_OBJDUMP, "-h", file.path().string()}, 30000, &sections), 0)
            << name;
        EXPECT_EQ(sections.find(".debug_"), std::string::npos) << name << " still holds debug sections";
        EXPECT_NE(sections.find(".gnu_debuglink"), std::string::npos) << name;
        EXPECT_EQ(debugEntries.count("drawdrill-debug/" + name + ".debug"), 1u) << name;
    }
}

} // namespace
} // namespace e2e
