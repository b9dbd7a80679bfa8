#include "config/Conversions.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <utf8cpp/utf8.h>

#include "log/Log.h"

namespace
{
// The C library's whitespace set in the "C" locale, fixed here so the
// process locale cannot change what a settings file means.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

size_t skipSpace(const std::string& text, size_t i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}
} // namespace

ConversionStatus parseDecimalInt32(const std::string& text, std::int32_t& value)
{
    size_t i = skipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || !isDigit(text[i]))
        return ConversionStatus::Invalid;

    // Accumulate as a negative number, whose range holds INT32_MIN.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
    std::int64_t magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && isDigit(text[i]); ++i)
    {
        if (!overflow)
        {
            magnitude = magnitude * 10 + (text[i] - '0');
            if (magnitude > limit)
                overflow = true;
        }
    }
    if (overflow)
        return ConversionStatus::OutOfRange;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return ConversionStatus::Ok;
}

ConversionStatus parseDecimalDouble(const std::string& text, double& value)
{
    size_t i = skipSpace(text, 0);
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return ConversionStatus::Invalid;
    // An exponent counts only when it has digits; "2e" reads as 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j]))
        {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }

    // from_chars takes no leading '+' and ignores the locale.
    const char* first = text.data() + start;
    const char* last = text.data() + i;
    if (*first == '+')
        ++first;
    double result = 0.0;
    std::from_chars_result parsed = std::from_chars(first, last, result, std::chars_format::general);
    if (parsed.ec == std::errc::result_out_of_range)
        return ConversionStatus::OutOfRange;
    if (parsed.ec != std::errc() || !std::isfinite(result))
        return ConversionStatus::Invalid;
    value = result;
    return ConversionStatus::Ok;
}

ConversionStatus parseHexUint32(const std::string& text, std::uint32_t& value)
{
    size_t i = skipSpace(text, 0);
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    if (i >= text.size() || hexDigit(text[i]) < 0)
        return ConversionStatus::Invalid;
    std::uint64_t result = 0;
    bool overflow = false;
    for (; i < text.size() && hexDigit(text[i]) >= 0; ++i)
    {
        if (!overflow)
        {
            result = result * 16 + static_cast<std::uint64_t>(hexDigit(text[i]));
            if (result > UINT32_MAX)
                overflow = true;
        }
    }
    if (overflow)
        return ConversionStatus::OutOfRange;
    value = static_cast<std::uint32_t>(result);
    return ConversionStatus::Ok;
}

std::int32_t convertStringToInt(const std::string& text)
{
    if (text.empty())
        return 0;
    std::int32_t value = 0;
    switch (parseDecimalInt32(text, value))
    {
    case ConversionStatus::Ok:
        return value;
    case ConversionStatus::Invalid:
        logError("convertStringToInt: Error %s", "invalid stoi argument");
        return 0;
    case ConversionStatus::OutOfRange:
        logError("convertStringToInt: Error %s", "stoi argument out of range");
        return 0;
    }
    return 0;
}

float convertStringToFloat(const std::string& text, float defaultValue)
{
    if (text.empty())
        return defaultValue;
    double value = 0.0;
    ConversionStatus status = parseDecimalDouble(text, value);
    // A double beyond the float range would narrow to infinity (undefined
    // in C++); such a size or position is as unusable as no number.
    if (status == ConversionStatus::Ok && std::fabs(value) > std::numeric_limits<float>::max())
        status = ConversionStatus::OutOfRange;
    switch (status)
    {
    case ConversionStatus::Ok:
        return static_cast<float>(value);
    case ConversionStatus::Invalid:
        logError("convertStringToFloat: Error %s", "invalid stod argument");
        return defaultValue;
    case ConversionStatus::OutOfRange:
        logError("convertStringToFloat: Error %s", "stod argument out of range");
        return defaultValue;
    }
    return defaultValue;
}

std::uint32_t convertHexStringToUnsigned32(const std::string& text)
{
    if (text.empty())
        return 0;
    std::string hex = text;
    if (hex.find("0x") == std::string::npos && hex.find("0X") == std::string::npos)
        hex.insert(0, "0x");
    std::uint32_t value = 0;
    switch (parseHexUint32(hex, value))
    {
    case ConversionStatus::Ok:
        return value;
    case ConversionStatus::Invalid:
        logError("convertHexStringToUnsigned32: Error %s", "invalid stoul argument");
        return 0;
    case ConversionStatus::OutOfRange:
        logError("convertHexStringToUnsigned32: Error %s", "stoul argument out of range");
        return 0;
    }
    return 0;
}

bool convertStringToBool(const std::string& text)
{
    if (text.size() != 4)
        return false;
    std::string folded = text;
    for (char& c : folded)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded == "true";
}

std::wstring convertUtf8ToWide(const std::string& text)
{
    std::wstring wide;
    if (text.empty())
        return wide;
    try
    {
        std::string valid;
        valid.reserve(text.size());
        utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFDu);
        std::u32string points = utf8::utf8to32(valid);
        wide.reserve(points.size());
        for (char32_t point : points)
        {
            // wchar_t is a UTF-16 unit on Windows: a code point beyond
            // U+FFFF takes a surrogate pair there, one unit elsewhere.
            if (sizeof(wchar_t) == 2 && point > 0xFFFF)
            {
                const char32_t offset = point - 0x10000;
                wide.push_back(static_cast<wchar_t>(0xD800 + (offset >> 10)));
                wide.push_back(static_cast<wchar_t>(0xDC00 + (offset & 0x3FF)));
            }
            else
            {
                wide.push_back(static_cast<wchar_t>(point));
            }
        }
    }
    catch (...)
    {
        // replace_invalid leaves nothing for utf8to32 to reject; this keeps
        // the promise never to throw even if that ever changes.
        wide.clear();
    }
    return wide;
}
