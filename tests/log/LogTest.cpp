#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <thread>

#include "log/Log.h"
#include "tests/config/LogCapture.h"
#include "tests/support/Environment.h"
#include "tests/support/TestChild.h"

namespace
{
const char* const header = "<HTML><HEAD><TITLE>Log Output</TITLE></HEAD><BODY BGCOLOR=#00001F>";
const char* const footer = "</BODY></HTML>\n";

std::string entry(const std::string& opening, const std::string& text)
{
    return "<FONT COLOR=#FFFFFF>[T]</FONT> " + opening + text + "</FONT><BR>";
}

const std::string started = entry("<FONT COLOR=#00FF00>", "Logging started");
const std::string ended = entry("<FONT COLOR=#00FF00>", "Logging ended");

// The page with every time stamp replaced by T, after checking that each has
// the "hh:mm:ss AM" picture.
std::string withoutTimes(const std::string& page)
{
    static const std::regex stamp("\\[((0[1-9]|1[0-2]):[0-5][0-9]:[0-6][0-9] [^\\]<]*)\\]");
    return std::regex_replace(page, stamp, "[T]");
}

// The reporting child: the given number of reports in a row, then a line to
// the test, then it waits to be killed.
void reportAndWait(const std::string& argument)
{
    const int reports = std::atoi(argument.c_str());
    for (int i = 1; i <= reports; ++i)
        logError("report %d of %d", i, reports);
    std::printf("reported\n");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The folder a death test's statement works in: the test's scratch folder.
// Where there is no fork (Windows) the statement runs in a new run of the
// whole test, which makes a scratch folder of its own; the first run names
// its folder in the environment, and the statement works there and removes
// the new run's folder.
class DeathTestFolder
{
public:
    explicit DeathTestFolder(const std::filesystem::path& own) : own_(own)
    {
        testsupport::setEnvironment(variable, own.string(), false);
        const char* first = std::getenv(variable);
        folder_ = first != nullptr ? std::filesystem::path(first) : own;
    }
    ~DeathTestFolder() { testsupport::unsetEnvironment(variable); }

    void enter() const
    {
        std::filesystem::current_path(folder_);
        std::error_code ignored;
        if (folder_ != own_ && !std::filesystem::equivalent(folder_, own_, ignored))
            std::filesystem::remove_all(own_, ignored);
    }

private:
    static constexpr const char* variable = "DRAWDRILL_LOG_TEST_FOLDER";
    std::filesystem::path own_;
    std::filesystem::path folder_;
};

[[maybe_unused]] const bool reportingChild = testsupport::runIfChild("report-and-wait", reportAndWait);
} // namespace

TEST(Log, EachReportWritesThePageAndReleaseEndsIt)
{
    LoggingScratchDirectory scratch;
    writeTextFile("Log.html", "left by an earlier run");
    const std::string first =
        entry("<FONT COLOR=#FF0000>Error: ", "Unable to load action info Actions/Target.info");
    const std::string second = entry("<FONT COLOR=#FF0000>Error: ", "Unable to create game play");

    logError("Unable to load action info %s", "Actions/Target.info");
    EXPECT_EQ(withoutTimes(readStoredText("Log.html")), std::string(header) + started + first + footer)
        << "the first report replaces the old page";
    logError("Unable to create game play");
    EXPECT_EQ(withoutTimes(readStoredText("Log.html")),
              std::string(header) + started + first + second + footer);

    Log::release();
    EXPECT_FALSE(Log::exists());
    EXPECT_EQ(withoutTimes(readStoredText("Log.html")),
              std::string(header) + started + first + second + ended + footer);
    EXPECT_FALSE(std::filesystem::exists("Log.html.tmp"));
}

TEST(Log, AHeldPageIsWrittenWhenTheHoldEnds)
{
    LoggingScratchDirectory scratch;
    writeTextFile("Log.html", "left by an earlier run");
    Log::holdPage(true);
    logError("before the folder is set");
    EXPECT_EQ(readTextFile("Log.html"), "left by an earlier run");
    Log::holdPage(false);
    EXPECT_EQ(withoutTimes(readStoredText("Log.html")),
              std::string(header) + started +
                  entry("<FONT COLOR=#FF0000>Error: ", "before the folder is set") + footer);
}

TEST(Log, LevelsOpenWithTheirColourAndPrefix)
{
    LoggingScratchDirectory scratch;
    std::shared_ptr<Log> log = Log::instance();
    struct Case
    {
        int level;
        const char* opening;
    };
    const Case cases[] = {{0, "<FONT COLOR=#00FF00>"},
                          {1, "<FONT COLOR=#FFFF00>Warning: "},
                          {2, "<FONT COLOR=#FF0000>Error: "},
                          {7, "<FONT COLOR=#00FF00>"},
                          {-1, "<FONT COLOR=#00FF00>"}};
    for (const Case& c : cases)
    {
        logMessage(log, c.level, "level %d", c.level);
        const std::vector<std::string>& pieces = log->pieces();
        ASSERT_GE(pieces.size(), 6u);
        EXPECT_EQ(pieces[pieces.size() - 6], "<FONT COLOR=#FFFFFF>[");
        EXPECT_EQ(pieces[pieces.size() - 4], "]</FONT> ");
        EXPECT_EQ(pieces[pieces.size() - 3], c.opening) << "level " << c.level;
        EXPECT_EQ(pieces[pieces.size() - 2], "level " + std::to_string(c.level));
        EXPECT_EQ(pieces.back(), "</FONT><BR>");
    }
}

TEST(Log, MessagesAreWrittenAsGivenAndCutAtTheBuffer)
{
    LoggingScratchDirectory scratch;
    logError("%s", "a <b> & c");
    std::string huge(20000, 'x');
    logError("%s", huge.c_str());
    logMessage(Log::instance(), 2, "%s%s", huge.c_str(), "tail");

    std::vector<std::string> errors = loggedErrors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "a <b> & c") << "no HTML escaping";
    EXPECT_EQ(errors[1], std::string(8191, 'x'));
    EXPECT_EQ(errors[2], std::string(8191, 'x'));
}

TEST(Log, NoLogPointerAndNoReportMeanNoLog)
{
    LoggingScratchDirectory scratch;
    writeTextFile("Log.html", "earlier");
    logError(std::shared_ptr<Log>(), "lost %d", 1);
    logMessage(std::shared_ptr<Log>(), 2, "lost");
    Log::release();
    EXPECT_FALSE(Log::exists());
    EXPECT_EQ(readTextFile("Log.html"), "earlier") << "a run without failures leaves the old page";
}

std::vector<std::string> mirrored;
void mirrorInto(const std::string& line)
{
    mirrored.push_back(line);
}

TEST(Log, AnUnwritablePageSaysSoOnceAndSendsItsReportsToTheErrorStreamAndTheMirror)
{
    for (const char* folderInTheWay : {"Log.html", "Log.html.tmp"})
    {
        LoggingScratchDirectory scratch;
        std::filesystem::create_directory(folderInTheWay);
        mirrored.clear();
        Log::setMirror(mirrorInto);
        ::testing::internal::CaptureStderr();
        logError("first report");
        logError("second report");
        Log::release();
        const std::string output = ::testing::internal::GetCapturedStderr();
        Log::setMirror(nullptr);

        EXPECT_EQ(output, "drawdrill: Log.html cannot be written; its reports follow here\n"
                          "Error: first report\nError: second report\n")
            << folderInTheWay;
        EXPECT_EQ(mirrored, (std::vector<std::string>{"log unwritable Log.html", "log first report",
                                                      "log second report"}))
            << folderInTheWay;
        EXPECT_FALSE(Log::exists());
        EXPECT_TRUE(std::filesystem::is_directory(folderInTheWay));
    }
}

TEST(Log, ThePageGoesToItsFolderWhateverTheWorkingDirectory)
{
    LoggingScratchDirectory scratch;
    std::filesystem::create_directory("program");
    std::filesystem::create_directory("elsewhere");
    Log::setFolder((scratch.path() / "program").string() + "/");
    std::filesystem::current_path("elsewhere");
    logError("before the move");
    std::filesystem::current_path(scratch.path() / "program");
    logError("after the move");
    Log::release();
    Log::setFolder("");
    std::filesystem::current_path(scratch.path());
    EXPECT_FALSE(std::filesystem::exists("elsewhere/Log.html"));
    EXPECT_EQ(withoutTimes(readStoredText("program/Log.html")),
              std::string(header) + started + entry("<FONT COLOR=#FF0000>Error: ", "before the move") +
                  entry("<FONT COLOR=#FF0000>Error: ", "after the move") + ended + footer);
}

TEST(Log, ExitAfterAnEarlyFailureStillWritesThePage)
{
    LoggingScratchDirectory scratch;
    const DeathTestFolder folder(scratch.path());
    EXPECT_EXIT(
        {
            folder.enter();
            logError("Unable to set working directory");
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(withoutTimes(readStoredText(scratch.path() / "Log.html")),
              std::string(header) + started +
                  entry("<FONT COLOR=#FF0000>Error: ", "Unable to set working directory") + ended + footer);
}

TEST(Log, ExitWithoutAFailureLeavesTheOldPage)
{
    LoggingScratchDirectory scratch;
    writeTextFile("Log.html", "earlier");
    const DeathTestFolder folder(scratch.path());
    EXPECT_EXIT(
        {
            folder.enter();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readTextFile(scratch.path() / "Log.html"), "earlier");
}

TEST(Log, AKillAfterAReportLeavesThePageWithIt)
{
    for (int reports : {1, 3})
    {
        LoggingScratchDirectory scratch;
        writeTextFile("Log.html", "left by an earlier run");
        std::unique_ptr<os::ChildProcess> child =
            testsupport::startChild("report-and-wait", scratch.path(), std::to_string(reports));
        ASSERT_TRUE(child);
        std::string line;
        ASSERT_TRUE(child->readLine(line, 30000));
        ASSERT_EQ(line, "reported");
        child.reset();

        std::string expected = std::string(header) + started;
        for (int i = 1; i <= reports; ++i)
            expected += entry("<FONT COLOR=#FF0000>Error: ",
                              "report " + std::to_string(i) + " of " + std::to_string(reports));
        EXPECT_EQ(withoutTimes(readStoredText("Log.html")), expected + footer) << reports << " reports";
    }
}

TEST(Log, AFloodOfReportsEndsWithEveryReportInAWholePage)
{
    LoggingScratchDirectory scratch;
    const int reports = 20000;
    for (int i = 0; i < reports; ++i)
        logError("flood %d", i);
    // While the page waits, the copy on the disk is an earlier whole page.
    const std::string during = readStoredText("Log.html");
    EXPECT_EQ(during.compare(0, std::strlen(header), header), 0);
    EXPECT_EQ(during.substr(during.size() - std::strlen(footer)), footer);
    EXPECT_NE(during.find(">Error: flood 0</FONT>"), std::string::npos);

    Log::release();
    const std::string page = readStoredText("Log.html");
    size_t entries = 0;
    for (size_t at = page.find(">Error: flood "); at != std::string::npos;
         at = page.find(">Error: flood ", at + 1))
        ++entries;
    EXPECT_EQ(entries, static_cast<size_t>(reports));
    EXPECT_NE(page.find(">Error: flood 19999</FONT>"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - std::strlen(footer)), footer);
}
