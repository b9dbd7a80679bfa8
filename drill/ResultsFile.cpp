#include "drill/ResultsFile.h"

#include "log/Log.h"
#include "os/Files.h"

#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

const char* const lineEnd = "\r\n";
// The first column of pending.csv names the day's file the row belongs to.
const char* const pendingFirstColumn = "File";

// Reading back a results file or pending.csv: a day of a busy range is a
// few hundred kilobytes; anything far beyond is not ours to read whole.
constexpr std::uint64_t readLimit = 64ull << 20;

bool readRegularFile(const std::string& path, std::string& text)
{
    std::uint64_t size = 0;
    if (!os::regularFileSize(path, size) || size > readLimit)
        return false;
    std::FILE* file = os::openFile(path, "rb");
    if (file == nullptr)
        return false;
    text.assign(static_cast<std::size_t>(size), '\0');
    const std::size_t got = size > 0 ? std::fread(&text[0], 1, text.size(), file) : 0;
    std::fclose(file);
    text.resize(got);
    return true;
}

// The lines of a text with CR LF or LF ends; a last line without an end
// counts too.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// A name pending.csv may send rows to: a plain file name in the folder,
// never a path out of it, never pending.csv itself.
bool acceptableFileName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." && name != ".." &&
           name != ResultsFile::pendingName;
}

const char* reasonFor(os::AppendStatus status)
{
    switch (status)
    {
    case os::AppendStatus::Busy:
        return "it cannot be opened now; another program may hold it";
    case os::AppendStatus::NotRegular:
        return "it is not a regular file";
    default:
        return "it could not be written whole; the disk may be full";
    }
}

} // namespace

ResultsFile::ResultsFile(std::string folder, std::string header)
    : folder_(std::move(folder)), header_(std::move(header))
{
}

ResultsFile::~ResultsFile()
{
    if (flush())
        return;
    const std::string pending = pathOf(pendingName);
    if (pendingOnDisk_ && !pendingChanged_)
        logError("%u rounds could not be written to their results file; they wait in %s for the next start",
                 static_cast<unsigned>(waiting_.size()), pending.c_str());
    else
        logError("%u rounds could not be written to their results file nor kept in %s; they are lost",
                 static_cast<unsigned>(waiting_.size()), pending.c_str());
}

std::string ResultsFile::pathOf(const std::string& fileName) const
{
    return folder_ + "/" + fileName;
}

bool ResultsFile::append(const std::string& fileName, const std::string& rows)
{
    // Rows left by an earlier run go first, before this run's.
    loadPending();
    waiting_.push_back(Round{fileName, rows});
    pendingChanged_ = true;
    // This round is the last in the queue: on the disk once nothing waits.
    return flush();
}

bool ResultsFile::flush()
{
    loadPending();
    while (!waiting_.empty())
    {
        const Round& round = waiting_.front();
        const std::string path = pathOf(round.fileName);
        if (!os::isDirectory(folder_))
            os::createDirectory(folder_);
        const os::AppendResult result = os::appendWhole(path, header_ + lineEnd, round.rows);
        if (result.status != os::AppendStatus::Appended)
        {
            if (!failing_)
                logError("Unable to write the round results to %s: %s. The rounds are kept and written "
                         "in order when it can be.",
                         path.c_str(), reasonFor(result.status));
            failing_ = true;
            break;
        }
        if (result.lineEndAdded && !lineEndReported_)
        {
            lineEndReported_ = true;
            logError("%s did not end with a line end (an earlier write was cut short); one was added "
                     "before the new rows",
                     path.c_str());
        }
        waiting_.pop_front();
        pendingChanged_ = true;
    }
    if (waiting_.empty())
        failing_ = false;
    if (pendingChanged_)
        storePending();
    return waiting_.empty();
}

void ResultsFile::loadPending()
{
    if (pendingLoaded_)
        return;
    pendingLoaded_ = true;
    std::string text;
    if (!readRegularFile(pathOf(pendingName), text))
        return;
    pendingOnDisk_ = true;
    // A run that died between writing rows and rewriting pending.csv left
    // rows here that are already in their file; each row names its round
    // and the second it ended, so one found there went in before.
    std::vector<std::pair<std::string, std::unordered_set<std::string>>> written;
    const auto alreadyIn = [&](const std::string& fileName, const std::string& row)
    {
        for (const auto& file : written)
            if (file.first == fileName)
                return file.second.count(row) > 0;
        std::string content;
        readRegularFile(pathOf(fileName), content);
        std::vector<std::string> lines = linesOf(content);
        written.emplace_back(fileName, std::unordered_set<std::string>(lines.begin(), lines.end()));
        return written.back().second.count(row) > 0;
    };
    std::size_t dropped = 0;
    for (const std::string& line : linesOf(text))
    {
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        const std::string fileName = line.substr(0, comma);
        if (fileName == pendingFirstColumn || !acceptableFileName(fileName))
            continue;
        const std::string row = line.substr(comma + 1);
        if (alreadyIn(fileName, row))
        {
            ++dropped;
            continue;
        }
        // Rows of one file in a row go in as one write, as their rounds did.
        if (!waiting_.empty() && waiting_.back().fileName == fileName)
            waiting_.back().rows += row + lineEnd;
        else
            waiting_.push_back(Round{fileName, row + lineEnd});
    }
    // A list that holds nothing to wait for (every row went in, or only its
    // header is left) goes at the first try.
    pendingChanged_ = dropped > 0 || waiting_.empty();
}

void ResultsFile::storePending()
{
    const std::string path = pathOf(pendingName);
    if (waiting_.empty())
    {
        if (pendingOnDisk_)
            os::deleteFile(path);
        pendingOnDisk_ = os::isFile(path);
        pendingChanged_ = pendingOnDisk_;
        return;
    }
    std::string text = std::string(pendingFirstColumn) + "," + header_ + lineEnd;
    for (const Round& round : waiting_)
        for (const std::string& row : linesOf(round.rows))
            text += round.fileName + "," + row + lineEnd;
    if (!os::isDirectory(folder_))
        os::createDirectory(folder_);
    // Whole or not at all: a kill while it is written leaves the list as it
    // was, never half of it.
    if (os::replaceFileContents(path, text.data(), text.size()))
    {
        pendingOnDisk_ = true;
        pendingChanged_ = false;
    }
}
