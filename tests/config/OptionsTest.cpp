#include <gtest/gtest.h>

#include <cstring>

#include "config/Options.h"
#include "tests/config/LogCapture.h"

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
    EXPECT_EQ(readTextFile("Options/Options.ini"), defaultFile);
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
    EXPECT_EQ(readTextFile("Options/Options.ini"), "[Options]\nShooters = 4\nPracticeMode = true\n"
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
    EXPECT_NE(readTextFile("Options/Options.ini").find("PracticeMode = true\n"), std::string::npos);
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
