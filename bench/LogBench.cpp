// What writing Log.html after each report costs: bursts of reports into a
// real file (each report replaces the page whole and flushes it to the disk)
// against the same bursts with the page never reaching the disk (a folder in
// its place), and one page replace at a few sizes, the cost a report would
// pay at that page size without the log's writing budget.
#include "log/Log.h"
#include "os/Files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace
{

// A fresh working directory on the disk the temporary folder is on.
class ScratchFolder
{
public:
    explicit ScratchFolder(bool pageOnDisk)
    {
        path_ = std::filesystem::temp_directory_path() /
                ("drawdrill-logbench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(path_);
        if (!pageOnDisk)
            std::filesystem::create_directory(path_ / "Log.html");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchFolder()
    {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

void reportBurst(benchmark::State& state, bool pageOnDisk)
{
    ScratchFolder folder(pageOnDisk);
    const int reports = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        for (int i = 0; i < reports; ++i)
            logError("Unable to open texture '%s' (%d).", "res/Textures/Missing.png", i);
        // The last write, with "Logging ended", belongs to the burst.
        Log::release();
    }
    state.SetItemsProcessed(state.iterations() * reports);
}

void BM_ReportBurstToDisk(benchmark::State& state)
{
    reportBurst(state, true);
}

void BM_ReportBurstInMemory(benchmark::State& state)
{
    reportBurst(state, false);
}

void BM_ReplacePage(benchmark::State& state)
{
    ScratchFolder folder(true);
    const std::string page(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(os::replaceFileContents("Log.html", page.data(), page.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ReportBurstToDisk)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportBurstInMemory)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplacePage)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
