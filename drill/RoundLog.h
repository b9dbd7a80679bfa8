#pragma once
// The record of every round: one CSV file a day, "Results/YYYY-MM-DD.csv"
// beside the program, one row per shooter in use, a header row when the file
// is new. Each round is appended and the file closed when the round ends, so
// a crash of the drill loses at most the round in progress. Rows that cannot
// be written wait and go in later (drill/ResultsFile). The round controller
// owns one; it neither reads the file back nor rotates it.

#include "config/DataFolder.h"
#include "drill/ResultsFile.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// One shooter's line of a round.
struct RoundRow
{
    int shooter = 1;          // 1..5
    float time = -1.0f;       // seconds after the delay offset; negative: none
    const char* outcome = ""; // "hit", "no shot" or "false start"
    int shots = 0;            // shots that landed in the shooter's lane
    int64_t cameraStamp = -1; // counter ticks of the deciding camera shot; -1 none
    int64_t turnOnStamp = -1; // counter ticks of the target's turn-on; -1 none
};

struct RoundRecord
{
    std::tm localTime{}; // when the round ended
    int round = 0;       // 1-based within the run
    bool practice = false;
    float randomDelay = 0.0f; // seconds of random wait before the turn
    float delayOffset = 0.0f; // seconds taken off every time
    std::vector<RoundRow> rows;
};

class RoundLog
{
public:
    static constexpr const char* header = "Date time,Round,Mode,Shooter,Time (s),Outcome,Shots,"
                                          "Random delay (s),Delay offset (s),Camera stamp (ticks),"
                                          "Turn-on stamp (ticks)";

    // Files go into folder (relative paths resolve against the working
    // directory, the program folder).
    explicit RoundLog(std::string folder = dataPath("Results")) : folder_(std::move(folder)) {}

    void setFolder(const std::string& folder)
    {
        folder_ = folder;
        file_.setFolder(folder);
    }
    const std::string& folder() const { return folder_; }

    // Appends the round's rows (and the header to a new file); the folder
    // is made on first use. False when they could not be written now: they
    // then wait, with any rounds before them, for the next round's end or
    // the end of the run.
    bool append(const RoundRecord& record);
    // Rounds whose rows wait to be written.
    std::size_t roundsWaiting() const { return file_.roundsWaiting(); }

    // "YYYY-MM-DD.csv" of the day.
    static std::string fileName(const std::tm& localTime);
    // The path append writes the record to.
    std::string pathFor(const std::tm& localTime) const;
    // The record's rows, each ending in CRLF as spreadsheets expect.
    static std::string formatRows(const RoundRecord& record);

private:
    std::string folder_;
    ResultsFile file_{folder_, header};
};
