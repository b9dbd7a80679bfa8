#pragma once
// Text-to-value conversions for attribute texts of the GUI layout files and
// the window title. Numbers are read in the "C" locale whatever the process
// locale is. A text that does not convert is reported to the log with the
// function's name and the reason, and the fallback value is returned; none
// of these throws.

#include <cstdint>
#include <string>

// Leading decimal integer (whitespace, sign, digits; the rest ignored).
// Empty text, or one that does not convert or fit in 32 bits, gives 0.
std::int32_t convertStringToInt(const std::string& text);

// Leading decimal number (sign, digits, point, exponent; the rest ignored),
// narrowed to float. Empty text, or one that does not convert or lies beyond
// the float range, gives defaultValue.
float convertStringToFloat(const std::string& text, float defaultValue);

// Hexadecimal 32-bit value; "0x" is put in front unless the text holds "0x"
// or "0X" somewhere. Empty or invalid text gives 0.
std::uint32_t convertHexStringToUnsigned32(const std::string& text);

// True exactly when the text, folded to lower case, is "true".
bool convertStringToBool(const std::string& text);

// UTF-8 to wide text, one wchar_t per code point (wchar_t holds 32 bits
// here). Every malformed byte sequence becomes one U+FFFD.
std::wstring convertUtf8ToWide(const std::string& text);

// The numeric rules shared with INIReader, without logging: the failure
// text ("invalid", "out of range") is left to the caller's wording.
enum class ConversionStatus
{
    Ok,
    Invalid,
    OutOfRange
};
ConversionStatus parseDecimalInt32(const std::string& text, std::int32_t& value);
ConversionStatus parseDecimalDouble(const std::string& text, double& value);
ConversionStatus parseHexUint32(const std::string& text, std::uint32_t& value);
