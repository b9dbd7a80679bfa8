#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "config/Conversions.h"
#include "tests/config/LogCapture.h"

namespace
{
class ConversionsTest : public ::testing::Test
{
protected:
    LoggingScratchDirectory scratch;

    // Checks the one log line a conversion left, or that it left none.
    void expectLogged(const char* error, const std::string& input)
    {
        std::vector<std::string> errors = loggedErrors();
        if (error == nullptr)
            EXPECT_TRUE(errors.empty()) << input << " logged " << (errors.empty() ? "" : errors[0]);
        else
            EXPECT_EQ(errors, std::vector<std::string>{error}) << input;
        clearLoggedErrors();
    }
};
} // namespace

TEST_F(ConversionsTest, StringToInt)
{
    struct Case
    {
        const char* text;
        int expected;
        const char* error;
    };
    const Case cases[] = {
        {"", 0, nullptr},
        {"3", 3, nullptr},
        {" -12px", -12, nullptr},
        {"7.9", 7, nullptr},
        {"-2147483648", -2147483647 - 1, nullptr},
        {"x", 0, "convertStringToInt: Error invalid stoi argument"},
        {" ", 0, "convertStringToInt: Error invalid stoi argument"},
        {"2147483648", 0, "convertStringToInt: Error stoi argument out of range"},
        {"-99999999999", 0, "convertStringToInt: Error stoi argument out of range"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(convertStringToInt(c.text), c.expected) << c.text;
        expectLogged(c.error, c.text);
    }
}

TEST_F(ConversionsTest, StringToFloat)
{
    struct Case
    {
        const char* text;
        float expected;
        const char* error;
    };
    const Case cases[] = {
        {"", -1.0f, nullptr},
        {"0.5", 0.5f, nullptr},
        {"  12.25 px", 12.25f, nullptr},
        {"-3e2", -300.0f, nullptr},
        {"3.4e38", 3.4e38f, nullptr},
        {"none", -1.0f, "convertStringToFloat: Error invalid stod argument"},
        {"1e999", -1.0f, "convertStringToFloat: Error stod argument out of range"},
        {"1e300", -1.0f, "convertStringToFloat: Error stod argument out of range"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(convertStringToFloat(c.text, -1.0f), c.expected) << c.text;
        expectLogged(c.error, c.text);
    }
}

TEST_F(ConversionsTest, HexStringToUnsigned32)
{
    struct Case
    {
        const char* text;
        std::uint32_t expected;
        const char* error;
    };
    const Case cases[] = {
        {"", 0u, nullptr},
        {"FF8000", 16744448u, nullptr},
        {"0x10", 16u, nullptr},
        {"0XfF", 255u, nullptr},
        {"ffffffff", 0xFFFFFFFFu, nullptr},
        {"FF000000 trailing", 0xFF000000u, nullptr},
        {"  0x7f", 0x7Fu, nullptr},
        {"12 0x", 0x12u, nullptr},
        {"#FF0000", 0u, "convertHexStringToUnsigned32: Error invalid stoul argument"},
        {"0x", 0u, "convertHexStringToUnsigned32: Error invalid stoul argument"},
        {"-1", 0u, "convertHexStringToUnsigned32: Error invalid stoul argument"},
        {"1FFFFFFFF", 0u, "convertHexStringToUnsigned32: Error stoul argument out of range"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(convertHexStringToUnsigned32(c.text), c.expected) << c.text;
        expectLogged(c.error, c.text);
    }
}

TEST_F(ConversionsTest, StringToBoolIsTrueOnlyForTheWordTrue)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    const Case cases[] = {{"true", true}, {"TRUE", true}, {"True", true},   {"", false},     {"1", false},
                          {"yes", false}, {"on", false},  {" true", false}, {"truex", false}};
    for (const Case& c : cases)
        EXPECT_EQ(convertStringToBool(c.text), c.expected) << c.text;
    expectLogged(nullptr, "booleans");
}

TEST_F(ConversionsTest, Utf8ToWideGivesOneUnitPerCodePoint)
{
    EXPECT_EQ(convertUtf8ToWide(""), L"");
    EXPECT_EQ(convertUtf8ToWide("Draw"), L"Draw");
    EXPECT_EQ(convertUtf8ToWide("\xC3\xA4\xE2\x82\xAC"), std::wstring({L'\u00E4', L'\u20AC'}));
    if (sizeof(wchar_t) == 2)
    {
        EXPECT_EQ(convertUtf8ToWide("\xF0\x9F\x8E\xAF"),
                  std::wstring({static_cast<wchar_t>(0xD83C), static_cast<wchar_t>(0xDFAF)}))
            << "a code point beyond 16 bits is a UTF-16 surrogate pair";
        EXPECT_EQ(convertUtf8ToWide("a\xF4\x8F\xBF\xBF"),
                  std::wstring({L'a', static_cast<wchar_t>(0xDBFF), static_cast<wchar_t>(0xDFFF)}))
            << "the last code point";
        EXPECT_EQ(convertUtf8ToWide("\xF0\x90\x80\x80"),
                  std::wstring({static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDC00)}))
            << "the first code point beyond 16 bits";
    }
    else
    {
        EXPECT_EQ(convertUtf8ToWide("\xF0\x9F\x8E\xAF"), std::wstring(1, static_cast<wchar_t>(0x1F3AF)))
            << "a code point beyond 16 bits stays one unit";
    }
}

TEST_F(ConversionsTest, Utf8ToWideReplacesMalformedSequencesInsteadOfThrowing)
{
    const wchar_t bad = static_cast<wchar_t>(0xFFFD);
    struct Case
    {
        std::string text;
        std::wstring expected;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         {L'a', bad, L'b'}},
        {"\xC3", {bad}},
        {"x\xE2\x82", {L'x', bad}},
        {"\xED\xA0\x80", {bad}},
        {"\xC0\xAF", {bad}},
        {std::string("a\0b", 3), {L'a', L'\0', L'b'}},
    };
    for (const Case& c : cases)
    {
        std::wstring wide;
        EXPECT_NO_THROW(wide = convertUtf8ToWide(c.text));
        EXPECT_EQ(wide, c.expected) << "input of " << c.text.size() << " bytes";
    }
}
