// The round record through the real program when it cannot be written where
// it belongs: a FIFO in place of the day's results file neither freezes the
// drill nor loses a round (the result screen says the rounds are kept, a
// SIGTERM still ends the program, the rows wait in Results/pending.csv and go
// in at the next run's end), a disk that fills up in the middle of a round's
// rows keeps the file whole and the round waiting until there is room, and
// a program folder the user cannot write
// (the program run as nobody) keeps options, results and the log in the
// user's data folder and says so on the title screen.

#include "tests/e2e/harness/E2EFixture.h"
#include "tests/e2e/harness/ResultsFile.h"
#include "tests/support/Environment.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e
{
namespace
{

namespace fs = std::filesystem;

// The round numbers (second column) of the rows of a results file or of
// pending.csv (whose first column names the file), header left out.
std::vector<std::string> roundColumn(const std::string& text, int column)
{
    std::vector<std::string> rounds;
    size_t start = 0;
    bool header = true;
    while (start < text.size())
    {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
        {
            ADD_FAILURE() << "a line cut short: " << text.substr(start);
            break;
        }
        const std::vector<std::string> fields = [&]
        {
            std::vector<std::string> out;
            std::stringstream line(text.substr(start, end - start) + ",");
            for (std::string field; std::getline(line, field, ',');)
                out.push_back(field);
            return out;
        }();
        start = end + 2;
        if (header)
        {
            header = false;
            continue;
        }
        if (static_cast<int>(fields.size()) > column)
            rounds.push_back(fields[static_cast<size_t>(column)]);
    }
    return rounds;
}

// Pixels of the rectangle whose red and green are both at least 160: the
// orange busy line and the yellow folder line on their dark grounds.
int countLit(const Image& image, const Rect& at, float width, int windowWidth, int windowHeight)
{
    const float sx = static_cast<float>(windowWidth) / 1280.0f;
    const float sy = static_cast<float>(windowHeight) / 720.0f;
    return image.countBright(static_cast<int>(at.x * sx), static_cast<int>((at.y - 12.0f) * sy),
                             static_cast<int>(width * sx), static_cast<int>(24.0f * sy), 160);
}

// Rounds begun and ended at once with Escape.
class RoundsTest : public ProgramTest
{
protected:
    int escapeToResults(int from)
    {
        EXPECT_TRUE(program->key("Escape"));
        return program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(from));
    }

    // "Start" from the title screen, then Escape at the turn.
    int playRound()
    {
        const size_t before = program->trace().size();
        EXPECT_TRUE(program->clickCentre(titleLayout().control("Start")));
        const int shooting = program->waitForTrace("phase Shooting", RoundStartTimeoutMs, before);
        return shooting < 0 ? -1 : escapeToResults(shooting);
    }

    // The result screen's button for the next round ("Restart", or "Reset"
    // on the practice screen).
    int restartRound(const char* layout = "ResultsMenu", const char* button = "Restart")
    {
        const size_t before = program->trace().size();
        EXPECT_TRUE(program->clickCentre(placedLayout(std::string(layout) + ".xml", layout).control(button)));
        const int shooting = program->waitForTrace("phase Shooting", RoundStartTimeoutMs, before);
        return shooting < 0 ? -1 : escapeToResults(shooting);
    }
};

// A language and the result screen it is seen on.
struct ScreenCase
{
    const char* language;
    bool practice;
    const char* layout; // the layout file's name without ".xml", also its layer's
    const char* next;   // its button for the next round
};

class ResultsKeptTest : public RoundsTest, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void useLanguage()
    {
        ASSERT_TRUE(installation.write(installation.path("Range/Settings/Settings.ini"),
                                       std::string("language = ") + GetParam().language +
                                           "\ndisableUpdates = true\n"));
    }

    Rect busyLine() { return placedLayout(layoutFile(), GetParam().layout).control("ResultsBusy"); }
    std::string layoutFile() const { return std::string(GetParam().layout) + ".xml"; }
    std::string shotName(const char* what) const
    {
        return std::string(what) + "-" + GetParam().language + (GetParam().practice ? "-practice" : "");
    }
};

TEST_P(ResultsKeptTest, AFifoAsTheDaysFileFreezesNothingAndItsRoundsGoInAtTheNextRunsFirstRound)
{
    const ScreenCase& screen = GetParam();
    ASSERT_NO_FATAL_FAILURE(useLanguage());
    // An end delay long enough that no practice round starts by itself.
    installation.writeOptions(1, screen.practice, 0.0f, QuickStartDelay, 60.0f);
    const std::string day = installation.programPath("Results/" + todaysResultsFile());
    fs::create_directories(installation.programPath("Results"));
    ASSERT_EQ(::mkfifo(day.c_str(), 0666), 0);

    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const int first = playRound();
    ASSERT_GE(first, 0) << "the drill froze at the first round's end";
    ASSERT_GE(program->waitForTrace("rounds waiting 1", StepTimeoutMs, static_cast<size_t>(first)), 0);
    const int second = restartRound(screen.layout, screen.next);
    ASSERT_GE(second, 0);
    ASSERT_GE(program->waitForTrace("rounds waiting 2", StepTimeoutMs, static_cast<size_t>(second)), 0);

    // The line stands on the panel, right of its buttons.
    const Image busy = program->stillScreenshot();
    ASSERT_FALSE(busy.empty());
    keep(busy, shotName("busy"));
    EXPECT_GT(countLit(busy, busyLine(), 320.0f, program->windowWidth(), program->windowHeight()), 150)
        << "no busy line on the result screen";

    // A SIGTERM ends the program as its quit button does; the rows wait on
    // the disk.
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(program->processId(), SIGTERM), 0);
    EXPECT_EQ(program->wait(StepTimeoutMs), 0) << "SIGTERM did not end the program";
    RecordProperty("msFromSigtermToExit",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - signalled)
                                        .count()));
    const std::string pending = installation.read(installation.programPath("Results/pending.csv"));
    EXPECT_EQ(roundColumn(pending, 2), (std::vector<std::string>{"1", "2"})) << pending;
    EXPECT_NE(installation.read(installation.programPath("Log.html")).find("wait in Results/pending.csv"),
              std::string::npos);

    // The next run finds a file again and writes the waiting rounds at its
    // first round's end, under one header, before that round's own.
    fs::remove(day);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_GE(playRound(), 0);
    const Image written = program->stillScreenshot();
    keep(written, shotName("written"));
    EXPECT_LT(countLit(written, busyLine(), 320.0f, program->windowWidth(), program->windowHeight()), 20)
        << "the busy line stayed after the rounds went in";
    const size_t before = program->trace().size();
    ASSERT_TRUE(program->clickCentre(placedLayout(layoutFile(), screen.layout).control("Exit")));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, before), 0);
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    EXPECT_EQ(roundColumn(installation.read(day), 1), (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_FALSE(installation.exists(installation.programPath("Results/pending.csv")));
}

INSTANTIATE_TEST_SUITE_P(Screens, ResultsKeptTest,
                         ::testing::Values(ScreenCase{"English", false, "ResultsMenu", "Restart"},
                                           ScreenCase{"German", true, "PracticeResultsMenu", "Reset"}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return std::string(info.param.language) +
                                    (info.param.practice ? "Practice" : "Drill");
                         });

// The results folder on a tmpfs of 16 KiB, the day's file already ending
// just short of a page: the first round's rows need a page the full disk
// cannot give, so part of them goes in before the write fails.
class ResultsDiskTest : public RoundsTest
{
protected:
    void TearDown() override
    {
        RoundsTest::TearDown();
        if (mounted)
            ::umount2(installation.programPath("Results").c_str(), MNT_DETACH);
    }

    bool mounted = false;
};

TEST_F(ResultsDiskTest, AFullDiskKeepsTheRoundWholeOutOfTheFileUntilThereIsRoom)
{
    installation.writeOptions(5, false, 0.0f, QuickStartDelay, 8.0f);
    const std::string folder = installation.programPath("Results");
    fs::create_directories(folder);
    mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0755") == 0;
    if (!mounted)
        GTEST_SKIP() << "no right to mount a tmpfs here (run as root)";
    // An earlier run's rows (round 0), up to 60 bytes short of the page.
    const std::string day = folder + "/" + todaysResultsFile();
    std::string earlier = "Date time,Round,Mode,Shooter,Time (s),Outcome,Shots,Random delay (s),Delay offset "
                          "(s),Camera stamp (ticks),Turn-on stamp (ticks)\r\n";
    const std::string row = "2027-01-03 09:00:00,0,drill,1,,no shot,0,3.000,0.000,,\r\n";
    while (earlier.size() + row.size() < 4096 - 60)
        earlier += row;
    ASSERT_TRUE(installation.write(day, earlier));
    const std::string filler = folder + "/filler";
    {
        std::ofstream fill(filler, std::ios::binary);
        const std::string block(1024, 'x');
        for (int i = 0; i < 64 && fill; ++i)
            fill.write(block.data(), static_cast<std::streamsize>(block.size()));
    }

    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const int first = playRound();
    ASSERT_GE(first, 0);
    ASSERT_GE(program->waitForTrace("rounds waiting 1", StepTimeoutMs, static_cast<size_t>(first)), 0);
    EXPECT_EQ(installation.read(day), earlier) << "part of the round stayed in the file";

    fs::remove(filler);
    const int second = restartRound();
    ASSERT_GE(second, 0);
    EXPECT_EQ(program->findTrace("rounds waiting", static_cast<size_t>(second)), -1);
    ASSERT_NO_FATAL_FAILURE(exitResultsAndQuit());

    const std::string text = installation.read(day);
    ASSERT_EQ(text.rfind(earlier, 0), 0u) << "the earlier rows were touched";
    // From the last earlier row on, which takes the header's place.
    const std::vector<std::string> rounds = roundColumn(text.substr(earlier.size() - row.size()), 1);
    EXPECT_EQ(rounds, (std::vector<std::string>{"1", "1", "1", "1", "1", "2", "2", "2", "2", "2"}));
    EXPECT_NE(installation.read(installation.programPath("Log.html")).find("disk may be full"),
              std::string::npos);
}

// The program run as the user nobody from a folder that belongs to root: it
// cannot write there, so it keeps its files in nobody's data folder.
class ReadOnlyFolderTest : public ::testing::TestWithParam<const char*>
{
protected:
    static ProgramBuild asNobody()
    {
        ProgramBuild build;
        build.launcher = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        return build;
    }

    void SetUp() override
    {
        if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "needs root and setpriv to run the program as another user";
        // The camera simulator and the sanitizer's suppressions are used
        // from the build tree, which nobody cannot reach in every checkout.
        std::vector<std::string> probe = asNobody().launcher;
        probe.insert(probe.end(), {"/bin/sh", "-c", "test -x \"$0\" && test -r \"$1\"", asNobody().camsim,
                                   std::string(DRAWDRILL_SOURCE_DIR) + "/tests/support/sanitizer/lsan.supp"});
        if (runProgram(probe, StepTimeoutMs) != 0)
            GTEST_SKIP() << "the user nobody cannot reach the build tree";
        installation = std::make_unique<Installation>(asNobody());
        ASSERT_TRUE(installation->ready());
        ASSERT_TRUE(display.running());
        // The tree can be read by everyone, written by root only; the trace
        // and the home folder are nobody's.
        fs::permissions(installation->root(), fs::perms::owner_all | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
        home = installation->path("home");
        fs::create_directories(home);
        ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
        program = std::make_unique<Program>(*installation, display, uniqueShmName());
        ASSERT_TRUE(installation->write(program->tracePath(), ""));
        ::chmod(program->tracePath().c_str(), 0666);
        savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        testsupport::setEnvironment("HOME", home);
        testsupport::unsetEnvironment("XDG_DATA_HOME");
    }

    void TearDown() override
    {
        if (HasFailure() && program)
            ADD_FAILURE() << program->failureReport();
        program.reset();
        if (!savedHome.empty())
            testsupport::setEnvironment("HOME", savedHome);
    }

    std::unique_ptr<Installation> installation;
    testsupport::Xvfb display;
    std::unique_ptr<Program> program;
    std::string home;
    std::string savedHome;
};

TEST_P(ReadOnlyFolderTest, OptionsResultsAndTheLogGoToTheUsersDataFolderAndTheTitleSaysWhere)
{
    ASSERT_TRUE(installation->write(installation->path("Range/Settings/Settings.ini"),
                                    std::string("language = ") + GetParam() + "\ndisableUpdates = true\n"));
    // Options saved before the folder became read-only: three shooters.
    installation->writeOptions(3, false, 0.0f, QuickStartDelay, 8.0f);
    const std::string data = home + "/.local/share/drawdrill";

    ASSERT_TRUE(program->start({"TestMode"}));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StartTimeoutMs), 0) << "the title screen never came";
    ASSERT_TRUE(program->findWindow());
    ASSERT_TRUE(program->settleFrames());
    const Image title = program->stillScreenshot();
    ASSERT_FALSE(title.empty());
    if (std::getenv("DRAWDRILL_E2E_KEEP") != nullptr)
        title.writePpm(installation->path(std::string("title-") + GetParam() + ".ppm"));
    Layout layout(installation->programDir(), "MainMenu.xml");
    float dx = 0.0f, dy = 0.0f;
    program->panelOffset("MainMenu", &dx, &dy);
    layout.moveBy(dx, dy);
    Rect line = layout.control("DataFolder");
    line.x -= 300.0f;
    EXPECT_GT(countLit(title, line, 600.0f, program->windowWidth(), program->windowHeight()), 200)
        << "the title screen does not say where the files are";

    // A round of the three shooters taken over from the program folder.
    size_t before = program->trace().size();
    ASSERT_TRUE(program->clickCentre(layout.control("Start")));
    const int shooting = program->waitForTrace("phase Shooting", RoundStartTimeoutMs, before);
    ASSERT_GE(shooting, 0);
    ASSERT_TRUE(program->key("Escape"));
    ASSERT_GE(program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(shooting)), 0);
    Layout results(installation->programDir(), "ResultsMenu.xml");
    program->panelOffset("ResultsMenu", &dx, &dy);
    results.moveBy(dx, dy);
    before = program->trace().size();
    ASSERT_TRUE(program->clickCentre(results.control("Exit")));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, before), 0);
    ASSERT_TRUE(program->settleFrames());
    ASSERT_TRUE(program->clickCentre(layout.control("Back")));
    ASSERT_EQ(program->wait(StepTimeoutMs), 0);

    // Start saved the options: in the data folder, from the program
    // folder's values.
    EXPECT_EQ(optionValue(installation->read(data + "/Options/Options.ini"), "Shooters"), "3");
    const std::string rows = installation->read(data + "/Results/" + todaysResultsFile());
    EXPECT_EQ(roundColumn(rows, 3), (std::vector<std::string>{"1", "2", "3"})) << rows;
    const std::string log = installation->read(data + "/Log.html");
    EXPECT_NE(log.find("cannot be written; options, results and this log are kept in " + data),
              std::string::npos)
        << log;
    EXPECT_FALSE(installation->exists(installation->programPath("Results")));
    EXPECT_FALSE(installation->exists(installation->programPath("Log.html")));
}

INSTANTIATE_TEST_SUITE_P(Languages, ReadOnlyFolderTest, ::testing::Values("English", "German"));

} // namespace
} // namespace e2e
