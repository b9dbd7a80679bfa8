#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <thread>

#include "config/Options.h"
#include "tests/config/LogCapture.h"
#include "tests/support/TestChild.h"

namespace
{
class OptionsTest : public ::testing::Test
{
protected:
    LoggingScratchDirectory scratch;

    std::shared_ptr<Options> loadText(const std::string& text)
    {
        std::filesystem::create_directories("Options");
        writeTextFile("Options/Options.ini", text);
        std::shared_ptr<Options> options = Options::create();
        EXPECT_TRUE(options);
        return options;
    }
};

const char* const defaultFile = "[Options]\n"
                                "Shooters = 1\n"
                                "PracticeMode = false\n"
                                "DelayOffset = 0.170000\n"
                                "TargetPosition = 700.000000\n"
                                "TargetScale = 0.563380\n"
                                "StartDelay = 3.000000\n"
                                "EndDelay = 8.000000\n";

// The saving child: two sets of values in turn, saved until it is killed.
// The second set makes a longer file, so a torn write cannot pass for a
// whole one.
void setValues(Options& options, bool second)
{
    options.Shooters = second ? 5 : 2;
    options.PracticeMode = second;
    options.TargetPosition = second ? 123456.5f : 7.0f;
}

void saveUntilKilled(const std::string&)
{
    std::shared_ptr<Options> options = Options::create();
    std::printf("saving\n");
    std::fflush(stdout);
    for (bool second = false;; second = !second)
    {
        setValues(*options, second);
        options->save();
    }
}

[[maybe_unused]] const bool savingChild = testsupport::runIfChild("save-options", saveUntilKilled);

std::set<std::string> folderListing(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}
} // namespace

TEST_F(OptionsTest, WithoutAFileTheDefaultsHoldAndTheFirstSaveMakesFolderAndFile)
{
    std::shared_ptr<Options> options = Options::create();
    ASSERT_TRUE(options);
    EXPECT_EQ(options->Shooters, 1);
    EXPECT_FALSE(options->PracticeMode);
    EXPECT_FLOAT_EQ(options->DelayOffset, 0.17f);
    EXPECT_FLOAT_EQ(options->TargetPosition, 700.0f);
    uint32_t scaleBits = 0;
    std::memcpy(&scaleBits, &options->TargetScale, sizeof(scaleBits));
    EXPECT_EQ(scaleBits, 0x3F1039B1u);
    EXPECT_FLOAT_EQ(options->StartDelay, 3.0f);
    EXPECT_FLOAT_EQ(options->EndDelay, 8.0f);
    EXPECT_FALSE(std::filesystem::exists("Options"));

    EXPECT_TRUE(options->save());
    EXPECT_TRUE(std::filesystem::is_directory("Options"));
    EXPECT_EQ(readStoredText("Options/Options.ini"), defaultFile);
    EXPECT_TRUE(loggedErrors().empty());
}

TEST_F(OptionsTest, SavedValuesReadBackToSixDecimals)
{
    std::shared_ptr<Options> options = Options::create();
    options->Shooters = 4;
    options->PracticeMode = true;
    options->DelayOffset = 0.2345678f;
    options->TargetPosition = 512.5f;
    options->TargetScale = 1.25f;
    ASSERT_TRUE(options->save());
    EXPECT_EQ(readStoredText("Options/Options.ini"), "[Options]\nShooters = 4\nPracticeMode = true\n"
                                                     "DelayOffset = 0.234568\nTargetPosition = 512.500000\n"
                                                     "TargetScale = 1.250000\nStartDelay = 3.000000\n"
                                                     "EndDelay = 8.000000\n");

    std::shared_ptr<Options> again = Options::create();
    EXPECT_EQ(again->Shooters, 4);
    EXPECT_TRUE(again->PracticeMode);
    EXPECT_FLOAT_EQ(again->DelayOffset, 0.234568f);
    EXPECT_FLOAT_EQ(again->TargetPosition, 512.5f);
    EXPECT_FLOAT_EQ(again->TargetScale, 1.25f);
}

TEST_F(OptionsTest, ValuesCountOnlyUnderTheOptionsHeader)
{
    EXPECT_FLOAT_EQ(loadText("[Options]\nDelayOffset = 0.25\n")->DelayOffset, 0.25f);
    EXPECT_FLOAT_EQ(loadText("DelayOffset = 0.25\n[Options]\n")->DelayOffset, 0.17f);
    EXPECT_FLOAT_EQ(loadText("[options]\ndelayoffset = 0.3\n")->DelayOffset, 0.3f);
}

TEST_F(OptionsTest, PracticeModeYesReadsTrueAndIsSavedAsTrue)
{
    std::shared_ptr<Options> options = loadText("[Options]\nPracticeMode = yes\n");
    EXPECT_TRUE(options->PracticeMode);
    ASSERT_TRUE(options->save());
    EXPECT_NE(readStoredText("Options/Options.ini").find("PracticeMode = true\n"), std::string::npos);
}

TEST_F(OptionsTest, APartialFileKeepsTheOtherDefaults)
{
    std::shared_ptr<Options> options = loadText("[Options]\nShooters = 3\n");
    EXPECT_EQ(options->Shooters, 3);
    EXPECT_FALSE(options->PracticeMode);
    EXPECT_FLOAT_EQ(options->DelayOffset, 0.17f);
    EXPECT_FLOAT_EQ(options->TargetPosition, 700.0f);
    EXPECT_FLOAT_EQ(options->TargetScale, 0.5633803f);
    EXPECT_FLOAT_EQ(options->StartDelay, 3.0f);
    EXPECT_FLOAT_EQ(options->EndDelay, 8.0f);
}

TEST_F(OptionsTest, ShootersOutsideOneToFiveAreClampedWhenLoaded)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    const Case cases[] = {{"0", 1}, {"-4", 1}, {"1", 1}, {"5", 5}, {"6", 5}, {"2147483647", 5}};
    for (const Case& c : cases)
        EXPECT_EQ(loadText(std::string("[Options]\nShooters = ") + c.text + "\n")->Shooters, c.expected)
            << c.text;
}

TEST_F(OptionsTest, BadValuesAreLoggedAndKeepTheirDefault)
{
    std::shared_ptr<Options> options =
        loadText("[Options]\nShooters = many\nDelayOffset = soon\nTargetScale = 1e300\nStartDelay = 2\n");
    EXPECT_EQ(options->Shooters, 1);
    EXPECT_FLOAT_EQ(options->DelayOffset, 0.17f);
    EXPECT_FLOAT_EQ(options->TargetScale, 0.5633803f) << "beyond the float range";
    EXPECT_FLOAT_EQ(options->StartDelay, 2.0f);
    EXPECT_EQ(loggedErrors(), (std::vector<std::string>{"GetInteger: Error invalid stol argument",
                                                        "GetReal: Error invalid stod argument"}));
}

TEST_F(OptionsTest, AMalformedFileGivesEveryDefault)
{
    std::shared_ptr<Options> options = loadText("[Options]\nShooters = 3\nPracticeMode\n");
    EXPECT_EQ(options->Shooters, 1);
    EXPECT_FALSE(options->PracticeMode);
}

TEST_F(OptionsTest, LoadResetsFieldsChangedInMemory)
{
    std::shared_ptr<Options> options = loadText("garbage line\n");
    options->Shooters = 4;
    options->EndDelay = 1.0f;
    EXPECT_TRUE(options->load());
    EXPECT_EQ(options->Shooters, 1);
    EXPECT_FLOAT_EQ(options->EndDelay, 8.0f);
}

TEST_F(OptionsTest, AFileThatCannotBeWrittenIsReportedAndKeepsItsContent)
{
    writeTextFile("Options", "a file where the folder should be");
    std::shared_ptr<Options> options = Options::create();
    options->Shooters = 2;
    EXPECT_FALSE(options->save());
    EXPECT_EQ(options->Shooters, 2);
    EXPECT_EQ(loggedErrors(), std::vector<std::string>{"Unable to write camera settings file."});
    EXPECT_EQ(readTextFile("Options"), "a file where the folder should be");
}

TEST_F(OptionsTest, AKillDuringSavesLeavesTheOldFileOrTheNewOneWhole)
{
    std::shared_ptr<Options> options = Options::create();
    ASSERT_TRUE(options->save());
    std::set<std::string> whole = {defaultFile};
    for (bool second : {false, true})
    {
        setValues(*options, second);
        ASSERT_TRUE(options->save());
        whole.insert(readStoredText(Options::path));
    }
    ASSERT_TRUE(Options::create()->load());
    ASSERT_TRUE(std::filesystem::copy_file(Options::path, "first.ini"));

    // Kills at random moments of the save loop: while the temporary file is
    // written, flushed, renamed, or between saves.
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    const std::set<std::string> allowed = {"Options.ini", "Options.ini.tmp"};
    for (int kill = 0; kill < 300; ++kill)
    {
        // Under Wine a start now and then fails while the child killed just
        // before is still being torn down; what is tested here is where the
        // kills land, so a failed start is made again.
        std::unique_ptr<os::ChildProcess> child;
        for (int start = 0; start < 3 && !child; ++start)
        {
            if (start > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            child = testsupport::startChild("save-options", scratch.path());
        }
        ASSERT_TRUE(child) << "kill " << kill << ": the child did not start in three starts";
        std::string line;
        ASSERT_TRUE(child->readLine(line, 30000));
        ASSERT_EQ(line, "saving");
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        child.reset();

        const std::string text = readStoredText(Options::path);
        ASSERT_EQ(whole.count(text), 1u) << "kill " << kill << " left " << text.size() << " bytes:\n" << text;
        std::set<std::string> names = folderListing("Options");
        for (const std::string& name : names)
            ASSERT_EQ(allowed.count(name), 1u) << "kill " << kill << " left " << name;
    }

    // A temporary file left by the last kill goes with the next save.
    ASSERT_TRUE(Options::create()->save());
    EXPECT_EQ(folderListing("Options"), std::set<std::string>{"Options.ini"});
    EXPECT_TRUE(loggedErrors().empty());
}

TEST_F(OptionsTest, AFileThatFailedToLoadIsKeptAsBadBeforeTheFirstSave)
{
    std::shared_ptr<Options> good = Options::create();
    good->DelayOffset = 0.33f;
    ASSERT_TRUE(good->save());
    const std::string saved = readStoredText(Options::path);
    // Cut in the middle of a line, as a crash during an in-place write
    // leaves it: that line has no '=' left, so the whole file is rejected.
    const std::string truncated = saved.substr(0, saved.size() / 2);
    ASSERT_EQ(truncated.find('=', truncated.rfind('\n')), std::string::npos);
    ASSERT_NE(truncated.find("DelayOffset = 0.330000\n"), std::string::npos);
    writeTextFile("Options/Options.ini.bad", "an older damaged file");
    clearLoggedErrors();

    std::shared_ptr<Options> options = loadText(truncated);
    EXPECT_FLOAT_EQ(options->DelayOffset, 0.17f) << "a file that fails to load still means defaults";
    EXPECT_EQ(readTextFile(Options::path), truncated) << "loading alone changes nothing";
    EXPECT_FALSE(Log::exists());

    options->Shooters = 4;
    ASSERT_TRUE(options->save());
    EXPECT_EQ(readTextFile("Options/Options.ini.bad"), truncated);
    EXPECT_EQ(Options::create()->Shooters, 4);
    ASSERT_TRUE(Log::exists());
    std::string log;
    for (const std::string& piece : Log::instance()->pieces())
        log += piece;
    EXPECT_NE(log.find("Error: Unable to load Options/Options.ini; kept it as Options/Options.ini.bad"),
              std::string::npos)
        << log;

    // Only the first save after the failed load keeps the file.
    writeTextFile("Options/Options.ini.bad", "edited by the operator");
    ASSERT_TRUE(options->save());
    EXPECT_EQ(readTextFile("Options/Options.ini.bad"), "edited by the operator");
}

TEST_F(OptionsTest, AFileThatCannotBeKeptIsNotReplacedAndTheSaveIsRefused)
{
    // The broken file may hold the only copy of the operator's values; a
    // save that would destroy it without keeping it is refused, each time,
    // until the copy can be made.
    const std::string broken = "[Options]\nShooters\nTargetScale = 0.71\n";
    std::filesystem::create_directories("Options/Options.ini.bad/inside");
    std::shared_ptr<Options> options = loadText(broken);
    options->Shooters = 3;
    EXPECT_FALSE(options->save());
    EXPECT_FALSE(options->save());
    EXPECT_EQ(readTextFile("Options/Options.ini"), broken);
    EXPECT_EQ(options->Shooters, 3) << "the values in memory stay for this run";
    EXPECT_TRUE(std::filesystem::is_directory("Options/Options.ini.bad/inside"));
    std::string log;
    for (const std::string& piece : Log::instance()->pieces())
        log += piece;
    EXPECT_NE(
        log.find("Error: Unable to load Options/Options.ini; could not keep it as Options/Options.ini.bad, "
                 "so it is not replaced"),
        std::string::npos)
        << log;

    // Once the way is clear, the next save keeps the file and replaces it.
    std::filesystem::remove_all("Options/Options.ini.bad");
    ASSERT_TRUE(options->save());
    EXPECT_EQ(readTextFile("Options/Options.ini.bad"), broken);
    EXPECT_EQ(Options::create()->Shooters, 3);
}

TEST_F(OptionsTest, OnlyAFileThatIsThereIsKept)
{
    // No file, or a folder in its place: nothing to keep.
    ASSERT_TRUE(Options::create()->save());
    EXPECT_FALSE(std::filesystem::exists("Options/Options.ini.bad"));

    std::filesystem::remove("Options/Options.ini");
    std::filesystem::create_directories("Options/Options.ini/inside");
    EXPECT_FALSE(Options::create()->save());
    EXPECT_FALSE(std::filesystem::exists("Options/Options.ini.bad"));
    EXPECT_TRUE(std::filesystem::is_directory("Options/Options.ini/inside"));
}

TEST_F(OptionsTest, ProcessWideInstance)
{
    EXPECT_FALSE(Options::instance());
    Options::setInstance(Options::create());
    ASSERT_TRUE(Options::instance());
    Options::instance()->Shooters = 3;
    EXPECT_EQ(Options::instance()->Shooters, 3) << "every copy is the one object";
    Options::setInstance(nullptr);
    EXPECT_FALSE(Options::instance());
}
