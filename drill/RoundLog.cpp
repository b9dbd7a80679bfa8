#include "drill/RoundLog.h"

#include "log/Log.h"
#include "os/Files.h"

#include <cinttypes>
#include <cstdio>

namespace
{

// Decimals with a point whatever the user's locale: the file must read the
// same on every range.
std::string seconds(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

std::string stamp(int64_t value)
{
    if (value < 0)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

} // namespace

std::string RoundLog::fileName(const std::tm& localTime)
{
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d.csv", &localTime);
    return text;
}

std::string RoundLog::pathFor(const std::tm& localTime) const
{
    return folder_ + "/" + fileName(localTime);
}

std::string RoundLog::formatRows(const RoundRecord& record)
{
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &record.localTime);
    std::string rows;
    for (const RoundRow& row : record.rows)
    {
        rows += when;
        rows += ',' + std::to_string(record.round);
        rows += record.practice ? ",practice" : ",drill";
        rows += ',' + std::to_string(row.shooter);
        rows += ',' + (row.time >= 0.0f ? seconds(row.time) : std::string());
        rows += ',' + std::string(row.outcome);
        rows += ',' + std::to_string(row.shots);
        rows += ',' + seconds(record.randomDelay);
        rows += ',' + seconds(record.delayOffset);
        rows += ',' + stamp(row.cameraStamp);
        rows += ',' + stamp(row.turnOnStamp);
        rows += "\r\n";
    }
    return rows;
}

bool RoundLog::append(const RoundRecord& record)
{
    const std::string path = pathFor(record.localTime);
    if (!os::isDirectory(folder_))
        os::createDirectory(folder_);
    const bool fresh = !os::isFile(path);
    bool written = false;
    // Opened through the os layer, so a results folder named in any script
    // opens on Windows too.
    if (std::FILE* out = os::openFile(path, "ab"))
    {
        std::string text = fresh ? std::string(header) + "\r\n" : std::string();
        text += formatRows(record);
        written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        // Closing hands the bytes to the system before the next round
        // begins, so a crash later cannot take this round with it.
        written = std::fclose(out) == 0 && written;
    }
    if (!written && !failureLogged_)
    {
        failureLogged_ = true;
        logError("Unable to write the round results to %s", path.c_str());
    }
    return written;
}
