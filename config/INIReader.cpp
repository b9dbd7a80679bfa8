#include "config/INIReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "config/Conversions.h"
#include "log/Log.h"
#include "os/Files.h"
#include "os/Signals.h"

namespace
{
// One line is read into a buffer of this size; a longer line is cut and its
// rest read as the next line. Section and previous names keep 127 characters.
constexpr size_t lineBufferSize = 512;
constexpr size_t nameLimit = 127;
// The largest file read, in bytes. The program's INI files are a few
// kilobytes; anything longer is damage (a link to /dev/zero, a log written
// over the file) and would otherwise hold up start-up.
constexpr std::uint64_t fileLimit = 1u << 20;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string foldToLower(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Index of the first character of chars (any of them; none when chars is
// null) or of a ';' that directly follows a whitespace character, searching
// from begin; text.size() when neither occurs.
size_t findCharsOrComment(const std::string& text, size_t begin, const char* chars)
{
    bool wasSpace = false;
    size_t i = begin;
    for (; i < text.size(); ++i)
    {
        char c = text[i];
        if (chars != nullptr && std::strchr(chars, c) != nullptr)
            break;
        if (wasSpace && c == ';')
            break;
        wasSpace = isSpace(c);
    }
    return i;
}

std::string rightTrimmed(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && isSpace(text[end - 1]))
        --end;
    return text.substr(0, end);
}

size_t skipSpace(const std::string& text, size_t i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}
} // namespace

namespace
{
// Reads one line with the rules of a text-mode stream read into a fixed
// buffer: at most 511 characters, the line feed kept, a carriage return
// directly before a line feed dropped. A zero byte ends the line's text as
// it would for a C string; the bytes after it up to the line's end are
// consumed with it. get() returns a byte or EOF, peek() looks ahead.
template <typename Get, typename Peek> bool readLine(std::string& line, Get get, Peek peek)
{
    line.clear();
    bool any = false;
    while (line.size() < lineBufferSize - 1)
    {
        int c = get();
        if (c == EOF)
            break;
        if (c == '\r' && peek() == '\n')
            continue;
        any = true;
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    size_t zero = line.find('\0');
    if (zero != std::string::npos)
        line.resize(zero);
    return any;
}

class FileLines
{
public:
    explicit FileLines(std::FILE* file) : file_(file) {}
    bool next(std::string& line)
    {
        // A stop request ends the read: the program is going, and the
        // half-read file counts as unreadable.
        if (os::stopRequested())
        {
            abandoned_ = true;
            return false;
        }
        return readLine(
            line, [this] { return get(); },
            [this]
            {
                int c = std::fgetc(file_);
                if (c != EOF)
                    std::ungetc(c, file_);
                return c;
            });
    }

    // True when the file ran past fileLimit (it may have grown since its
    // size was checked) or a stop request cut the read short.
    bool abandoned() const { return abandoned_; }

private:
    int get()
    {
        if (abandoned_)
            return EOF;
        int c = std::fgetc(file_);
        if (c != EOF && ++bytesRead_ > fileLimit)
        {
            abandoned_ = true;
            return EOF;
        }
        return c;
    }

    std::FILE* file_;
    std::uint64_t bytesRead_ = 0;
    bool abandoned_ = false;
};

class TextLines
{
public:
    TextLines(const char* data, size_t size) : data_(data), size_(size) {}
    bool next(std::string& line)
    {
        return readLine(
            line, [this] { return position_ < size_ ? static_cast<unsigned char>(data_[position_++]) : EOF; },
            [this] { return position_ < size_ ? static_cast<unsigned char>(data_[position_]) : EOF; });
    }

private:
    const char* data_;
    size_t size_;
    size_t position_ = 0;
};

// Follows the bytes of an 8-bit file as UTF-8, line by line, and keeps the
// number of the first line holding a byte sequence that is not UTF-8 (text
// saved in a Windows code page, say). The bytes are fed as the file holds
// them, so a character split where a long line is cut is still whole.
class Utf8Check
{
public:
    void feed(const std::string& line, std::int32_t lineNumber)
    {
        for (char c : line)
            feed(static_cast<unsigned char>(c), lineNumber);
    }
    // At the end of the text: a sequence left open is not UTF-8 either.
    void finish(std::int32_t lineNumber)
    {
        if (pending_ > 0)
            mark(lineNumber);
    }
    std::int32_t firstBadLine() const { return firstBadLine_; }

private:
    void feed(unsigned char c, std::int32_t lineNumber)
    {
        if (pending_ > 0)
        {
            if ((c & 0xC0) == 0x80)
            {
                codePoint_ = (codePoint_ << 6) | (c & 0x3F);
                if (--pending_ == 0 && (codePoint_ < minimum_ || codePoint_ > 0x10FFFF ||
                                        (codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF)))
                    mark(lineNumber);
                return;
            }
            pending_ = 0;
            mark(lineNumber);
        }
        if (c < 0x80)
            return;
        if (c >= 0xC2 && c <= 0xDF)
            start(c & 0x1F, 1, 0x80);
        else if (c >= 0xE0 && c <= 0xEF)
            start(c & 0x0F, 2, 0x800);
        else if (c >= 0xF0 && c <= 0xF4)
            start(c & 0x07, 3, 0x10000);
        else
            mark(lineNumber);
    }
    void start(std::uint32_t bits, int pending, std::uint32_t minimum)
    {
        codePoint_ = bits;
        pending_ = pending;
        minimum_ = minimum;
    }
    void mark(std::int32_t lineNumber)
    {
        if (firstBadLine_ == 0)
            firstBadLine_ = lineNumber;
    }

    std::uint32_t codePoint_ = 0;
    std::uint32_t minimum_ = 0;
    int pending_ = 0;
    std::int32_t firstBadLine_ = 0;
};

void appendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out += static_cast<char>(codePoint);
    }
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

enum class Utf16
{
    None,
    LittleEndian,
    BigEndian
};

// Notepad's "Unicode" and "Unicode big endian" files start with a UTF-16
// byte order mark.
Utf16 utf16ByteOrder(const unsigned char* bytes, size_t size)
{
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return Utf16::LittleEndian;
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return Utf16::BigEndian;
    return Utf16::None;
}

// UTF-16 text after its byte order mark, as UTF-8. An unpaired surrogate, or
// a last byte without its partner, becomes U+FFFD; the number of the first
// line holding one goes to badLine (0 when there is none).
std::string decodeUtf16(const unsigned char* bytes, size_t size, Utf16 order, std::int32_t& badLine)
{
    std::string out;
    out.reserve(size);
    badLine = 0;
    std::int32_t line = 1;
    const auto unitAt = [&](size_t i)
    {
        return order == Utf16::LittleEndian ? static_cast<std::uint32_t>(bytes[i] | bytes[i + 1] << 8)
                                            : static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    };
    const auto bad = [&]()
    {
        appendUtf8(out, 0xFFFD);
        if (badLine == 0)
            badLine = line;
    };
    size_t i = 2;
    while (i + 1 < size)
    {
        std::uint32_t unit = unitAt(i);
        i += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size && unitAt(i) >= 0xDC00 && unitAt(i) <= 0xDFFF)
        {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i) - 0xDC00));
            i += 2;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            bad();
        }
        else
        {
            appendUtf8(out, unit);
            if (unit == '\n')
                ++line;
        }
    }
    if (i < size)
        bad();
    return out;
}

void reportUndecodable(const char* source, Utf16 order, std::int32_t line)
{
    if (line == 0)
        return;
    if (order == Utf16::None)
        logError("Text that is not UTF-8 in %s, line %d: save the file as UTF-8 or Unicode", source,
                 static_cast<int>(line));
    else
        logError("Text that is not UTF-16 in %s, line %d: read as the replacement character", source,
                 static_cast<int>(line));
}
} // namespace

std::string INIReader::ComposeKey(const std::string& section, const std::string& name, bool fold)
{
    std::string key = section.empty() ? name : section + "." + name;
    return fold ? foldToLower(std::move(key)) : key;
}

template <typename LineSource> std::int32_t INIReader::parse(LineSource& source)
{
    Utf8Check utf8;
    std::string line;
    std::string section;
    std::string previousName;
    std::int32_t lineNumber = 0;

    while (source.next(line))
    {
        ++lineNumber;
        utf8.feed(line, lineNumber);
        size_t begin = 0;
        if (lineNumber == 1 && line.size() >= 3 && static_cast<unsigned char>(line[0]) == 0xEF &&
            static_cast<unsigned char>(line[1]) == 0xBB && static_cast<unsigned char>(line[2]) == 0xBF)
            begin = 3;

        // Whether the text began with whitespace decides continuation lines;
        // the byte order mark counts as nothing here.
        std::string text = rightTrimmed(line.substr(begin));
        size_t start = skipSpace(text, 0);
        bool indented = start > 0;
        text.erase(0, start);

        if (text.empty())
            continue;
        if (text[0] == ';' || text[0] == '#')
            continue;

        if (!previousName.empty() && indented)
        {
            store(section, previousName, text);
        }
        else if (text[0] == '[')
        {
            size_t end = findCharsOrComment(text, 1, "]");
            if (end < text.size() && text[end] == ']')
            {
                section = text.substr(1, std::min(end - 1, nameLimit));
                previousName.clear();
            }
            else if (parseError_ == 0)
            {
                parseError_ = lineNumber;
            }
        }
        else
        {
            size_t separator = findCharsOrComment(text, 0, "=");
            if (separator >= text.size() || text[separator] != '=')
                separator = findCharsOrComment(text, 0, ":");
            if (separator < text.size() && (text[separator] == '=' || text[separator] == ':'))
            {
                std::string name = rightTrimmed(text.substr(0, separator));
                std::string value = text.substr(skipSpace(text, separator + 1));
                value = rightTrimmed(value.substr(0, findCharsOrComment(value, 0, nullptr)));
                store(section, name, value);
                previousName = name.substr(0, nameLimit);
            }
            else if (parseError_ == 0)
            {
                parseError_ = lineNumber;
            }
        }
    }
    utf8.finish(lineNumber);
    return utf8.firstBadLine();
}

void INIReader::store(const std::string& section, const std::string& name, const std::string& value)
{
    std::string& stored = values_[ComposeKey(section, name, foldKeys_)];
    if (!stored.empty())
        stored += '\n';
    stored += value;
}

std::shared_ptr<INIReader> INIReader::parseFile(const std::string& path)
{
    std::shared_ptr<INIReader> reader(new (std::nothrow) INIReader());
    if (!reader)
        return reader;
    // Only a regular file of bounded length is opened: a folder cannot be
    // read, a pipe without a writer would block the open, and a device may
    // never end.
    os::ReadCheck check;
    std::FILE* file = os::openRegularFile(path, "rb", fileLimit, check);
    if (file == nullptr)
    {
        reader->parseError_ = -1;
        return reader;
    }

    // UTF-16 is read whole and in binary: a text-mode read would take the
    // byte pairs 0D 0A and the byte 1A inside its characters for a line end
    // and the end of the file.
    unsigned char head[2] = {0, 0};
    const size_t headSize = std::fread(head, 1, sizeof head, file);
    const Utf16 order = utf16ByteOrder(head, headSize);
    if (order != Utf16::None)
    {
        std::string bytes(reinterpret_cast<const char*>(head), headSize);
        char chunk[4096];
        size_t got = 0;
        while (bytes.size() <= fileLimit && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, got);
        const bool readWhole = !std::ferror(file) && bytes.size() <= fileLimit && !os::stopRequested();
        std::fclose(file);
        if (!readWhole)
        {
            reader->parseError_ = -1;
            return reader;
        }
        std::int32_t badLine = 0;
        const std::string text =
            decodeUtf16(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), order, badLine);
        TextLines lines(text.data(), text.size());
        reader->parse(lines);
        reportUndecodable(path.c_str(), order, badLine);
        return reader;
    }
    std::fclose(file);

    file = os::openRegularFile(path, "rt", fileLimit, check);
    if (file == nullptr)
    {
        reader->parseError_ = -1;
        return reader;
    }
    FileLines lines(file);
    const std::int32_t badLine = reader->parse(lines);
    // A read error, an overlong file or a read cut short is an unreadable
    // file, not an empty or partial one.
    if (std::ferror(file) || lines.abandoned())
    {
        reader->values_.clear();
        reader->parseError_ = -1;
    }
    else
    {
        reportUndecodable(path.c_str(), Utf16::None, badLine);
    }
    std::fclose(file);
    return reader;
}

std::shared_ptr<INIReader> INIReader::parseText(const char* data, std::size_t size)
{
    std::shared_ptr<INIReader> reader(new (std::nothrow) INIReader());
    if (!reader)
        return reader;
    if (data == nullptr)
        size = 0;
    const Utf16 order = utf16ByteOrder(reinterpret_cast<const unsigned char*>(data), size);
    std::int32_t badLine = 0;
    if (order != Utf16::None)
    {
        const std::string text =
            decodeUtf16(reinterpret_cast<const unsigned char*>(data), size, order, badLine);
        TextLines lines(text.data(), text.size());
        reader->parse(lines);
    }
    else
    {
        TextLines lines(data, size);
        badLine = reader->parse(lines);
    }
    reportUndecodable("text", order, badLine);
    return reader;
}

std::shared_ptr<INIReader> INIReader::create(const std::string& path)
{
    std::shared_ptr<INIReader> reader = parseFile(path);
    if (!reader || reader->parseError_ != 0)
        return nullptr;
    return reader;
}

std::shared_ptr<INIReader> INIReader::createFromText(const char* data, std::size_t size)
{
    std::shared_ptr<INIReader> reader = parseText(data, size);
    if (!reader || reader->parseError_ != 0)
        return nullptr;
    return reader;
}

std::string INIReader::GetValue(const std::string& section, const std::string& name,
                                const std::string& defaultValue) const
{
    auto found = values_.find(ComposeKey(section, name, foldKeys_));
    return found == values_.end() ? defaultValue : found->second;
}

std::int32_t INIReader::GetInteger(const std::string& section, const std::string& name,
                                   std::int32_t defaultValue) const
{
    std::string text = GetValue(section, name, std::string());
    if (text.empty())
        return defaultValue;
    std::int32_t value = 0;
    switch (parseDecimalInt32(text, value))
    {
    case ConversionStatus::Ok:
        return value;
    case ConversionStatus::Invalid:
        logError("GetInteger: Error %s", "invalid stol argument");
        break;
    case ConversionStatus::OutOfRange:
        logError("GetInteger: Error %s", "stol argument out of range");
        break;
    }
    return defaultValue;
}

double INIReader::GetReal(const std::string& section, const std::string& name, double defaultValue) const
{
    std::string text = GetValue(section, name, std::string());
    if (text.empty())
        return defaultValue;
    double value = 0.0;
    switch (parseDecimalDouble(text, value))
    {
    case ConversionStatus::Ok:
        return value;
    case ConversionStatus::Invalid:
        logError("GetReal: Error %s", "invalid stod argument");
        break;
    case ConversionStatus::OutOfRange:
        logError("GetReal: Error %s", "stod argument out of range");
        break;
    }
    return defaultValue;
}

bool INIReader::GetFlag(const std::string& section, const std::string& name, bool defaultValue) const
{
    std::string text = GetValue(section, name, std::string());
    if (text.empty())
        return defaultValue;
    text = foldToLower(text);
    if (text == "true" || text == "yes" || text == "on" || text == "1")
        return true;
    if (text == "false" || text == "no" || text == "off" || text == "0")
        return false;
    return defaultValue;
}
