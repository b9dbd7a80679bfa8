// The day's results file on real files: rows read back as a spreadsheet
// would split them, a header only at the top of a new file, rounds appended
// whole, a new file each day, and a folder that cannot be written logged
// once while later rounds still try.

#include "drill/RoundLog.h"
#include "tests/config/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::tm day(int year, int month, int mday, int hour = 14, int minute = 5, int second = 9)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = mday;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

RoundRecord sampleRound(int round, const std::tm& when)
{
    RoundRecord record;
    record.localTime = when;
    record.round = round;
    record.randomDelay = 3.2507f;
    record.startToTurn = 5.2507f;
    record.delayOffset = 0.17f;
    record.cameraLagMs = 42.25f;
    // A 10 MHz counter, as on most Windows PCs: the file still says ns.
    record.ticksPerSecond = 10000000;
    RoundRow hit;
    hit.shooter = 1;
    hit.time = 0.4125f;
    hit.outcome = RoundOutcome::Hit;
    hit.shots = 2;
    hit.cameraStamp = 1234567890123;
    hit.turnOnStamp = 1234560000000;
    RoundRow none;
    none.shooter = 2;
    none.outcome = RoundOutcome::NoShot;
    none.turnOnStamp = 1234560000000;
    RoundRow early;
    early.shooter = 3;
    early.outcome = RoundOutcome::FalseStart;
    early.shots = 2;
    early.falseStartStamp = 1234559990000;
    early.cameraStamp = 1234562000000;
    early.turnOnStamp = 1234560000000;
    RoundRow body;
    body.shooter = 4;
    body.outcome = RoundOutcome::NoScore;
    body.shots = 1;
    body.turnOnStamp = 1234560000000;
    RoundRow left;
    left.shooter = 5;
    left.outcome = RoundOutcome::Cancelled;
    record.rows = {hit, none, early, body, left};
    return record;
}

// The file split into lines (CRLF ends) and fields (commas).
std::vector<std::vector<std::string>> readCsv(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CRLF at the end of the file";
        if (end == std::string::npos)
            break;
        std::vector<std::string> fields;
        std::stringstream line(text.substr(start, end - start) + ",");
        std::string field;
        while (std::getline(line, field, ','))
            fields.push_back(field);
        rows.push_back(fields);
        start = end + 2;
    }
    return rows;
}

TEST(RoundLogTest, RoundsAppendUnderOneHeaderAndReadBackField)
{
    LoggingScratchDirectory scratch;
    RoundLog log;
    const std::tm when = day(2026, 3, 7);
    ASSERT_TRUE(log.append(sampleRound(1, when)));
    RoundRecord practice = sampleRound(2, day(2026, 3, 7, 23, 59, 58));
    practice.practice = true;
    practice.rows.resize(1);
    ASSERT_TRUE(log.append(practice));

    EXPECT_EQ(log.pathFor(when), "Results/2026-03-07.csv");
    const auto rows = readCsv("Results/2026-03-07.csv");
    ASSERT_EQ(rows.size(), 7u);
    std::stringstream header(std::string(RoundLog::header) + ",");
    std::vector<std::string> names;
    for (std::string name; std::getline(header, name, ',');)
        names.push_back(name);
    EXPECT_EQ(rows[0], names);
    ASSERT_EQ(names.size(), 13u);
    const std::string ns = "123456000000000";
    const std::vector<std::vector<std::string>> expected = {
        {"2026-03-07 14:05:09", "1", "drill", "1", "0.412", "hit", "2", "5.251", "0.170", "123456789012300",
         "", ns, "42.2"},
        {"2026-03-07 14:05:09", "1", "drill", "2", "", "no shot", "0", "5.251", "0.170", "", "", ns, "42.2"},
        {"2026-03-07 14:05:09", "1", "drill", "3", "", "false start", "2", "5.251", "0.170",
         "123456200000000", "123455999000000", ns, "42.2"},
        {"2026-03-07 14:05:09", "1", "drill", "4", "", "no score", "1", "5.251", "0.170", "", "", ns, "42.2"},
        {"2026-03-07 14:05:09", "1", "drill", "5", "", "cancelled", "0", "5.251", "0.170", "", "", "",
         "42.2"},
        {"2026-03-07 23:59:58", "2", "practice", "1", "0.412", "hit", "2", "5.251", "0.170",
         "123456789012300", "", ns, "42.2"},
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rows[i + 1], expected[i]) << "row " << i + 1;
    EXPECT_TRUE(loggedErrors().empty());
}

TEST(RoundLogTest, EachDayHasItsOwnFileWithItsOwnHeader)
{
    LoggingScratchDirectory scratch;
    RoundLog log;
    ASSERT_TRUE(log.append(sampleRound(1, day(2026, 12, 31, 23, 59, 59))));
    ASSERT_TRUE(log.append(sampleRound(2, day(2027, 1, 1, 0, 0, 1))));
    for (const char* file : {"Results/2026-12-31.csv", "Results/2027-01-01.csv"})
    {
        const auto rows = readCsv(file);
        ASSERT_EQ(rows.size(), 6u) << file;
        EXPECT_EQ(rows[0][0], "Date time") << file;
    }
}

TEST(RoundLogTest, ADayFileBegunInTicksGoesOnInItsOwnColumnsAndTheNextDayHasTheNewHeader)
{
    LoggingScratchDirectory scratch;
    std::filesystem::create_directory("Results");
    const std::string old = std::string(RoundLog::ticksHeader) +
                            "\r\n2026-03-07 09:00:00,1,drill,1,0.300,hit,1,2.500,0.000,900,600\r\n";
    std::ofstream("Results/2026-03-07.csv", std::ios::binary) << old;
    RoundLog log;
    ASSERT_TRUE(log.append(sampleRound(4, day(2026, 3, 7))));
    ASSERT_TRUE(log.append(sampleRound(1, day(2026, 3, 8))));

    std::ifstream in("Results/2026-03-07.csv", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str().substr(0, old.size()), old) << "the old rows were rewritten";
    const auto rows = readCsv("Results/2026-03-07.csv");
    ASSERT_EQ(rows.size(), 7u) << "one header, the old row and five new ones";
    // The old columns: the random delay, one stamp column (the early shot
    // for a false start), counter ticks.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"2026-03-07 14:05:09", "4", "drill", "1", "0.412", "hit",
                                                 "2", "3.251", "0.170", "1234567890123", "1234560000000"}));
    EXPECT_EQ(rows[4][5], "false start");
    EXPECT_EQ(rows[4][9], "1234559990000");
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), 11u);

    const auto next = readCsv("Results/2026-03-08.csv");
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0].size(), 13u);
    EXPECT_EQ(next[0][11], "Turn-on stamp (ns)");
}

TEST(RoundLogTest, StampsBecomeNanosecondsAtEveryCounterRate)
{
    struct Case
    {
        int64_t ticks, rate, ns;
    };
    const Case cases[] = {
        {123456789, 1000000000, 123456789}, // the Linux counter is nanoseconds already
        {10000001, 10000000, 1000000100},   // 10 MHz: 100 ns a tick
        {3579545LL * 3600 * 24 * 400, 3579545, 3600LL * 24 * 400 * 1000000000}, // 400 days of uptime
        {3579546, 3579545, 1000000279}, // a rate that does not divide 10^9
        {-1, 10000000, -1},             // no stamp stays none
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundLog::nanoseconds(c.ticks, c.rate), c.ns) << c.ticks << " ticks at " << c.rate << " Hz";
}

TEST(RoundLogTest, AnUnwritableFolderIsLoggedOnceAndItsRoundsGoInFirstOnceItCanBeWritten)
{
    LoggingScratchDirectory scratch;
    // A file where the folder should be: nothing can be made inside it,
    // whoever runs the test.
    std::ofstream("Results") << "not a folder";
    RoundLog log;
    const std::tm when = day(2026, 5, 1);
    EXPECT_FALSE(log.append(sampleRound(1, when)));
    EXPECT_FALSE(log.append(sampleRound(2, when)));
    EXPECT_EQ(log.roundsWaiting(), 2u);
    const std::vector<std::string> errors = loggedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Results/2026-05-01.csv"), std::string::npos) << errors[0];

    // Once the folder can be made the waiting rounds land before the new
    // one, under one header.
    std::filesystem::remove("Results");
    EXPECT_TRUE(log.append(sampleRound(3, when)));
    EXPECT_EQ(log.roundsWaiting(), 0u);
    const auto rows = readCsv("Results/2026-05-01.csv");
    const size_t perRound = sampleRound(1, when).rows.size();
    ASSERT_EQ(rows.size(), 1 + 3 * perRound);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][1], std::to_string((i - 1) / perRound + 1)) << "row " << i;
    EXPECT_EQ(loggedErrors().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists("Results/pending.csv"))
        << "nothing waits, so no list of waiting rows";
}

} // namespace
