#include <gtest/gtest.h>

#include "config/GlobalSettings.h"
#include "tests/config/LogCapture.h"
#include "tests/support/TextFiles.h"
#include "translations/Translations.h"

namespace
{
const std::filesystem::path fixtures =
    std::filesystem::path(DRAWDRILL_SOURCE_DIR) / "tests/translations/data";

class TranslationsTest : public ::testing::Test
{
protected:
    LoggingScratchDirectory scratch;

    ~TranslationsTest() override { GlobalSettings::setInstance(nullptr); }

    // Makes the launcher settings the translations take their language from.
    void useLanguage(const std::string& line)
    {
        writeTextFile("Settings.ini", line + "\n");
        GlobalSettings::setInstance(GlobalSettings::create("Settings.ini"));
    }

    std::shared_ptr<Translations> folderForm()
    {
        std::filesystem::copy(fixtures / "folder", "Translations");
        std::shared_ptr<Translations> translations = Translations::create("Translations");
        EXPECT_TRUE(translations);
        return translations;
    }

    std::shared_ptr<Translations> singleForm()
    {
        std::filesystem::copy_file(fixtures / "single/Translations.ini", "Translations.ini");
        std::shared_ptr<Translations> translations = Translations::create("Translations");
        EXPECT_TRUE(translations);
        return translations;
    }
};

struct Case
{
    const char* text;
    const char* expected;
};
} // namespace

TEST_F(TranslationsTest, FolderFormInGermanFallsBackToEnglishThenToTheText)
{
    useLanguage("language = German");
    std::shared_ptr<Translations> t = folderForm();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->language(), "German");
    const Case cases[] = {
        {"Start", "Los"},
        {"START", "Los"},
        {"start", "Los"},
        {"Options", "Optionen"},
        {"Results", "Ergebnisse"},
        {"Welcome", "Willkommen\nauf dem Schießstand"},
        {"No Time", "No time"},
        {"Extra", "Extra"},
        {"Only English", "Only in English"},
        {"Unknown text", "Unknown text"},
        {"Name", "Name"},
        {"Key=With", "Key=With"},
        {"Key", "With = equals sign"},
        {"0.412", "0.412"},
        {"3", "3"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t->translate(c.text), c.expected) << c.text;
    EXPECT_TRUE(loggedErrors().empty());
}

TEST_F(TranslationsTest, FilesInUtf16OfEitherByteOrderTranslate)
{
    useLanguage("language = Russian");
    std::filesystem::create_directory("Translations");
    writeTextFile(
        "Translations/a.ini",
        testsupport::utf16File("[Russian]\r\nStart = \xD0\xA1\xD1\x82\xD0\xB0\xD1\x80\xD1\x82\r\n", false));
    writeTextFile("Translations/b.ini",
                  testsupport::utf16File("[English]\r\nBack = Back \xF0\x9F\x94\x99\r\n", true));
    std::shared_ptr<Translations> t = Translations::create("Translations");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->translate("START"), "\xD0\xA1\xD1\x82\xD0\xB0\xD1\x80\xD1\x82");
    EXPECT_EQ(t->translate("Back"), "Back \xF0\x9F\x94\x99");
    EXPECT_TRUE(loggedErrors().empty());
}

TEST_F(TranslationsTest, EnglishIsNotLookedUpTwice)
{
    useLanguage("language = English");
    std::shared_ptr<Translations> t = folderForm();
    EXPECT_EQ(t->translate("no time"), "No time");
    EXPECT_EQ(t->translate("Welcome"), "Welcome");
}

TEST_F(TranslationsTest, WithoutLauncherSettingsTheLanguageIsEnglish)
{
    std::shared_ptr<Translations> t = singleForm();
    EXPECT_EQ(t->language(), "English");
    EXPECT_EQ(t->translate("Start"), "Begin");
}

TEST_F(TranslationsTest, SingleFileFormWithOtherLanguages)
{
    struct LanguageCase
    {
        const char* settingsLine;
        const char* start;
        const char* quit;
    };
    const LanguageCase cases[] = {
        {"language = Korean", "시작", "Leave"},
        {"language =", "Top level start", "Leave"},
        {"language = French", "Begin", "Leave"},
    };
    for (const LanguageCase& c : cases)
    {
        useLanguage(c.settingsLine);
        std::filesystem::remove("Translations.ini");
        std::shared_ptr<Translations> t = singleForm();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->translate("Start"), c.start) << c.settingsLine;
        EXPECT_EQ(t->translate("Quit"), c.quit) << c.settingsLine;
    }
}

TEST_F(TranslationsTest, SingleFileMissingOrBrokenFailsCreation)
{
    EXPECT_FALSE(Translations::create("Translations")) << "no folder and no Translations.ini";
    std::filesystem::copy_file(fixtures / "broken/Translations.ini", "Translations.ini");
    EXPECT_FALSE(Translations::create("Translations"));
}

TEST_F(TranslationsTest, FolderWithoutAUsableFileFailsCreation)
{
    std::filesystem::create_directories("Empty");
    writeTextFile("Empty/readme.txt", "[German]\nStart = Los\n");
    EXPECT_FALSE(Translations::create("Empty"));

    std::filesystem::create_directories("OnlyBroken");
    std::filesystem::copy_file(fixtures / "broken/Translations.ini", "OnlyBroken/German.ini");
    EXPECT_FALSE(Translations::create("OnlyBroken/"));
    EXPECT_EQ(loggedErrors(),
              std::vector<std::string>{"Unable to load translations file OnlyBroken/German.ini"});
}

TEST_F(TranslationsTest, ABrokenFileInTheFolderIsReportedAndSkipped)
{
    useLanguage("language = German");
    std::filesystem::copy(fixtures / "folder", "Translations");
    std::filesystem::copy_file(fixtures / "broken/Translations.ini", "Translations/0_Broken.ini");
    std::shared_ptr<Translations> t = Translations::create("Translations/");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->translate("Start"), "Los") << "the broken file, listed first, added nothing";
    EXPECT_EQ(t->language(), "German");
    EXPECT_EQ(loggedErrors(),
              std::vector<std::string>{"Unable to load translations file Translations/0_Broken.ini"});
}

TEST_F(TranslationsTest, LoadFileNeverReplacesAnEarlierTranslation)
{
    useLanguage("language = German");
    std::shared_ptr<Translations> t = folderForm();
    writeTextFile("late.ini", "[German]\nStart = Spät\nLate = Spät\n[Language:German]\nStart = x\n");
    EXPECT_TRUE(t->loadFile("late.ini"));
    EXPECT_EQ(t->translate("Start"), "Los");
    EXPECT_EQ(t->translate("Late"), "Spät");
    EXPECT_FALSE(t->loadFile("missing.ini"));
}

TEST_F(TranslationsTest, ProcessWideInstance)
{
    EXPECT_FALSE(Translations::instance());
    Translations::setInstance(singleForm());
    ASSERT_TRUE(Translations::instance());
    EXPECT_EQ(Translations::instance()->translate("Quit"), "Leave");
    Translations::setInstance(nullptr);
    EXPECT_FALSE(Translations::instance());
}
