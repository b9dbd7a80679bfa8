#pragma once
// How the rows of the round record reach the disk. Each round's rows go
// into their day's file in one write, whole or not at all (a full disk cuts
// the file back to where it was). Rows that cannot go in now, because a
// spreadsheet holds the file, the disk is full or something other than a
// file stands in its place, are not lost: they wait, in memory and in
// "pending.csv" in the same folder, and go in, in the order the rounds
// ended, at the next try, which is every round end and the end of the run.
// Rows left waiting by an earlier run are picked up at the first try. The
// caller formats the rows; this class knows neither their columns nor the
// days, only file names inside its folder. One owner (the round log), main
// thread only.

#include <cstddef>
#include <deque>
#include <string>

class ResultsFile
{
public:
    static constexpr const char* pendingName = "pending.csv";

    // Files go into folder (relative to the working directory); header is
    // the first line of every new file (without its line end).
    ResultsFile(std::string folder, std::string header);
    // A last try; what still cannot be written stays in pending.csv.
    ~ResultsFile();
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    void setFolder(const std::string& folder) { folder_ = folder; }
    const std::string& folder() const { return folder_; }

    // Puts one round's rows (each ending in CR LF) behind the waiting ones
    // for fileName and writes every waiting round that can be written, in
    // order. True when this round is on the disk.
    bool append(const std::string& fileName, const std::string& rows);

    // Writes what waits, in order, up to the first round that cannot be
    // written. True when nothing waits any more.
    bool flush();

    // Rounds that wait to be written.
    std::size_t roundsWaiting() const { return waiting_.size(); }

private:
    struct Round
    {
        std::string fileName;
        std::string rows;
    };

    std::string pathOf(const std::string& fileName) const;
    void loadPending();
    void storePending();

    std::string folder_;
    std::string header_;
    std::deque<Round> waiting_;
    bool pendingLoaded_ = false;
    // pending.csv may be on the disk (read at start or written since).
    bool pendingOnDisk_ = false;
    // The queue differs from what pending.csv last held.
    bool pendingChanged_ = false;
    // One report per spell of failures, and one for a torn last line.
    bool failing_ = false;
    bool lineEndReported_ = false;
};
