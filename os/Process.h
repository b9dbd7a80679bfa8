#pragma once
// Starting another program of the range (the launcher, the updater) without
// waiting for it. The program is started directly from an argument vector,
// never through a shell, so no word of it is interpreted.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace os
{

// Starts arguments[0] (a path; no search of PATH) with the arguments, in a
// session of its own so it outlives us and gets none of our terminal signals
// (on Windows: detached from our console), with no standard streams of ours
// and none of our other open files or handles, in workingDirectory when that
// is not empty. On Windows the command line is built from the vector with the
// quoting rules the C runtime splits it by, the program's path always quoted. Returns whether the program was
// started; its exit is collected in the background so it leaves no zombie behind.
bool startDetachedProcess(const std::vector<std::string>& arguments,
                          const std::string& workingDirectory = "");

// A program started with pipes on its standard input and output, for tools
// and tests that drive another program and read its answers. Standard error
// stays ours. The object owns the child: deleting it closes the pipes and,
// if the child still runs, kills it and collects its exit.
class ChildProcess
{
public:
    // Starts arguments[0] (a path; no search of PATH) with our environment
    // plus the given name/value pairs (replacing ours of the same name).
    // nullptr when it cannot be started.
    static std::unique_ptr<ChildProcess>
    start(const std::vector<std::string>& arguments,
          const std::vector<std::pair<std::string, std::string>>& environment = {});

    ~ChildProcess();

    // Writes to the child's standard input; false once the child stopped reading.
    bool write(const std::string& text);
    // Ends the child's standard input.
    void closeInput();

    // The next line of the child's standard output without its line break.
    // false at the end of the output or when timeoutMs passes first.
    bool readLine(std::string& line, int timeoutMs);

    // Waits for the child to end: its exit status, or 128 + the signal that
    // ended it. Waits at most timeoutMs (negative: for ever); -1 when it
    // still runs then.
    int wait(int timeoutMs = -1);

    int processId() const { return pid_; }

private:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid_ = -1;
#if defined(_WIN32)
    // Process and pipe handles (HANDLE), without windows.h in this header.
    void* process_ = nullptr;
    void* input_ = nullptr;
    void* output_ = nullptr;
#else
    int input_ = -1;
    int output_ = -1;
#endif
    std::string pending_; // output read but not yet returned as a line
    bool outputEnded_ = false;
    int status_ = -1; // set once the child has been collected
};

} // namespace os
