// How far the turn-on stamp the drill records lies from the moment the X
// server has the turned picture, idle and under load: the real program,
// full screen at 1920 x 1080 on a private Xvfb, plays practice rounds; a
// small X client polls a strip across the target every 0.2 ms and notes the
// first change of each round on the performance counter, and the round's
// turn-on stamp is read from the results file. Every reaction time counts
// from that stamp, so the figure is added to (or, when negative, taken off)
// every time the drill records.
//
// Usage: TurnOnPresentation [rounds] [program folder] [load threads]
// (default 20 rounds a condition, this build's program folder, one busy
// thread per processor). Another build's folder (one that stamps at drawing,
// say) is measured alike; its results file may name its stamps in counter
// ticks, which are converted.

#include "os/Clock.h"
#include "tests/e2e/harness/E2EHarness.h"
#include "tests/e2e/harness/ScreenPoller.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

int fail(const char* message)
{
    std::fprintf(stderr, "TurnOnPresentation: %s\n", message);
    return 1;
}

// Busy threads that also stream through memory, as a machine running other
// programs beside the drill does; stopped when the object goes.
class Load
{
public:
    explicit Load(unsigned threads)
    {
        for (unsigned i = 0; i < threads; ++i)
            workers_.emplace_back(
                [this]
                {
                    std::vector<unsigned> buffer(1 << 20);
                    unsigned value = 1;
                    while (!stop_.load(std::memory_order_relaxed))
                        for (size_t k = 0; k < buffer.size(); k += 16)
                            value = buffer[k] = value * 1664525u + 1013904223u;
                    sink_ += value;
                });
    }
    ~Load()
    {
        stop_ = true;
        for (std::thread& worker : workers_)
            worker.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<unsigned> sink_{0};
    std::vector<std::thread> workers_;
};

// The results file's rows, split at commas.
std::vector<std::vector<std::string>> readResults(const e2e::Installation& installation)
{
    std::vector<std::vector<std::string>> rows;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(installation.programPath("Results"), error))
    {
        std::istringstream text(installation.read(entry.path().string()));
        for (std::string line; std::getline(text, line);)
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::vector<std::string> fields;
            std::istringstream split(line + ",");
            for (std::string field; std::getline(split, field, ',');)
                fields.push_back(field);
            rows.push_back(fields);
        }
    }
    return rows;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(p * static_cast<double>(values.size()));
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(std::max(rank, 1.0)) - 1);
    return values[at];
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const unsigned threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3]))
                                      : std::max(1u, std::thread::hardware_concurrency());
    testsupport::Xvfb display("1920x1080x24");
    if (!display.running())
        return fail("Xvfb did not start");
    e2e::ProgramBuild build;
    if (argc > 2)
        build.folder = argv[2];
    e2e::Installation installation(build);
    if (!installation.ready())
        return fail("the program folder could not be copied");
    // One lane in practice: the rounds repeat by themselves, 0.5 to 3.5 s
    // of waiting before each turn.
    installation.writeOptions(1, true, 0.0f, -1.5f, 0.3f);
    e2e::Program program(installation, display, e2e::uniqueShmName());
    if (!program.start({}) || program.waitForTrace("screen MainMenu", 30000) < 0 || !program.findWindow())
        return fail("the title screen never came");

    // The scoring part of the one target, in window pixels.
    const float height = 0.5633803f * 610.0f;
    const int wx = program.toWindowX(640.0f);
    const int wy = program.toWindowY(700.0f - height + 0.2f * height);
    e2e::ScreenPoller poller(display.display(), wx - 90, wy - 4, 180, 8);
    if (!poller.ready())
        return fail("no X connection");
    int64_t frequency = 0;
    os::queryPerformanceFrequency(frequency);

    e2e::Layout title(installation.programDir(), "MainMenu.xml");
    e2e::Rect start;
    if (!title.find("Start", &start))
        return fail("a title layout without Start");
    size_t from = program.trace().size();
    program.clickCentre(start);

    std::vector<double> changesNs;
    std::vector<int> loadedRound;
    for (int condition = 0; condition < 2; ++condition)
    {
        std::unique_ptr<Load> load;
        if (condition == 1)
            load = std::make_unique<Load>(threads);
        for (int round = 0; round < rounds; ++round)
        {
            const int waiting = program.waitForTrace("phase Waiting", 30000, from);
            if (waiting < 0)
                return fail("a round did not begin");
            // The resting target drawn (two whole frames), the turn not yet.
            if (!program.settleFrames(2))
                return fail("the program drew no frames while waiting");
            if (program.findTrace("phase Shooting", static_cast<size_t>(waiting)) >= 0 ||
                !poller.takeReference())
                return fail("a round turned before its picture at rest was taken");
            const int64_t change = poller.waitForChange(10000);
            if (change < 0)
                return fail("a round's target never turned");
            changesNs.push_back(static_cast<double>(change) * 1e9 / static_cast<double>(frequency));
            loadedRound.push_back(condition);
            const int shooting = program.waitForTrace("phase Shooting", 30000, static_cast<size_t>(waiting));
            if (shooting < 0)
                return fail("the turn was seen but not traced");
            const e2e::CamsimResult hit =
                program.camsim({std::to_string(wx) + "," + std::to_string(wy) + ",30"});
            const int results = program.waitForTrace("results", 30000, static_cast<size_t>(shooting));
            if (results < 0)
            {
                std::fprintf(stderr, "camsim: %d %s\n", hit.status, hit.output.c_str());
                for (const e2e::TraceLine& line : program.trace())
                    std::fprintf(stderr, "%lld %s\n", line.ms, line.event.c_str());
                return fail("a hit did not end the round");
            }
            from = static_cast<size_t>(results);
        }
    }
    program.key("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const std::vector<std::vector<std::string>> rows = readResults(installation);
    if (rows.size() < changesNs.size() + 1)
        return fail("fewer rounds in the results file than were played");
    size_t column = rows[0].size();
    bool ticks = false;
    for (size_t i = 0; i < rows[0].size(); ++i)
        if (rows[0][i].rfind("Turn-on stamp", 0) == 0)
        {
            column = i;
            ticks = rows[0][i].find("ticks") != std::string::npos;
        }
    if (column == rows[0].size())
        return fail("no turn-on stamp column");

    std::vector<double> offsets[2];
    for (size_t i = 0; i < changesNs.size(); ++i)
    {
        const std::string& field = rows[i + 1][column];
        if (field.empty())
            return fail("a round without a turn-on stamp");
        double stampNs = std::stod(field);
        if (ticks)
            stampNs = stampNs * 1e9 / static_cast<double>(frequency);
        offsets[loadedRound[i]].push_back((changesNs[i] - stampNs) / 1e6);
    }
    std::printf("screen change minus recorded turn-on stamp (ms), %d rounds a condition, %u load threads\n",
                rounds, threads);
    std::printf("%-8s %8s %8s %8s %8s\n", "", "median", "p99", "min", "max");
    const char* names[2] = {"idle", "loaded"};
    for (int c = 0; c < 2; ++c)
        std::printf("%-8s %8.3f %8.3f %8.3f %8.3f\n", names[c], percentile(offsets[c], 0.5),
                    percentile(offsets[c], 0.99), percentile(offsets[c], 0.0),
                    *std::max_element(offsets[c].begin(), offsets[c].end()));
    std::printf("loaded median over idle median of |offset|: %.2f\n",
                std::fabs(percentile(offsets[1], 0.5)) /
                    std::max(1e-6, std::fabs(percentile(offsets[0], 0.5))));
    return 0;
}
