#include "drill/RoundLog.h"

#include "os/Files.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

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

std::string integer(int64_t value)
{
    if (value < 0)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

} // namespace

const char* roundOutcomeName(RoundOutcome outcome)
{
    switch (outcome)
    {
    case RoundOutcome::NoShot:
        return "no shot";
    case RoundOutcome::NoScore:
        return "no score";
    case RoundOutcome::Hit:
        return "hit";
    case RoundOutcome::FalseStart:
        return "false start";
    case RoundOutcome::Cancelled:
        return "cancelled";
    }
    return "";
}

int64_t RoundLog::nanoseconds(int64_t ticks, int64_t ticksPerSecond)
{
    if (ticks < 0)
        return -1;
    if (ticksPerSecond <= 0)
        return -1;
    constexpr int64_t perSecond = 1000000000;
    // Whole seconds and the rest apart: ticks times 10^9 overflows after a
    // few hours of uptime at 10 MHz.
    const int64_t whole = ticks / ticksPerSecond;
    const int64_t rest = ticks % ticksPerSecond;
    return whole * perSecond + rest * perSecond / ticksPerSecond;
}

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

RoundLog::Layout RoundLog::layoutOf(const std::string& path)
{
    Layout layout = Layout::Nanoseconds;
    // Only a regular file is opened: a pipe in its place would wait for a
    // writer (the writer refuses such a place anyway).
    uint64_t size = 0;
    if (!os::regularFileSize(path, size))
        return layout;
    if (std::FILE* in = os::openFile(path, "rb"))
    {
        char line[512] = {};
        const size_t want = std::strlen(ticksHeader);
        const size_t got = std::fread(line, 1, want, in);
        if (got == want && std::memcmp(line, ticksHeader, want) == 0)
            layout = Layout::Ticks;
        std::fclose(in);
    }
    return layout;
}

std::string RoundLog::formatRows(const RoundRecord& record, Layout layout)
{
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &record.localTime);
    const int64_t rate = record.ticksPerSecond;
    std::string rows;
    for (const RoundRow& row : record.rows)
    {
        rows += when;
        rows += ',' + std::to_string(record.round);
        rows += record.practice ? ",practice" : ",drill";
        rows += ',' + std::to_string(row.shooter);
        rows += ',' + (row.time >= 0.0f ? seconds(row.time) : std::string());
        rows += ',' + std::string(roundOutcomeName(row.outcome));
        rows += ',' + std::to_string(row.shots);
        if (layout == Layout::Ticks)
        {
            // The old layout had one stamp column: the deciding shot, the
            // early one for a false start.
            rows += ',' + seconds(record.randomDelay);
            rows += ',' + seconds(record.delayOffset);
            rows += ',' +
                    integer(row.outcome == RoundOutcome::FalseStart ? row.falseStartStamp : row.cameraStamp);
            rows += ',' + integer(row.turnOnStamp);
        }
        else
        {
            rows += ',' + seconds(record.startToTurn);
            rows += ',' + seconds(record.delayOffset);
            rows += ',' + integer(nanoseconds(row.cameraStamp, rate));
            rows += ',' + integer(nanoseconds(row.falseStartStamp, rate));
            rows += ',' + integer(nanoseconds(row.turnOnStamp, rate));
            char lag[32];
            std::snprintf(lag, sizeof lag, "%.1f", static_cast<double>(record.cameraLagMs));
            rows += ',' + std::string(lag);
        }
        rows += "\r\n";
    }
    return rows;
}

bool RoundLog::append(const RoundRecord& record)
{
    // A day's file begun by an older drill goes on in its own columns; a
    // new file gets the header (ResultsFile writes it) and the new layout.
    const std::string path = pathFor(record.localTime);
    const Layout layout = layoutOf(path);
    return file_.append(fileName(record.localTime), formatRows(record, layout));
}
