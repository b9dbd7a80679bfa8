// test-deps: drawdrill_log
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "log/Log.h"
#include "tests/config/LogCapture.h"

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
} // namespace

TEST(Log, OneRunWithFailuresWritesTheWholePageAtRelease)
{
    LoggingScratchDirectory scratch;
    writeTextFile("Log.html", "left by an earlier run");

    logError("Unable to load action info %s", "Actions/Target.info");
    EXPECT_FALSE(std::filesystem::exists("Log.html")) << "the old page is deleted when the log is made";
    logError("Unable to create game play");
    EXPECT_FALSE(std::filesystem::exists("Log.html")) << "nothing is written before release";

    Log::release();
    EXPECT_FALSE(Log::exists());
    EXPECT_EQ(withoutTimes(readTextFile("Log.html")),
              std::string(header) + started +
                  entry("<FONT COLOR=#FF0000>Error: ", "Unable to load action info Actions/Target.info") +
                  entry("<FONT COLOR=#FF0000>Error: ", "Unable to create game play") + ended + footer);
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

TEST(Log, UnwritablePageIsDroppedQuietly)
{
    LoggingScratchDirectory scratch;
    std::filesystem::create_directory("Log.html");
    logError("cannot be kept");
    Log::release();
    EXPECT_FALSE(Log::exists()) << "the failed open reports nothing, so no new log appears";
    EXPECT_TRUE(std::filesystem::is_directory("Log.html"));
}

TEST(Log, ExitAfterAnEarlyFailureStillWritesThePage)
{
    LoggingScratchDirectory scratch;
    const std::string folder = scratch.path().string();
    EXPECT_EXIT(
        {
            std::filesystem::current_path(folder);
            logError("Unable to set working directory");
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(withoutTimes(readTextFile(scratch.path() / "Log.html")),
              std::string(header) + started +
                  entry("<FONT COLOR=#FF0000>Error: ", "Unable to set working directory") + ended + footer);
}

TEST(Log, ExitWithoutAFailureLeavesTheOldPage)
{
    LoggingScratchDirectory scratch;
    writeTextFile("Log.html", "earlier");
    const std::string folder = scratch.path().string();
    EXPECT_EXIT(
        {
            std::filesystem::current_path(folder);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readTextFile(scratch.path() / "Log.html"), "earlier");
}
