// Text as Windows keeps it: UTF-16 with surrogate pairs in wide strings, and
// CR LF line ends in the files the program writes and reads in text mode.
#include "config/Conversions.h"
#include "config/INIReader.h"
#include "config/Options.h"
#include "log/Log.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "tests/win32/Win32Probe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace
{

using win32test::wide;

TEST(WideText, Utf8ToWideIsWhatWindowsMakesOfTheSameBytes)
{
    const char* const texts[] = {
        "Drawdrill",
        "Schie\xC3\x9F"
        "stand",                                 // two-byte sequence
        "\xE5\xB0\x84\xE6\x92\x83 \xE2\x82\xAC", // three-byte sequences
        "\xF0\x9F\x8E\xAF target",               // U+1F3AF, a surrogate pair
        "\xF0\x90\x80\x80|\xF4\x8F\xBF\xBF",     // U+10000 and U+10FFFF, the ends of the planes
        "\xEF\xBF\xBF\xEE\x80\x80",              // U+FFFF and U+E000 stay single units
    };
    for (const char* text : texts)
    {
        const std::wstring ours = convertUtf8ToWide(text);
        EXPECT_EQ(ours, wide(text)) << text;
        // And back: the window title a user sees is the text of the file.
        const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, ours.c_str(),
                                             static_cast<int>(ours.size()), nullptr, 0, nullptr, nullptr);
        ASSERT_GT(size, 0) << "not valid UTF-16: " << text;
        std::string back(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, ours.c_str(), static_cast<int>(ours.size()), &back[0], size, nullptr,
                            nullptr);
        EXPECT_EQ(back, text);
    }
    EXPECT_EQ(convertUtf8ToWide("\xF0\x9F\x8E\xAF").size(), 2u) << "one code point, two UTF-16 units";
}

// Each test works in a scratch folder of its own, as the program works in its folder.
struct TextFiles : ::testing::Test
{
    std::string original;
    std::string folder;
    void SetUp() override
    {
        ASSERT_TRUE(os::currentDirectory(original));
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        int size = WideCharToMultiByte(CP_UTF8, 0, base, -1, nullptr, 0, nullptr, nullptr);
        folder.resize(static_cast<size_t>(size - 1));
        WideCharToMultiByte(CP_UTF8, 0, base, -1, &folder[0], size, nullptr, nullptr);
        folder += win32test::unique("drawdrill-text");
        ASSERT_TRUE(os::createDirectory(folder));
        ASSERT_TRUE(os::setCurrentDirectory(folder));
    }
    void TearDown() override
    {
        os::setCurrentDirectory(original);
        std::wstring root = wide(folder);
        DeleteFileW((root + L"\\Options\\Options.ini").c_str());
        RemoveDirectoryW((root + L"\\Options").c_str());
        DeleteFileW((root + L"\\Log.html").c_str());
        DeleteFileW((root + L"\\Plain.ini").c_str());
        RemoveDirectoryW(root.c_str());
    }
    std::string bytesOf(const std::string& relative)
    {
        std::string bytes;
        EXPECT_TRUE(win32test::readBytes(wide(folder + "\\" + relative), bytes)) << relative;
        return bytes;
    }
};

// Every line feed written is a CR LF pair on disk, and no CR stands alone.
void expectCrLfOnly(const std::string& bytes, const char* what)
{
    size_t lineFeeds = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n')
        {
            ++lineFeeds;
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << what << ": bare line feed at byte " << i;
        }
        if (bytes[i] == '\r')
        {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << what << ": lone CR at byte " << i;
        }
    }
    EXPECT_GT(lineFeeds, 0u) << what;
}

TEST_F(TextFiles, OptionsAreWrittenWithCrLfAndReadBack)
{
    std::shared_ptr<Options> options = Options::create();
    ASSERT_TRUE(options);
    options->Shooters = 4;
    options->DelayOffset = 0.25f;
    ASSERT_TRUE(options->save());

    const std::string bytes = bytesOf("Options\\Options.ini");
    expectCrLfOnly(bytes, "Options.ini");
    EXPECT_EQ(bytes.compare(0, 11, "[Options]\r\n"), 0) << bytes;

    std::shared_ptr<Options> again = Options::create();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Shooters, 4);
    EXPECT_FLOAT_EQ(again->DelayOffset, 0.25f);
}

TEST_F(TextFiles, AnIniFileWithCrLfReadsAsTheSameFileWithLineFeeds)
{
    const std::string text =
        "\xEF\xBB\xBF; range settings\r\nlanguage = German\r\n[Options]\r\nShooters = 3\r\n"
        "Note = first\r\n  second\r\n";
    HANDLE file = CreateFileW(wide(folder + "\\Plain.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);

    std::shared_ptr<INIReader> reader = INIReader::create("Plain.ini");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetValue("", "language", ""), "German") << "no CR left at the end of a value";
    EXPECT_EQ(reader->GetInteger("Options", "Shooters", 0), 3);
    EXPECT_EQ(reader->GetValue("Options", "Note", ""), "first\nsecond")
        << "continuation joined by a line feed";
}

TEST_F(TextFiles, TheLogPageEndsWithCrLf)
{
    logError("Unable to load config");
    Log::release();
    const std::string bytes = bytesOf("Log.html");
    const std::string footer = "</BODY></HTML>\r\n";
    ASSERT_GE(bytes.size(), footer.size());
    EXPECT_EQ(bytes.substr(bytes.size() - footer.size()), footer);
    EXPECT_NE(bytes.find("Error: Unable to load config"), std::string::npos);
    expectCrLfOnly(bytes, "Log.html");
}

TEST_F(TextFiles, TextModeReadsFewerBytesThanTheSizeOfACrLfFile)
{
    // What makes a Launcher.ini with a CR unusable: text-mode reading turns
    // CR LF into LF, so the read falls short of the file's size.
    HANDLE file = CreateFileW(wide(folder + "\\Plain.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "C:\\Range\\Menu.exe\r\n", 19, &written, nullptr);
    CloseHandle(file);

    std::FILE* text = os::openFile("Plain.ini", "r");
    ASSERT_NE(text, nullptr);
    char buffer[64];
    const size_t got = std::fread(buffer, 1, sizeof buffer, text);
    std::fclose(text);
    EXPECT_EQ(got, 18u);
    EXPECT_EQ(std::string(buffer, got), "C:\\Range\\Menu.exe\n");
}

} // namespace
