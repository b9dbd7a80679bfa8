#include <gtest/gtest.h>

#include "config/INIReader.h"
#include "config/Settings.h"
#include "os/Signals.h"
#include "tests/config/LogCapture.h"
#include "tests/support/TextFiles.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <csignal>
#include <filesystem>

namespace
{
std::shared_ptr<INIReader> parse(const std::string& text)
{
    return INIReader::parseText(text.data(), text.size());
}

std::shared_ptr<INIReader> accepted(const std::string& text)
{
    std::shared_ptr<INIReader> reader = INIReader::createFromText(text.data(), text.size());
    EXPECT_TRUE(reader) << "rejected: " << text;
    return reader ? reader : parse("");
}

class INIReaderTest : public ::testing::Test
{
protected:
    LoggingScratchDirectory scratch;
};
} // namespace

TEST_F(INIReaderTest, FirstMalformedLineRejectsTheFile)
{
    struct Case
    {
        std::string text;
        int parseError;
    };
    const Case cases[] = {
        {"a=1\n", 0},
        {"", 0},
        {"; only\n# comments\n\n   \n\t\n", 0},
        {"a=1\nbare\nb=2\nanother bare\n", 2},
        {"[Options]\nShooters = 3\n[broken\n", 3},
        {"[Options ;note]\n", 1},
        {"[Options] ;note\nk=v\n", 0},
        {"[Options];note\n", 0},
        {"a ;x = 1\n", 1},
        {"a;x = 1\n", 0},
        {"= empty name\n", 0},
        {": colon only\n", 0},
        {"a=1\n  indented bare words continue\n", 0},
        {"  bare before any pair\n", 1},
        {"a=1\n[s]\n  bare after header\n", 3},
        {"k=" + std::string(509, 'v') + "\n", 0},
        {"k=" + std::string(509, 'v') + "tail\n", 2},
        {"k=" + std::string(509, 'v') + "=tail\n", 0},
    };
    for (const Case& c : cases)
    {
        std::shared_ptr<INIReader> reader = parse(c.text);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->ParseError(), c.parseError) << c.text.substr(0, 60);
        EXPECT_EQ(static_cast<bool>(INIReader::createFromText(c.text.data(), c.text.size())),
                  c.parseError == 0);
    }
    EXPECT_TRUE(loggedErrors().empty()) << "syntax errors are not logged";
}

TEST_F(INIReaderTest, ValuesFollowTheSeparatorAndCommentRules)
{
    struct Case
    {
        std::string text;
        std::string section, name, value;
    };
    const Case cases[] = {
        {"a = 1 ; note", "", "a", "1"},
        {"a = 1\t;note", "", "a", "1"},
        {"a = 1;note", "", "a", "1;note"},
        {"a =   ;starts with semicolon", "", "a", ";starts with semicolon"},
        {"a = b # not a comment", "", "a", "b # not a comment"},
        {"a: b = c", "", "a: b", "c"},
        {"a = b: c", "", "a", "b: c"},
        {"a: b", "", "a", "b"},
        {"  a  =  spaced  ", "", "a", "spaced"},
        {"=v", "", "", "v"},
        {"a=1\n  more ; kept\n", "", "a", "1\nmore ; kept"},
        {"a=1\n  [s]\nb=2", "", "a", "1\n[s]"},
        {"a=1\n  [s]\nb=2", "", "b", "2"},
        {"a=1\n  ; indented comment\n", "", "a", "1"},
        {"a=1\na=2", "", "a", "1\n2"},
        {"a=\na=2", "", "a", "2"},
        {"a=1\na=", "", "a", "1\n"},
        {"a.b = 1\n[a]\nb = 2", "a", "b", "1\n2"},
        {"[ Options ]\nk=v", " Options ", "k", "v"},
        {"[OPTIONS]\nshooters=3", "Options", "Shooters", "3"},
        {"[s] trailing text\nk=v", "s", "k", "v"},
        {"a=1\n[s]\n  x=2", "s", "x", "2"},
        {"\xEF\xBB\xBF"
         "a=1",
         "", "a", "1"},
        {"a=1\r\nb=2\r\n", "", "a", "1"},
        {"a=1\r\nb=2\r\n", "", "b", "2"},
        {std::string("a=b\0c\nd=e", 9), "", "a", "b"},
        {std::string("a=b\0c\nd=e", 9), "", "d", "e"},
        {"[" + std::string(200, 'S') + "]\nk=v", std::string(127, 'S'), "k", "v"},
        {std::string(200, 'n') + "=1\n  2", "", std::string(200, 'n'), "1"},
        {std::string(200, 'n') + "=1\n  2", "", std::string(127, 'n'), "2"},
    };
    for (const Case& c : cases)
    {
        std::shared_ptr<INIReader> reader = accepted(c.text);
        EXPECT_EQ(reader->GetValue(c.section, c.name, "<default>"), c.value)
            << "text: " << c.text.substr(0, 40) << " / " << c.section << " / " << c.name.substr(0, 20);
    }
}

TEST_F(INIReaderTest, ByteOrderMarkCountsOnlyOnTheFirstLine)
{
    std::shared_ptr<INIReader> reader = accepted("\xEF\xBB\xBF[Options]\nk=v\n\xEF\xBB\xBFm=w\n");
    EXPECT_EQ(reader->GetValue("Options", "k", ""), "v");
    EXPECT_EQ(reader->GetValue("Options", "\xEF\xBB\xBFm", ""), "w");
}

TEST_F(INIReaderTest, KeysAreComposedAndFolded)
{
    EXPECT_EQ(INIReader::ComposeKey("Options", "Shooters", true), "options.shooters");
    EXPECT_EQ(INIReader::ComposeKey("", "Start", true), "start");
    EXPECT_EQ(INIReader::ComposeKey("A", "\xC3\x84Z", true), "a.\xC3\x84z") << "only A-Z fold";
    EXPECT_EQ(INIReader::ComposeKey("A", "B", false), "A.B");

    std::shared_ptr<INIReader> reader = accepted("top=1\n[German]\nStart = Los\n[empty]\n");
    std::map<std::string, std::string> expected = {{"german.start", "Los"}, {"top", "1"}};
    EXPECT_EQ(reader->ValueMap(), expected) << "a header without pairs leaves no trace";
}

TEST_F(INIReaderTest, AbsentKeysAndEmptyValuesGiveDefaultsWithoutLogging)
{
    std::shared_ptr<INIReader> reader = accepted("language=\n[s]\nn=\n");
    EXPECT_EQ(reader->GetValue("", "language", "English"), "") << "an empty value exists";
    EXPECT_EQ(reader->GetValue("", "missing", "English"), "English");
    EXPECT_EQ(reader->GetInteger("s", "n", 7), 7);
    EXPECT_EQ(reader->GetReal("s", "n", 0.5), 0.5);
    EXPECT_TRUE(reader->GetFlag("s", "n", true));
    EXPECT_EQ(reader->GetInteger("s", "missing", -3), -3);
    EXPECT_TRUE(loggedErrors().empty());
}

TEST_F(INIReaderTest, GetIntegerReadsTheLeadingDecimalNumber)
{
    struct Case
    {
        const char* value;
        int expected;
        const char* error;
    };
    const Case cases[] = {
        {"2.9", 2, nullptr},
        {"12abc", 12, nullptr},
        {"0x1A", 0, nullptr},
        {"  -7", -7, nullptr},
        {"+5", 5, nullptr},
        {"2147483647", 2147483647, nullptr},
        {"-2147483648", -2147483647 - 1, nullptr},
        {"1\n  2", 1, nullptr},
        {"abc", 42, "GetInteger: Error invalid stol argument"},
        {"-", 42, "GetInteger: Error invalid stol argument"},
        {"+ 5", 42, "GetInteger: Error invalid stol argument"},
        {"12345678901", 42, "GetInteger: Error stol argument out of range"},
        {"2147483648", 42, "GetInteger: Error stol argument out of range"},
        {"-2147483649", 42, "GetInteger: Error stol argument out of range"},
        {"99999999999999999999999999", 42, "GetInteger: Error stol argument out of range"},
    };
    for (const Case& c : cases)
    {
        clearLoggedErrors();
        std::shared_ptr<INIReader> reader = accepted(std::string("k = ") + c.value);
        EXPECT_EQ(reader->GetInteger("", "k", 42), c.expected) << c.value;
        std::vector<std::string> errors = loggedErrors();
        if (c.error == nullptr)
            EXPECT_TRUE(errors.empty()) << c.value;
        else
            EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.value;
    }
}

TEST_F(INIReaderTest, GetRealReadsTheLeadingDecimalNumber)
{
    struct Case
    {
        const char* value;
        double expected;
        const char* error;
    };
    const Case cases[] = {
        {"0.25", 0.25, nullptr},
        {"-.5", -0.5, nullptr},
        {"5.", 5.0, nullptr},
        {"1e3", 1000.0, nullptr},
        {"1.5e", 1.5, nullptr},
        {"2E-1x", 0.2, nullptr},
        {"+3", 3.0, nullptr},
        {"0.1\n  0.2", 0.1, nullptr},
        {"abc", 9.5, "GetReal: Error invalid stod argument"},
        {".", 9.5, "GetReal: Error invalid stod argument"},
        {"inf", 9.5, "GetReal: Error invalid stod argument"},
        {"nan", 9.5, "GetReal: Error invalid stod argument"},
        {"1e999", 9.5, "GetReal: Error stod argument out of range"},
        {"-1e999", 9.5, "GetReal: Error stod argument out of range"},
        {"1e-400", 9.5, "GetReal: Error stod argument out of range"},
    };
    for (const Case& c : cases)
    {
        clearLoggedErrors();
        std::shared_ptr<INIReader> reader = accepted(std::string("k = ") + c.value);
        EXPECT_DOUBLE_EQ(reader->GetReal("", "k", 9.5), c.expected) << c.value;
        std::vector<std::string> errors = loggedErrors();
        if (c.error == nullptr)
            EXPECT_TRUE(errors.empty()) << c.value;
        else
            EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.value;
    }
}

TEST_F(INIReaderTest, GetFlagKnowsFourWordsEachWay)
{
    struct Case
    {
        const char* value;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    };
    const Case cases[] = {
        {"true", true, true},    {"YES", true, true},  {"On", true, true},      {"1", true, true},
        {"false", false, false}, {"No", false, false}, {"OFF", false, false},   {"0", false, false},
        {"maybe", false, true},  {"2", false, true},   {"1\n  1", false, true}, {"true ;x", true, true},
    };
    for (const Case& c : cases)
    {
        std::shared_ptr<INIReader> reader = accepted(std::string("k = ") + c.value);
        EXPECT_EQ(reader->GetFlag("", "k", false), c.whenDefaultFalse) << c.value;
        EXPECT_EQ(reader->GetFlag("", "k", true), c.whenDefaultTrue) << c.value;
    }
    EXPECT_TRUE(loggedErrors().empty()) << "an unknown word is not an error";
}

TEST_F(INIReaderTest, FilesAreReadFromDiskAndRejectedWhole)
{
    writeTextFile("good.ini",
                  "\xEF\xBB\xBF; range settings\r\nlanguage = German\r\n[Options]\r\nShooters = 3\r\n");
    writeTextFile("bad.ini", "language = German\r\nno separator here\r\n");

    std::shared_ptr<INIReader> good = INIReader::create("good.ini");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->GetValue("", "language", ""), "German");
    EXPECT_EQ(good->GetInteger("options", "shooters", 0), 3);

    EXPECT_FALSE(INIReader::create("bad.ini"));
    EXPECT_EQ(INIReader::parseFile("bad.ini")->ParseError(), 2);
    EXPECT_FALSE(INIReader::create("missing.ini"));
    EXPECT_EQ(INIReader::parseFile("missing.ini")->ParseError(), -1);
    EXPECT_FALSE(INIReader::create(scratch.path().string())) << "a folder does not parse";

    std::shared_ptr<Settings> settings = Settings::create("good.ini");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->path(), "good.ini");
    EXPECT_EQ(settings->reader()->GetValue("", "language", ""), "German");
    EXPECT_FALSE(Settings::create("bad.ini"));
    EXPECT_FALSE(Settings::create("missing.ini"));
    EXPECT_TRUE(loggedErrors().empty());
}

TEST_F(INIReaderTest, UnicodeFilesOfEitherByteOrderReadLikeUtf8)
{
    // U+011A and U+0D0A hold the bytes 1A and 0D 0A in UTF-16, which a
    // text-mode read takes for the end of the file and a line end; the
    // last value needs a surrogate pair.
    const std::string text = "; Einstellungen\r\nlanguage = Fran\xC3\xA7"
                             "ais\r\ndisableUpdates = true\r\n[Options]\r\n"
                             "Name = \xC4\x9A\xE0\xB4\x8A \xE5\xB0\x84\xE6\x92\x83 \xF0\x9F\x8E\xAF\r\n";
    const std::map<std::string, std::string> expected = accepted(text)->ValueMap();
    ASSERT_EQ(expected.size(), 3u);
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"utf8.ini", text},
        {"utf8-bom.ini", "\xEF\xBB\xBF" + text},
        {"utf16le.ini", testsupport::utf16File(text, false)},
        {"utf16be.ini", testsupport::utf16File(text, true)},
    };
    for (const Case& file : cases)
    {
        writeTextFile(file.name, file.bytes);
        std::shared_ptr<INIReader> fromFile = INIReader::create(file.name);
        ASSERT_TRUE(fromFile) << file.name;
        EXPECT_EQ(fromFile->ValueMap(), expected) << file.name;
        EXPECT_TRUE(fromFile->GetFlag("", "disableUpdates", false)) << file.name;
        EXPECT_EQ(accepted(file.bytes)->ValueMap(), expected) << file.name << " in memory";
    }
    EXPECT_TRUE(loggedErrors().empty()) << loggedErrors().front();

    // A malformed line is counted in lines, not in bytes.
    writeTextFile("broken16.ini", testsupport::utf16File("a = 1\r\n[open\r\n", false));
    EXPECT_EQ(INIReader::parseFile("broken16.ini")->ParseError(), 2);
}

TEST_F(INIReaderTest, TextThatDoesNotDecodeIsLoggedWithItsLineAndReadAsItStands)
{
    std::string unpaired = testsupport::utf16File("a = 1\r\nb = x", false) + std::string("\x00\xD8", 2) +
                           testsupport::utf16File("y\r\n", false).substr(2);
    std::string oddLength = testsupport::utf16File("a = 1\r\nb = xy", true) + "\x41";
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
        const char* b; // the value of b as read
    };
    const Case cases[] = {
        {"unpaired.ini", unpaired, "Text that is not UTF-16 in unpaired.ini, line 2", "x\xEF\xBF\xBDy"},
        {"odd.ini", oddLength, "Text that is not UTF-16 in odd.ini, line 2", "xy\xEF\xBF\xBD"},
        // Saved in a Windows code page: the bytes stay, the log says where.
        {"ansi.ini",
         "a = 1\r\nb = Fran\xE7"
         "ais\r\n",
         "Text that is not UTF-8 in ansi.ini, line 2",
         "Fran\xE7"
         "ais"},
        {"cut.ini", "a = 1\r\nb = \xC3", "Text that is not UTF-8 in cut.ini, line 2", "\xC3"},
        {"overlong.ini", "a = 1\nb = \xC0\xAF\n", "Text that is not UTF-8 in overlong.ini, line 2",
         "\xC0\xAF"},
    };
    for (const Case& file : cases)
    {
        clearLoggedErrors();
        writeTextFile(file.name, file.bytes);
        std::shared_ptr<INIReader> reader = INIReader::create(file.name);
        ASSERT_TRUE(reader) << file.name;
        EXPECT_EQ(reader->GetInteger("", "a", 0), 1) << file.name;
        EXPECT_EQ(reader->GetValue("", "b", ""), file.b) << file.name;
        const std::vector<std::string> errors = loggedErrors();
        ASSERT_EQ(errors.size(), 1u) << file.name;
        EXPECT_EQ(errors[0].rfind(file.message, 0), 0u) << errors[0];
    }

    // A character that a long line's cut splits is still whole; the cut's
    // rest is a line of its own, here the pair "\xA7 = x".
    clearLoggedErrors();
    writeTextFile("long.ini", "k=" + std::string(508, 'v') + "\xC3\xA7 = x\n");
    ASSERT_TRUE(INIReader::create("long.ini"));
    EXPECT_TRUE(loggedErrors().empty()) << loggedErrors().front();
}

TEST_F(INIReaderTest, LongLinesFromDiskAreCutLikeInMemory)
{
    std::string text = "k=" + std::string(509, 'v') + "\r\n" + "j=" + std::string(509, 'w') + "x=y\n";
    writeTextFile("long.ini", text);
    std::shared_ptr<INIReader> fromFile = INIReader::create("long.ini");
    ASSERT_TRUE(fromFile) << "the CR before LF does not count against the 511 characters";
    EXPECT_EQ(fromFile->GetValue("", "k", ""), std::string(509, 'v'));
    EXPECT_EQ(fromFile->GetValue("", "j", ""), std::string(509, 'w'));
    EXPECT_EQ(fromFile->GetValue("", "x", ""), "y") << "the rest of a cut line is a line of its own";
    EXPECT_EQ(fromFile->ValueMap(), accepted(text)->ValueMap());
}

// Pipes and devices in a file's place are POSIX objects.
#if !defined(_WIN32)
TEST_F(INIReaderTest, OnlyRegularFilesUpToOneMebibyteAreRead)
{
    // A valid file of exactly 1 MiB: one pair, then comment lines.
    const std::string pair = "k = v\n";
    std::string limit = pair;
    while (limit.size() < (1u << 20))
        limit += std::string(std::min<size_t>(99, (1u << 20) - limit.size() - 1), ';') + "\n";
    ASSERT_EQ(limit.size(), 1u << 20);
    writeTextFile("limit.ini", limit);
    writeTextFile("over.ini", limit + "\n");
    std::filesystem::create_symlink("/dev/zero", "zero.ini");
    ASSERT_EQ(::mkfifo("fifo.ini", 0600), 0) << "a pipe nobody writes to";
    std::filesystem::create_directory("folder.ini");

    struct Case
    {
        const char* path;
        bool readable;
    } cases[] = {
        {"limit.ini", true}, {"over.ini", false},   {"zero.ini", false},
        {"fifo.ini", false}, {"folder.ini", false},
    };
    for (const Case& c : cases)
    {
        std::shared_ptr<INIReader> reader = INIReader::parseFile(c.path);
        ASSERT_TRUE(reader) << c.path;
        EXPECT_EQ(reader->ParseError(), c.readable ? 0 : -1) << c.path;
        EXPECT_EQ(reader->ValueMap().empty(), !c.readable) << c.path;
        EXPECT_EQ(static_cast<bool>(Settings::create(c.path)), c.readable) << c.path;
    }
    EXPECT_TRUE(loggedErrors().empty()) << "an unreadable file is the user's to report";
}
#endif

TEST_F(INIReaderTest, AStopSignalCutsAReadShortAndTheFileCountsAsUnreadable)
{
    writeTextFile("options.ini", "[Options]\nShooters = 3\n");
    os::catchStopSignals();
    ASSERT_TRUE(INIReader::create("options.ini"));
    std::raise(SIGTERM);
    EXPECT_TRUE(os::stopRequested());
    EXPECT_EQ(INIReader::parseFile("options.ini")->ParseError(), -1)
        << "the read went on after the stop request";
    os::clearStopRequest();
    EXPECT_TRUE(INIReader::create("options.ini")) << "once the request is handled, files read again";
    os::restoreStopSignals();
}
