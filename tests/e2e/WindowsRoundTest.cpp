// The Windows build played end to end under Wine: drawdrill.exe TestMode
// on its own X server and Wine prefix, camsim.exe writing shots into the
// named file mapping, the options saved with CR LF line ends, a round's
// hits and times read back from the event trace, and a clean exit. The
// Windows program folder comes from the test command's Windows build
// (DRAWDRILL_WINDOWS_PROGRAM_DIR); without one the test is skipped.

#include "tests/e2e/harness/E2EFixture.h"
#include "tests/e2e/harness/ResultsFile.h"
#include "tests/support/Environment.h"

#include <sys/mount.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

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
        ASSERT_TRUE(makeWinePrefix(installation->path("wine"), display)) << "Wine could not make its prefix";
        program = std::make_unique<Program>(*installation, display, "drawdrill-e2e-windows");
    }

    void TearDown() override
    {
        if (HasFailure() && program)
            ADD_FAILURE() << program->failureReport();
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

// The given column of every row of a results file, header left out; a
// line without CR LF fails the test.
std::vector<std::string> column(const std::string& text, size_t index)
{
    std::vector<std::string> values;
    size_t start = text.find("\r\n");
    if (start == std::string::npos)
        return values;
    start += 2;
    while (start < text.size())
    {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
        {
            ADD_FAILURE() << "a line cut short: " << text.substr(start);
            break;
        }
        std::vector<std::string> fields;
        std::stringstream line(text.substr(start, end - start) + ",");
        for (std::string field; std::getline(line, field, ',');)
            fields.push_back(field);
        if (fields.size() > index)
            values.push_back(fields[index]);
        start = end + 2;
    }
    return values;
}

class WindowsResultsTest : public WindowsRoundTest
{
protected:
    // Escape at the turn of the round begun by a click at `button`; the
    // index of the result screen's line.
    int roundFrom(const Rect& button)
    {
        const size_t before = program->trace().size();
        EXPECT_TRUE(program->clickCentre(button));
        const int shooting = program->waitForTrace("phase Shooting", 5000 + WineStepTimeoutMs, before);
        if (shooting < 0)
            return -1;
        EXPECT_TRUE(program->key("Escape"));
        return program->waitForTrace("results", WineStepTimeoutMs, static_cast<size_t>(shooting));
    }

    void leave()
    {
        const Layout results(installation->programDir(), "ResultsMenu.xml");
        const Layout title(installation->programDir(), "MainMenu.xml");
        const size_t before = program->trace().size();
        ASSERT_TRUE(program->clickCentre(results.control("Exit")));
        ASSERT_GE(program->waitForTrace("screen MainMenu", WineStepTimeoutMs, before), 0);
        ASSERT_TRUE(program->clickCentre(title.control("Back")));
        EXPECT_EQ(program->wait(WineStepTimeoutMs), 0) << "drawdrill.exe did not end with status 0";
    }
};

TEST_F(WindowsResultsTest, AResultsFileHeldWithReadOnlySharingKeepsTwoRoundsAndGetsEveryRowOnceLetGo)
{
    const std::string holder = std::string(DRAWDRILL_WINDOWS_PROGRAM_DIR) + "/../tests/results_holder.exe";
    if (!std::filesystem::exists(holder))
        GTEST_SKIP() << "no results_holder.exe in the Windows build";
    installation->writeOptions(1, false, 0.0f, -1.9f, 60.0f);
    ASSERT_TRUE(program->start({"TestMode"}));
    ASSERT_GE(program->waitForTrace("screen MainMenu", WineStartTimeoutMs), 0)
        << "the title screen never came";
    ASSERT_TRUE(program->findWindow(WineStepTimeoutMs));
    const Layout title(installation->programDir(), "MainMenu.xml");
    const Layout results(installation->programDir(), "ResultsMenu.xml");
    ASSERT_GE(roundFrom(title.control("Start")), 0);
    const std::string day = installation->programPath("Results/" + todaysResultsFile());
    ASSERT_TRUE(installation->exists(day)) << "the first round made no results file";

    // The spreadsheet opens the file and keeps it for two rounds.
    const std::string release = installation->path("release");
    int held = -1;
    std::string heldOutput;
    std::thread spreadsheet(
        [&]
        {
            held = runProgram({DRAWDRILL_WINE, holder, onDriveZ(day), onDriveZ(release)},
                              2 * WineStartTimeoutMs, &heldOutput);
        });
    for (int i = 0; i < 600 && !installation->exists(day + ".held"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool holding = installation->exists(day + ".held");
    EXPECT_TRUE(holding) << "the holder never held the file";
    int second = holding ? roundFrom(results.control("Restart")) : -1;
    EXPECT_GE(program->waitForTrace("rounds waiting 1", WineStepTimeoutMs, static_cast<size_t>(second)), 0);
    const int third = holding ? roundFrom(results.control("Restart")) : -1;
    EXPECT_GE(program->waitForTrace("rounds waiting 2", WineStepTimeoutMs, static_cast<size_t>(third)), 0);
    // The result screen says so, right of its title.
    const Image busy = program->stillScreenshot(WineStepTimeoutMs);
    if (std::getenv("DRAWDRILL_E2E_KEEP") != nullptr)
        busy.writePpm(installation->path("busy-wine.ppm"));
    const Rect line = results.control("ResultsBusy");
    EXPECT_GT(busy.countBright(program->toWindowX(line.x), program->toWindowY(line.y - 12.0f),
                               program->toWindowX(420.0f), program->toWindowY(24.0f), 160),
              150)
        << "no busy line on the result screen";
    EXPECT_NE(
        installation->read(installation->programPath("Results/pending.csv")).find(todaysResultsFile() + ","),
        std::string::npos)
        << "the waiting rows are not on the disk";
    installation->write(release, "");
    spreadsheet.join();
    EXPECT_EQ(held, 0) << heldOutput;

    // Let go: the next round's end writes all, in order.
    const int fourth = roundFrom(results.control("Restart"));
    ASSERT_GE(fourth, 0);
    ASSERT_NO_FATAL_FAILURE(leave());
    EXPECT_EQ(program->findTrace("rounds waiting", static_cast<size_t>(fourth)), -1)
        << "the busy line stayed after the file was let go";
    EXPECT_EQ(column(installation->read(day), 1), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_FALSE(installation->exists(installation->programPath("Results/pending.csv")));
    EXPECT_NE(installation->read(installation->programPath("Log.html")).find("another program may hold it"),
              std::string::npos);
}

TEST_F(WindowsResultsTest, AReadOnlyProgramFolderKeepsItsFilesInLocalAppData)
{
    installation->writeOptions(3, false, 0.0f, -1.9f, 60.0f);
    // A read-only bind mount: root's writes fail there too.
    const std::string folder = installation->programDir();
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no right to mount (run as root)";
    struct Unmount
    {
        std::string folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);

    ASSERT_TRUE(program->start({"TestMode"}));
    ASSERT_GE(program->waitForTrace("screen MainMenu", WineStartTimeoutMs), 0)
        << "the title screen never came";
    ASSERT_TRUE(program->findWindow(WineStepTimeoutMs));
    const Image title = program->stillScreenshot(WineStepTimeoutMs);
    ASSERT_FALSE(title.empty());
    if (std::getenv("DRAWDRILL_E2E_KEEP") != nullptr)
        title.writePpm(installation->path("title-wine.ppm"));
    Layout layout(installation->programDir(), "MainMenu.xml");
    float dx = 0.0f, dy = 0.0f;
    program->panelOffset("MainMenu", &dx, &dy);
    layout.moveBy(dx, dy);
    const Rect line = layout.control("DataFolder");
    EXPECT_GT(title.countBright(program->toWindowX(line.x - 300.0f), program->toWindowY(line.y - 12.0f),
                                program->toWindowX(600.0f), program->toWindowY(24.0f), 160),
              200)
        << "the title screen does not say where the files are";
    ASSERT_GE(roundFrom(layout.control("Start")), 0);
    ASSERT_NO_FATAL_FAILURE(leave());

    // The prefix's user folder: C:\users\<name>\AppData\Local\drawdrill.
    std::string data;
    std::error_code error;
    for (const auto& user :
         std::filesystem::directory_iterator(installation->path("wine/drive_c/users"), error))
        if (std::filesystem::exists(user.path() / "AppData/Local/drawdrill"))
            data = (user.path() / "AppData/Local/drawdrill").string();
    ASSERT_FALSE(data.empty()) << "no drawdrill folder in the prefix's local application data";
    const std::string options = installation->read(data + "/Options/Options.ini");
    EXPECT_NE(options.find("Shooters = 3\r\n"), std::string::npos) << options;
    EXPECT_EQ(column(installation->read(data + "/Results/" + todaysResultsFile()), 3),
              (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_NE(installation->read(data + "/Log.html").find("cannot be written; options, results and this log"),
              std::string::npos);
    EXPECT_FALSE(installation->exists(installation->programPath("Log.html")));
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
    // Through the program's one fatal path: said as a start that failed,
    // and kept in Log.html beside the program.
    EXPECT_NE(output.find("drawdrill cannot start: engine::initializeGL"), std::string::npos) << output;
    const std::string log = installation->read(installation->programPath("Log.html"));
    EXPECT_NE(log.find("drawdrill needs OpenGL 2.1 or later."), std::string::npos) << log;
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
    // With the camera process, its FFmpeg and OpenCV add about 5 MB.
    const bool camera = std::filesystem::exists(folder / "drawcam.exe");
    EXPECT_LE(std::filesystem::file_size(zip), camera ? 14000000u : 9000000u);
    if (camera)
    {
        const std::set<std::string> listed = zipEntries(zip.string());
        for (const char* expected :
             {"drawdrill/drawcam.exe", "drawdrill/licenses/ffmpeg/COPYING.LGPLv2.1",
              "drawdrill/licenses/ffmpeg/copyright", "drawdrill/licenses/opencv/LICENSE",
              "drawdrill/licenses/opencv/copyright"})
        {
            EXPECT_EQ(listed.count(expected), 1u) << expected;
        }
    }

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

// A range PC's failures, which a window program can show nowhere but in a
// message box (left out here) and Log.html: no sound device, and a picture
// the drill needs missing. Either ends drawdrill.exe with a non-zero status
// before any screen, and Log.html, written beside the program, says why.
struct WindowsFatalCase
{
    const char* name;
    const char* removed;      // below the program folder, or nullptr
    const char* soundDrivers; // ALSOFT_DRIVERS, or nullptr for the null output
    const char* logged;
};

class WindowsFatalTest : public WindowsRoundTest, public ::testing::WithParamInterface<WindowsFatalCase>
{
};

TEST_P(WindowsFatalTest, EndsWithANonZeroStatusAndLogHtmlSaysWhy)
{
    const WindowsFatalCase& c = GetParam();
    if (c.removed != nullptr)
    {
        ASSERT_TRUE(std::filesystem::remove(installation->programPath(c.removed)));
    }
    if (c.soundDrivers != nullptr)
        program->setEnvironment("ALSOFT_DRIVERS", c.soundDrivers);
    ASSERT_TRUE(program->start({"TestMode"}));
    const int status = program->wait(WineStartTimeoutMs);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1000) << "drawdrill.exe is still running";
    EXPECT_LT(program->findTrace("screen "), 0) << "a screen came up";
    EXPECT_GE(program->findTrace("fatal "), 0) << "the fatal path was not taken";
    const std::string log = installation->read(installation->programPath("Log.html"));
    EXPECT_NE(log.find(std::string("Error: ") + c.logged), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsFatalTest,
    ::testing::Values(WindowsFatalCase{"NoSoundDevice", nullptr, "nonexistent",
                                       "engine::AudioController::initialize -- Unable to open OpenAL device"},
                      WindowsFatalCase{"MissingBackground", "res/Textures/Background.png", nullptr,
                                       "engine::Image::create -- Failed to open image file "
                                       "'res/Textures/Background.png'."}),
    [](const ::testing::TestParamInfo<WindowsFatalCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
