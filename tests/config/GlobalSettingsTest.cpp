#include <gtest/gtest.h>

#include "config/GlobalSettings.h"
#include "tests/config/LogCapture.h"
#include "tests/support/TextFiles.h"

namespace
{
class GlobalSettingsTest : public ::testing::Test
{
protected:
    LoggingScratchDirectory scratch;

    std::shared_ptr<GlobalSettings> loadText(const std::string& text)
    {
        writeTextFile("Settings.ini", text);
        std::shared_ptr<GlobalSettings> settings = GlobalSettings::create("Settings.ini");
        EXPECT_TRUE(settings);
        return settings;
    }

    static void expectDefaults(const GlobalSettings& s)
    {
        EXPECT_EQ(s.language, "English");
        EXPECT_EQ(s.defaultPrinter, "");
        EXPECT_EQ(s.gunShotBoxPort, "");
        EXPECT_FLOAT_EQ(s.shotDelay, 0.1f);
        EXPECT_FLOAT_EQ(s.mouseHideTime, 1.25f);
        EXPECT_EQ(s.cameraSetup, 0);
        EXPECT_FALSE(s.secondaryMonitor);
        EXPECT_FALSE(s.disableUpdates);
        EXPECT_FALSE(s.disableButtons);
        EXPECT_FALSE(s.fastDriver);
        EXPECT_FALSE(s.previousDriver);
        EXPECT_FALSE(s.RecoilTracking);
        EXPECT_TRUE(s.showLeaderboard);
        EXPECT_TRUE(s.showShots);
        EXPECT_TRUE(s.TopTracking);
        EXPECT_FALSE(s.TriggerEventOnShot);
        for (float position : s.shooterPositions)
            EXPECT_EQ(position, 0.0f);
    }
};
} // namespace

TEST_F(GlobalSettingsTest, WithoutAFileEveryFieldHasItsDefault)
{
    std::shared_ptr<GlobalSettings> settings = GlobalSettings::create(GlobalSettings::defaultPath);
    ASSERT_TRUE(settings);
    expectDefaults(*settings);
    EXPECT_EQ(settings->path, "../../Settings/Settings.ini");
    EXPECT_FALSE(settings->isStandAlone);
    EXPECT_TRUE(loggedErrors().empty());
}

TEST_F(GlobalSettingsTest, EveryKeyIsReadFromBeforeTheFirstHeader)
{
    std::shared_ptr<GlobalSettings> s = loadText(
        "language = German\ndefaultPrinter = Range Printer\ngunShotBoxPort = COM3\nshotDelay = 0.3\n"
        "mouseHideTime = 4\ncameraSetup = 2\nSECONDARYMONITOR = true\ndisableUpdates = yes\ndisableButtons = "
        "on\n"
        "fastDriver = 1\npreviousDriver = true\nrecoiltracking = true\nshowLeaderboard = false\nshowShots = "
        "no\n"
        "TopTracking = off\nTriggerEventOnShot = TRUE\nshooter1X = 10.5\nshooter1Y = 20\nshooter2X = -3\n"
        "shooter2Y = 4e2\n[Other]\nlanguage = French\n");
    EXPECT_EQ(s->language, "German");
    EXPECT_EQ(s->defaultPrinter, "Range Printer");
    EXPECT_EQ(s->gunShotBoxPort, "COM3");
    EXPECT_FLOAT_EQ(s->shotDelay, 0.3f);
    EXPECT_FLOAT_EQ(s->mouseHideTime, 4.0f);
    EXPECT_EQ(s->cameraSetup, 2);
    EXPECT_TRUE(s->secondaryMonitor);
    EXPECT_TRUE(s->disableUpdates);
    EXPECT_TRUE(s->disableButtons);
    EXPECT_TRUE(s->fastDriver);
    EXPECT_TRUE(s->previousDriver);
    EXPECT_TRUE(s->RecoilTracking);
    EXPECT_FALSE(s->showLeaderboard);
    EXPECT_FALSE(s->showShots);
    EXPECT_FALSE(s->TopTracking);
    EXPECT_TRUE(s->TriggerEventOnShot);
    EXPECT_FLOAT_EQ(s->shooterPositions[0], 10.5f);
    EXPECT_FLOAT_EQ(s->shooterPositions[1], 20.0f);
    EXPECT_FLOAT_EQ(s->shooterPositions[2], -3.0f);
    EXPECT_FLOAT_EQ(s->shooterPositions[3], 400.0f);
    EXPECT_EQ(s->path, "Settings.ini");
}

TEST_F(GlobalSettingsTest, LanguageNeedsTheKeyBeforeAnyHeader)
{
    EXPECT_EQ(loadText("[Launcher]\nlanguage = German\n")->language, "English");
    EXPECT_EQ(loadText("language =\n")->language, "") << "an empty value is still the file's value";
}

TEST_F(GlobalSettingsTest, ASettingsFileSavedByNotepadAsUnicodeIsRead)
{
    for (bool bigEndian : {false, true})
    {
        std::shared_ptr<GlobalSettings> s =
            loadText(testsupport::utf16File("language = Fran\xC3\xA7"
                                            "ais\r\nsecondaryMonitor = yes\r\ndisableUpdates = true\r\n",
                                            bigEndian));
        EXPECT_EQ(s->language, "Fran\xC3\xA7"
                               "ais")
            << bigEndian;
        EXPECT_TRUE(s->secondaryMonitor) << bigEndian;
        EXPECT_TRUE(s->disableUpdates) << bigEndian;
    }
    EXPECT_TRUE(loggedErrors().empty());
}

TEST_F(GlobalSettingsTest, SecondaryMonitorWords)
{
    const char* yes[] = {"yes", "On", "1", "TRUE"};
    for (const char* word : yes)
        EXPECT_TRUE(loadText(std::string("secondaryMonitor = ") + word)->secondaryMonitor) << word;
    const char* no[] = {"no", "0", "2", "primary"};
    for (const char* word : no)
        EXPECT_FALSE(loadText(std::string("secondaryMonitor = ") + word)->secondaryMonitor) << word;
    EXPECT_TRUE(loggedErrors().empty()) << "an unknown word gives the default quietly";
}

TEST_F(GlobalSettingsTest, AMalformedLineAnywhereLeavesEveryDefault)
{
    std::shared_ptr<GlobalSettings> s = loadText("language = German\nsecondaryMonitor = true\njust words\n");
    expectDefaults(*s);
    EXPECT_TRUE(loggedErrors().empty());
}

TEST_F(GlobalSettingsTest, BadNumbersAreLoggedInLoadingOrderAndKeepTheirDefaults)
{
    std::shared_ptr<GlobalSettings> s = loadText(
        "shooter2Y = y\nshotDelay = fast\ncameraSetup = none\nmouseHideTime = 1e999\nshooter1X = x\n");
    EXPECT_FLOAT_EQ(s->shotDelay, 0.1f);
    EXPECT_FLOAT_EQ(s->mouseHideTime, 1.25f);
    EXPECT_EQ(s->cameraSetup, 0);
    EXPECT_EQ(loggedErrors(), (std::vector<std::string>{
                                  "GetReal: Error stod argument out of range",
                                  "GetReal: Error invalid stod argument",
                                  "GetInteger: Error invalid stol argument",
                                  "GetReal: Error invalid stod argument",
                                  "GetReal: Error invalid stod argument",
                              }));
}

TEST_F(GlobalSettingsTest, StartPathIsTakenFromTheStartDirectory)
{
    std::filesystem::create_directories("Settings");
    std::filesystem::create_directories("Range/Drill");
    writeTextFile("Settings/Settings.ini", "language = Korean\n");
    std::filesystem::current_path("Range/Drill");
    std::shared_ptr<GlobalSettings> s = GlobalSettings::create(GlobalSettings::defaultPath);
    std::filesystem::current_path(scratch.path());
    EXPECT_EQ(s->language, "Korean");
}

TEST_F(GlobalSettingsTest, StandAloneComesFromAFileInTheWorkingDirectory)
{
    EXPECT_FALSE(GlobalSettings::create("none.ini")->isStandAlone);
    std::filesystem::create_directory("StandAlone.ini");
    EXPECT_FALSE(GlobalSettings::create("none.ini")->isStandAlone) << "a folder of that name does not count";
    std::filesystem::remove("StandAlone.ini");
    writeTextFile("StandAlone.ini", "");
    EXPECT_TRUE(GlobalSettings::create("none.ini")->isStandAlone);
}

TEST_F(GlobalSettingsTest, ProcessWideInstance)
{
    EXPECT_FALSE(GlobalSettings::instance());
    std::shared_ptr<GlobalSettings> settings = loadText("language = Thai\n");
    GlobalSettings::setInstance(settings);
    ASSERT_TRUE(GlobalSettings::instance());
    EXPECT_EQ(GlobalSettings::instance()->language, "Thai");
    GlobalSettings::setInstance(nullptr);
    EXPECT_FALSE(GlobalSettings::instance());
}
