#include "drill/RoundLog.h"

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
    return file_.append(fileName(record.localTime), formatRows(record));
}
