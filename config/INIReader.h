#pragma once
// Reader for every INI file of the program. It is strict about syntax: one
// malformed line rejects the whole file, and create() then gives an empty
// pointer (without logging) so the user works with its defaults. It is
// lenient about values: a lookup never fails; a value that does not convert
// is logged and the caller's default returned. A reader is filled once and
// never changed, so shared pointers to it may be copied freely.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class INIReader
{
public:
    // Parses the file; empty pointer when it cannot be opened or holds a
    // malformed line. Text is UTF-8 (a byte order mark allowed), or UTF-16
    // of either byte order when it starts with its byte order mark, as
    // Windows' Notepad saves "Unicode"; text that is neither is logged with
    // its line number and read as it stands (UTF-16 with U+FFFD in place of
    // what does not decode). Only a regular file of at most 1 MiB is read: a folder,
    // a device, a pipe or a longer file counts as unreadable, and so does a
    // file whose read a stop signal (os/Signals.h) cut short.
    static std::shared_ptr<INIReader> create(const std::string& path);

    // The same rules on text already in memory (tests, fuzzing).
    static std::shared_ptr<INIReader> createFromText(const char* data, std::size_t size);

    // 0 when every line was well formed, -1 when the file could not be
    // opened, else the number (from 1) of the first malformed line.
    std::int32_t ParseError() const { return parseError_; }

    std::string GetValue(const std::string& section, const std::string& name,
                         const std::string& defaultValue) const;
    std::int32_t GetInteger(const std::string& section, const std::string& name,
                            std::int32_t defaultValue) const;
    double GetReal(const std::string& section, const std::string& name, double defaultValue) const;
    bool GetFlag(const std::string& section, const std::string& name, bool defaultValue) const;

    // Every key ("section.name", folded to lower case) with its value, in
    // key order.
    const std::map<std::string, std::string>& ValueMap() const { return values_; }

    // "section.name", or the name alone for the empty section; with fold set
    // the letters A-Z become a-z (other bytes stay).
    static std::string ComposeKey(const std::string& section, const std::string& name, bool fold);

    // Parse outcome on its own, for callers that want the line number of a
    // rejected file; never empty.
    static std::shared_ptr<INIReader> parseFile(const std::string& path);
    static std::shared_ptr<INIReader> parseText(const char* data, std::size_t size);

    INIReader(const INIReader&) = delete;
    INIReader& operator=(const INIReader&) = delete;

private:
    INIReader() = default;
    // LineSource: anything with bool next(std::string& line); the file and
    // the in-memory form share every rule of the parse. Returns the number
    // of the first line that is not UTF-8, 0 when every line is.
    template <typename LineSource> std::int32_t parse(LineSource& source);
    void store(const std::string& section, const std::string& name, const std::string& value);

    std::int32_t parseError_ = 0;
    std::map<std::string, std::string> values_;
    bool foldKeys_ = true;
};
