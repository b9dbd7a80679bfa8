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
} // namespace

std::string INIReader::ComposeKey(const std::string& section, const std::string& name, bool fold)
{
    std::string key = section.empty() ? name : section + "." + name;
    return fold ? foldToLower(std::move(key)) : key;
}

template <typename LineSource> void INIReader::parse(LineSource& source)
{
    std::string line;
    std::string section;
    std::string previousName;
    std::int32_t lineNumber = 0;

    while (source.next(line))
    {
        ++lineNumber;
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
    std::FILE* file = os::openRegularFile(path, "rt", fileLimit, check);
    if (file == nullptr)
    {
        reader->parseError_ = -1;
        return reader;
    }
    FileLines lines(file);
    reader->parse(lines);
    // A read error, an overlong file or a read cut short is an unreadable
    // file, not an empty or partial one.
    if (std::ferror(file) || lines.abandoned())
    {
        reader->values_.clear();
        reader->parseError_ = -1;
    }
    std::fclose(file);
    return reader;
}

std::shared_ptr<INIReader> INIReader::parseText(const char* data, std::size_t size)
{
    std::shared_ptr<INIReader> reader(new (std::nothrow) INIReader());
    if (!reader)
        return reader;
    TextLines lines(data, data == nullptr ? 0 : size);
    reader->parse(lines);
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
