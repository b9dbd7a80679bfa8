// test-backend: posix
// The round record's way to the disk on real files and real damage: a FIFO,
// a folder or a device where the day's file should be, a file whose last
// line was cut short, a disk that fills up in the middle of a write (a small
// tmpfs), and rows left waiting by a run that ended. Each case ends with
// every row in the file, in round order, every line whole.

#include "drill/ResultsFile.h"
#include "tests/config/LogCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const std::string header = "Date time,Round,Shooter,Time (s)";
const std::string day = "2027-01-03.csv";

// Round n's rows: two shooters, each row naming its round.
std::string roundRows(int n, std::size_t padding = 0)
{
    std::string rows;
    for (int shooter = 1; shooter <= 2; ++shooter)
        rows += "2027-01-03 15:38:" + std::to_string(10 + n) + "," + std::to_string(n) + "," +
                std::to_string(shooter) + ",0.41" + std::string(padding, '7') + "\r\n";
    return rows;
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The round numbers of the file's rows in file order, after checking that
// the file is whole: the header once at the top, every line ending in CR
// LF, every row as wide as the header. A torn line fails the test.
std::vector<int> roundsIn(const fs::path& path)
{
    const std::string text = readAll(path);
    std::vector<int> rounds;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size())
    {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
        {
            ADD_FAILURE() << "the file ends in a line without CR LF: " << text.substr(start);
            break;
        }
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        if (first)
        {
            first = false;
            EXPECT_EQ(line, header) << "the first line is the header";
            continue;
        }
        if (line.rfind("...cut", 0) == 0)
            continue; // the torn line a case planted
        std::vector<std::string> fields;
        std::stringstream split(line + ",");
        for (std::string field; std::getline(split, field, ',');)
            fields.push_back(field);
        EXPECT_EQ(fields.size(), 4u) << "row of the wrong width: " << line;
        EXPECT_NE(line, header) << "a second header";
        if (fields.size() == 4u)
            rounds.push_back(std::stoi(fields[1]));
    }
    return rounds;
}

// Two rows per round, rounds 1..n in order.
std::vector<int> roundsUpTo(int n)
{
    std::vector<int> rounds;
    for (int i = 1; i <= n; ++i)
        rounds.insert(rounds.end(), {i, i});
    return rounds;
}

struct DamageCase
{
    const char* name;
    // Puts the damage in place (working directory: the scratch folder).
    std::function<void()> damage;
    // Takes it away again.
    std::function<void()> repair;
    // What the first failure's report says.
    const char* reason;
};

class ResultsFileDamageTest : public ::testing::TestWithParam<DamageCase>
{
};

// A reader that keeps a FIFO open, so a writer's open would succeed and
// its writes would block once the pipe is full.
int fifoReader = -1;

TEST_P(ResultsFileDamageTest, RoundsWaitWithoutBlockingAndGoInInOrderOnceRepaired)
{
    LoggingScratchDirectory scratch;
    const DamageCase& damage = GetParam();
    {
        ResultsFile file("Results", header);
        ASSERT_TRUE(file.append(day, roundRows(1))) << "an undamaged file takes the first round";
        fs::remove("Results/" + day);
        damage.damage();
        // Neither round may block the drill, nor may it be lost.
        EXPECT_FALSE(file.append(day, roundRows(2)));
        EXPECT_FALSE(file.append(day, roundRows(3)));
        EXPECT_EQ(file.roundsWaiting(), 2u);
        const std::vector<std::string> errors = loggedErrors();
        ASSERT_EQ(errors.size(), 1u) << "one report for the whole spell";
        EXPECT_NE(errors[0].find(damage.reason), std::string::npos) << errors[0];
        damage.repair();
        ASSERT_TRUE(file.append(day, roundRows(4)));
        EXPECT_EQ(file.roundsWaiting(), 0u);
    }
    // Round 1 was taken away with the file; 2 to 4 follow in their order.
    const std::vector<int> expected = {2, 2, 3, 3, 4, 4};
    EXPECT_EQ(roundsIn("Results/" + day), expected);
    EXPECT_FALSE(fs::exists("Results/pending.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ResultsFileDamageTest,
    ::testing::Values(DamageCase{"FifoWithoutReader",
                                 [] { ASSERT_EQ(::mkfifo(("Results/" + day).c_str(), 0666), 0); },
                                 [] { fs::remove("Results/" + day); }, "not a regular file"},
                      DamageCase{"FifoWithAReader",
                                 []
                                 {
                                     ASSERT_EQ(::mkfifo(("Results/" + day).c_str(), 0666), 0);
                                     fifoReader = ::open(("Results/" + day).c_str(), O_RDONLY | O_NONBLOCK);
                                     ASSERT_GE(fifoReader, 0);
                                 },
                                 []
                                 {
                                     ::close(fifoReader);
                                     fs::remove("Results/" + day);
                                 },
                                 "not a regular file"},
                      DamageCase{"FolderInItsPlace", [] { fs::create_directory("Results/" + day); },
                                 [] { fs::remove("Results/" + day); }, "not a regular file"},
                      DamageCase{"LinkToADevice", [] { fs::create_symlink("/dev/zero", "Results/" + day); },
                                 [] { fs::remove("Results/" + day); }, "not a regular file"},
                      DamageCase{"FolderIsAFifo",
                                 []
                                 {
                                     fs::rename("Results", "Results.kept");
                                     ASSERT_EQ(::mkfifo("Results", 0666), 0);
                                 },
                                 []
                                 {
                                     fs::remove("Results");
                                     fs::rename("Results.kept", "Results");
                                 },
                                 "not a regular file"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(ResultsFileTest, ALastLineWithoutItsEndGetsCrLfBeforeTheNewRowsReportedOnce)
{
    LoggingScratchDirectory scratch;
    fs::create_directory("Results");
    // What a disk that filled up left behind an older writer.
    std::ofstream("Results/" + day, std::ios::binary) << header << "\r\n...cut,hit,1,3.237,0.1";
    {
        ResultsFile file("Results", header);
        ASSERT_TRUE(file.append(day, roundRows(1)));
        ASSERT_TRUE(file.append(day, roundRows(2)));
    }
    EXPECT_EQ(roundsIn("Results/" + day), roundsUpTo(2));
    EXPECT_NE(readAll("Results/" + day).find("...cut,hit,1,3.237,0.1\r\n2027"), std::string::npos)
        << "the torn line stays as it was, ended";
    const std::vector<std::string> errors = loggedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("line end"), std::string::npos) << errors[0];
}

TEST(ResultsFileTest, RowsLeftWaitingByARunGoInAtTheNextRunsFirstTryOnceEach)
{
    LoggingScratchDirectory scratch;
    fs::create_directory("Results");
    ASSERT_EQ(::mkfifo(("Results/" + day).c_str(), 0666), 0);
    {
        ResultsFile file("Results", header);
        EXPECT_FALSE(file.append(day, roundRows(1)));
        EXPECT_FALSE(file.append(day, roundRows(2)));
    }
    // The run ended with both rounds kept on the disk, and said so.
    const std::string pending = readAll("Results/pending.csv");
    EXPECT_EQ(pending.rfind("File," + header + "\r\n", 0), 0u) << pending;
    EXPECT_NE(pending.find(day + "," + roundRows(2).substr(0, roundRows(2).find("\r\n"))), std::string::npos)
        << pending;
    const std::vector<std::string> errors = loggedErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("wait in Results/pending.csv"), std::string::npos) << errors[1];

    // The next run: the file is a file again, and round 1 already went in
    // before the last run died (between its write and the list's rewrite).
    fs::remove("Results/" + day);
    std::ofstream("Results/" + day, std::ios::binary) << header << "\r\n" << roundRows(1);
    {
        ResultsFile file("Results", header);
        EXPECT_EQ(file.roundsWaiting(), 0u) << "nothing is read before the first try";
        ASSERT_TRUE(file.append(day, roundRows(3)));
    }
    EXPECT_EQ(roundsIn("Results/" + day), roundsUpTo(3));
    EXPECT_FALSE(fs::exists("Results/pending.csv"));

    // A list left with nothing to wait for goes at the next run's end.
    std::ofstream("Results/pending.csv", std::ios::binary) << "File," << header << "\r\n";
    {
        ResultsFile file("Results", header);
    }
    EXPECT_FALSE(fs::exists("Results/pending.csv"));
    EXPECT_EQ(roundsIn("Results/" + day), roundsUpTo(3));
}

TEST(ResultsFileTest, TheEndOfTheRunWritesWhatWaitsOnceTheFileCanBeWrittenAgain)
{
    LoggingScratchDirectory scratch;
    fs::create_directory("Results");
    ASSERT_EQ(::mkfifo(("Results/" + day).c_str(), 0666), 0);
    {
        ResultsFile file("Results", header);
        EXPECT_FALSE(file.append(day, roundRows(1)));
        EXPECT_FALSE(file.append(day, roundRows(2)));
        // Taken away while the drill shows its menu: no round end comes.
        fs::remove("Results/" + day);
    }
    EXPECT_EQ(roundsIn("Results/" + day), roundsUpTo(2));
    EXPECT_FALSE(fs::exists("Results/pending.csv"));
    EXPECT_EQ(loggedErrors().size(), 1u) << "nothing more to report once the rounds are in";
}

// A tmpfs of a few pages: the disk fills up in the middle of a round's
// write. Needs the right to mount (the test command runs as root).
class SmallDisk
{
public:
    explicit SmallDisk(const fs::path& where) : path_(where)
    {
        fs::create_directory(path_);
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

    // Fills every byte left with a file of its own.
    void fill()
    {
        const int filler = ::open((path_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(filler, 0);
        const std::string block(512, 'x');
        while (::write(filler, block.data(), block.size()) > 0)
        {
        }
        while (::write(filler, "x", 1) > 0)
        {
        }
        ::close(filler);
    }
    void freeUp() { fs::remove(path_ / "filler"); }

private:
    fs::path path_;
    bool mounted_ = false;
};

TEST(ResultsFileTest, AFullDiskCutsTheFileBackToItsLastWholeRowAndTheRoundGoesInOnceThereIsRoom)
{
    LoggingScratchDirectory scratch;
    SmallDisk disk("Results");
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a tmpfs here (run as root)";
    const std::string path = "Results/" + day;
    ResultsFile file("Results", header);
    ASSERT_TRUE(file.append(day, roundRows(1)));
    const auto before = fs::file_size(path);
    disk.fill();
    // Round 2 is larger than the rest of the file's page: the write goes
    // in part of the way before the disk says it is full.
    EXPECT_FALSE(file.append(day, roundRows(2, 3000)));
    EXPECT_FALSE(file.append(day, roundRows(3)));
    EXPECT_EQ(fs::file_size(path), before) << "what went in of the round was taken out again";
    EXPECT_EQ(roundsIn(path), roundsUpTo(1));
    EXPECT_EQ(file.roundsWaiting(), 2u);
    const std::vector<std::string> errors = loggedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("disk may be full"), std::string::npos) << errors[0];

    disk.freeUp();
    ASSERT_TRUE(file.append(day, roundRows(4)));
    EXPECT_EQ(roundsIn(path), roundsUpTo(4));
}

} // namespace
