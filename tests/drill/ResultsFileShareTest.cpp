// test-backend: win32
// The day's results file held by another program as a spreadsheet holds it
// (read access, others allowed to read only) across two rounds: neither
// round is lost, both wait in pending.csv, and once the file is let go every
// row is in it in round order. A viewer that lets others write does not get
// in the way at all. And the Windows side of a torn last line: CR LF goes in
// before the new rows.

#include "drill/ResultsFile.h"
#include "tests/config/LogCapture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::string header = "Date time,Round,Shooter";
const std::string day = "2027-01-03.csv";

std::string roundRows(int n)
{
    return "2027-01-03 15:38:" + std::to_string(10 + n) + "," + std::to_string(n) + ",1\r\n";
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

HANDLE holdFile(const wchar_t* path, DWORD share)
{
    return CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(ResultsFileShareTest, AFileHeldWithReadOnlySharingKeepsItsRoundsUntilItIsLetGo)
{
    LoggingScratchDirectory scratch;
    ResultsFile file("Results", header);
    ASSERT_TRUE(file.append(day, roundRows(1)));

    HANDLE held = holdFile(L"Results\\2027-01-03.csv", FILE_SHARE_READ);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_FALSE(file.append(day, roundRows(2)));
    EXPECT_FALSE(file.append(day, roundRows(3)));
    EXPECT_EQ(file.roundsWaiting(), 2u);
    const std::string pending = readAll("Results/pending.csv");
    EXPECT_NE(pending.find(day + "," + roundRows(3)), std::string::npos) << pending;
    const std::vector<std::string> errors = loggedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("another program may hold it"), std::string::npos) << errors[0];
    EXPECT_EQ(readAll("Results/" + day), header + "\r\n" + roundRows(1)) << "the held file was not touched";
    CloseHandle(held);

    ASSERT_TRUE(file.append(day, roundRows(4)));
    EXPECT_EQ(readAll("Results/" + day),
              header + "\r\n" + roundRows(1) + roundRows(2) + roundRows(3) + roundRows(4));
    EXPECT_FALSE(std::filesystem::exists("Results/pending.csv"));
}

TEST(ResultsFileShareTest, AReaderThatLetsOthersWriteDoesNotHoldTheRoundsBack)
{
    LoggingScratchDirectory scratch;
    ResultsFile file("Results", header);
    ASSERT_TRUE(file.append(day, roundRows(1)));
    HANDLE viewer = holdFile(L"Results\\2027-01-03.csv", FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(viewer, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_TRUE(file.append(day, roundRows(2)));
    CloseHandle(viewer);
    EXPECT_EQ(readAll("Results/" + day), header + "\r\n" + roundRows(1) + roundRows(2));
    EXPECT_TRUE(loggedErrors().empty());
}

TEST(ResultsFileShareTest, ALastLineWithoutItsEndGetsCrLfBeforeTheNewRows)
{
    LoggingScratchDirectory scratch;
    std::filesystem::create_directory("Results");
    std::ofstream("Results/" + day, std::ios::binary) << header << "\r\n2027-01-03 15:38:10,1,1,0.4";
    ResultsFile file("Results", header);
    ASSERT_TRUE(file.append(day, roundRows(2)));
    ASSERT_TRUE(file.append(day, roundRows(3)));
    EXPECT_EQ(readAll("Results/" + day),
              header + "\r\n2027-01-03 15:38:10,1,1,0.4\r\n" + roundRows(2) + roundRows(3));
    ASSERT_EQ(loggedErrors().size(), 1u);
    EXPECT_NE(loggedErrors()[0].find("line end"), std::string::npos) << loggedErrors()[0];
}

} // namespace
