#pragma once
// The record of every round: one CSV file a day, "Results/YYYY-MM-DD.csv"
// beside the program, one row per shooter in use, a header row when the file
// is new. Each round is appended and the file closed when the round ends, so
// a crash of the drill loses at most the round in progress. Rows that cannot
// be written wait and go in later (drill/ResultsFile). The round controller
// owns one; it neither reads the file's rows back nor rotates it.
//
// Stamps are written in nanoseconds on every system. A day's file begun by
// an older drill keeps the columns its header names: its rows go on in that
// layout and the file is never rewritten; the next day's file has the new
// header.

#include "config/DataFolder.h"
#include "drill/ResultsFile.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// How a round went for one shooter.
enum class RoundOutcome
{
    NoShot,     // nothing landed in the shooter's lane
    NoScore,    // shots landed in the lane, none in the target's scoring part
    Hit,        // a fair hit, timed
    FalseStart, // fired on the own target before it was on screen: no time
    Cancelled,  // the round was left with Escape before it ended
};

// The word the results file (and the trace) use for an outcome.
const char* roundOutcomeName(RoundOutcome outcome);

// One shooter's line of a round.
struct RoundRow
{
    int shooter = 1;    // 1..5
    float time = -1.0f; // seconds after the delay offset; negative: none
    RoundOutcome outcome = RoundOutcome::NoShot;
    int shots = 0;                // shots that landed in the shooter's lane
    int64_t cameraStamp = -1;     // counter ticks of the hitting camera shot; -1 none
    int64_t falseStartStamp = -1; // counter ticks of the early camera shot; -1 none
    int64_t turnOnStamp = -1;     // counter ticks of the target's turn-on; -1 none
};

struct RoundRecord
{
    std::tm localTime{}; // when the round ended
    int round = 0;       // 1-based within the run
    bool practice = false;
    float startToTurn = 0.0f;            // seconds from Start to the turn: fixed and random part
    float randomDelay = 0.0f;            // the random part alone (the old layout's column)
    float delayOffset = 0.0f;            // seconds taken off every time
    float cameraLagMs = 0.0f;            // the camera's measured lag taken off camera shots' times
    int64_t ticksPerSecond = 1000000000; // the counter's rate, for the nanoseconds
    std::vector<RoundRow> rows;
};

class RoundLog
{
public:
    static constexpr const char* header = "Date time,Round,Mode,Shooter,Time (s),Outcome,Shots,"
                                          "Start to turn (s),Delay offset (s),Camera stamp (ns),"
                                          "False start stamp (ns),Turn-on stamp (ns),Camera lag (ms)";
    // The header of files written before the stamps were nanoseconds.
    static constexpr const char* ticksHeader = "Date time,Round,Mode,Shooter,Time (s),Outcome,Shots,"
                                               "Random delay (s),Delay offset (s),Camera stamp (ticks),"
                                               "Turn-on stamp (ticks)";

    // The column layouts this writer knows.
    enum class Layout
    {
        Nanoseconds, // header
        Ticks,       // ticksHeader
    };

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
    // The layout of an existing file, read from its first line: a file
    // with the old header goes on in the old layout.
    static Layout layoutOf(const std::string& path);
    // The record's rows in the layout, each ending in CRLF as spreadsheets
    // expect.
    static std::string formatRows(const RoundRecord& record, Layout layout = Layout::Nanoseconds);
    // Counter ticks to nanoseconds without overflow for any uptime.
    static int64_t nanoseconds(int64_t ticks, int64_t ticksPerSecond);

private:
    std::string folder_;
    ResultsFile file_{folder_, header};
};
