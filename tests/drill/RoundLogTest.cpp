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
    record.delayOffset = 0.17f;
    RoundRow hit;
    hit.shooter = 1;
    hit.time = 0.4125f;
    hit.outcome = "hit";
    hit.shots = 2;
    hit.cameraStamp = 123456789012345;
    hit.turnOnStamp = 123456000000000;
    RoundRow none;
    none.shooter = 2;
    none.outcome = "no shot";
    RoundRow early;
    early.shooter = 3;
    early.outcome = "false start";
    early.shots = 1;
    early.cameraStamp = 99;
    record.rows = {hit, none, early};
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
    ASSERT_EQ(rows.size(), 5u);
    std::stringstream header(std::string(RoundLog::header) + ",");
    std::vector<std::string> names;
    for (std::string name; std::getline(header, name, ',');)
        names.push_back(name);
    EXPECT_EQ(rows[0], names);
    ASSERT_EQ(names.size(), 11u);
    const std::vector<std::vector<std::string>> expected = {
        {"2026-03-07 14:05:09", "1", "drill", "1", "0.412", "hit", "2", "3.251", "0.170", "123456789012345",
         "123456000000000"},
        {"2026-03-07 14:05:09", "1", "drill", "2", "", "no shot", "0", "3.251", "0.170", "", ""},
        {"2026-03-07 14:05:09", "1", "drill", "3", "", "false start", "1", "3.251", "0.170", "99", ""},
        {"2026-03-07 23:59:58", "2", "practice", "1", "0.412", "hit", "2", "3.251", "0.170",
         "123456789012345", "123456000000000"},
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
        ASSERT_EQ(rows.size(), 4u) << file;
        EXPECT_EQ(rows[0][0], "Date time") << file;
    }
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
    ASSERT_EQ(rows.size(), 10u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][1], std::to_string((i - 1) / 3 + 1)) << "row " << i;
    EXPECT_EQ(loggedErrors().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists("Results/pending.csv"))
        << "nothing waits, so no list of waiting rows";
}

} // namespace
