// The frame codec against baselines measured in the same run, on one core.
//
// Decoding: every input is decoded by the current decoder ("current"), by
// the codec as it stood before ("previous": a whole-block check, then a
// writing pass; bench/baseline/PreviousFastLZ), by a plain one-pass decoder
// that copies matches byte by byte ("plain", bench/baseline/PlainFastLZ), and
// copied with memcpy (the cost of an uncompressed frame once it is in
// memory). All decoders decode the same block. The inputs are the drill's own frames as the program
// installs them (edge-on, half turned, face-on, lit), a synthetic target-like
// frame, and every compatibility vector in tests/drill/data/fastlz (blocks
// made by the public reference compressor, literal-heavy and tiny ones
// among them). Throughput is bytes of output.
//
// Compressing: the size of the current compressor's block against the
// previous compressor's on the same frame, and against the reference
// compressor's block where the vectors hold one.
//
// After the runs a table gives each input's ratios: previous and plain
// decode time / current decode time (above 1 means the current decoder is
// faster), memcpy time / current, and the size ratios.
#include "bench/baseline/PlainFastLZ.h"
#include "bench/baseline/PreviousFastLZ.h"
#include "drill/Action.h"
#include "drill/ActionManager.h"
#include "drill/FastLZ.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Input
{
    std::string name;
    Bytes raw;
    int level;
    Bytes block;          // made by the current compressor, or the reference one for a vector
    size_t referenceSize; // the reference compressor's block, 0 when unknown
};

// A target-like picture: transparent surround, a light body with dark rings
// and a horizontal shading gradient, so matches and literals both occur.
Bytes targetPicture()
{
    constexpr int kWidth = 284, kHeight = 610;
    Bytes pixels(size_t(kWidth) * kHeight * 4, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 4];
            bool body = x > 20 && x < kWidth - 20 && y > 10 && y < kHeight - 10;
            if (!body)
                continue;
            float dx = float(x - kWidth / 2), dy = float(y - 420);
            int ring = int(std::sqrt(dx * dx + dy * dy)) / 18;
            uint8_t shade = static_cast<uint8_t>((ring % 2 ? 40 : 200) + x / 12);
            p[0] = shade;
            p[1] = shade;
            p[2] = static_cast<uint8_t>(shade * 0.9f);
            p[3] = 255;
        }
    return pixels;
}

// The installed sequence's frames, raw, by frame number; empty when the
// build has not generated them.
std::map<int, Bytes> installedFrames(const std::vector<int>& numbers)
{
    std::map<int, Bytes> frames;
    std::error_code ec;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(DRAWDRILL_PROGRAM_DIR, ec);
    std::shared_ptr<ActionManager> manager = ec ? nullptr : ActionManager::create("Target");
    std::shared_ptr<Action> video = manager ? manager->video() : nullptr;
    for (int number : numbers)
    {
        Bytes pixels(video ? video->frameBytes() : 0);
        if (video && video->readFrame(number, pixels.data()))
            frames[number] = std::move(pixels);
    }
    std::filesystem::current_path(previous, ec);
    return frames;
}

std::vector<Input> inputs()
{
    std::vector<Input> list;
    const struct
    {
        int number;
        const char* name;
    } drill[] = {{1, "drill_edge_on"}, {6, "drill_half_turned"}, {11, "drill_face_on"}, {12, "drill_lit"}};
    std::vector<int> numbers;
    for (const auto& frame : drill)
        numbers.push_back(frame.number);
    std::map<int, Bytes> frames = installedFrames(numbers);
    for (const auto& frame : drill)
    {
        auto found = frames.find(frame.number);
        if (found == frames.end())
            continue;
        for (int level : {1, 2})
            list.push_back({std::string(frame.name) + "/l" + std::to_string(level), found->second, level,
                            fastlz::compress(found->second.data(), found->second.size(), level), 0});
    }
    Bytes synthetic = targetPicture();
    for (int level : {1, 2})
        list.push_back({"synthetic_frame/l" + std::to_string(level), synthetic, level,
                        fastlz::compress(synthetic.data(), synthetic.size(), level), 0});

    const std::string dir = std::string(DRAWDRILL_TEST_DATA_DIR) + "/drill/data/fastlz/";
    for (const char* name : {"rgba_frame", "far", "random", "text", "runs"})
    {
        Bytes raw = readFile(dir + name + ".raw");
        for (int level : {1, 2})
        {
            Bytes block = readFile(dir + name + ".l" + std::to_string(level) + ".flz");
            if (raw.empty() || block.empty())
                continue;
            const size_t referenceSize = block.size();
            list.push_back({std::string("vector_") + name + "/l" + std::to_string(level), raw, level,
                            std::move(block), referenceSize});
        }
    }
    return list;
}

void decodeCurrent(benchmark::State& state, const Input& input)
{
    Bytes out(input.raw.size());
    for (auto _ : state)
    {
        bool ok = fastlz::decompressExact(input.block.data(), input.block.size(), out.data(), out.size());
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    if (out != input.raw)
        state.SkipWithError("decoded block differs from its input");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.raw.size()));
}

void decodePrevious(benchmark::State& state, const Input& input)
{
    Bytes out(input.raw.size());
    for (auto _ : state)
    {
        bool ok =
            previous_fastlz::decompressExact(input.block.data(), input.block.size(), out.data(), out.size());
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    if (out != input.raw)
        state.SkipWithError("decoded block differs from its input");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.raw.size()));
}

void decodePlain(benchmark::State& state, const Input& input)
{
    Bytes out(input.raw.size());
    for (auto _ : state)
    {
        long n = plain_fastlz::decompress(input.block.data(), input.block.size(), out.data(), out.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    if (out != input.raw)
        state.SkipWithError("decoded block differs from its input");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.raw.size()));
}

void copyRaw(benchmark::State& state, const Input& input)
{
    Bytes out(input.raw.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), input.raw.data(), input.raw.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.raw.size()));
}

void BM_ReadInstalledFrame(benchmark::State& state)
{
    std::error_code ec;
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(DRAWDRILL_PROGRAM_DIR, ec);
    auto manager = ec ? nullptr : ActionManager::create("Target");
    std::shared_ptr<Action> video = manager ? manager->video() : nullptr;
    const ActionInfo* on = manager ? manager->find("TurnOn") : nullptr;
    std::filesystem::current_path(previous, ec);
    if (!video || on == nullptr)
    {
        state.SkipWithError("no generated target frames in the program folder");
        return;
    }
    std::vector<uint8_t> out(video->frameBytes());
    for (auto _ : state)
        benchmark::DoNotOptimize(video->readFrame(on->EndFrame, out));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// Keeps every run's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark, else its one run.
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times[name] = run.GetAdjustedRealTime();
        }
    }
    double time(const std::string& name) const
    {
        auto median = medians.find(name);
        if (median != medians.end())
            return median->second;
        auto found = times.find(name);
        return found == times.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> times;
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    static const std::vector<Input> all = inputs();
    for (const Input& input : all)
    {
        benchmark::RegisterBenchmark(("BM_Decode/" + input.name + "/current").c_str(), decodeCurrent, input);
        benchmark::RegisterBenchmark(("BM_Decode/" + input.name + "/previous").c_str(), decodePrevious,
                                     input);
        benchmark::RegisterBenchmark(("BM_Decode/" + input.name + "/plain").c_str(), decodePlain, input);
        benchmark::RegisterBenchmark(("BM_Decode/" + input.name + "/memcpy").c_str(), copyRaw, input);
    }
    benchmark::RegisterBenchmark("BM_ReadInstalledFrame", BM_ReadInstalledFrame);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-26s %10s %8s %10s %10s %10s %9s %9s\n", "input", "raw bytes", "block", "prev/cur",
                "plain/cur", "memcpy/cur", "size/prev", "size/ref");
    for (const Input& input : all)
    {
        auto time = [&](const char* codec) { return reporter.time("BM_Decode/" + input.name + "/" + codec); };
        const double current = time("current"), previous = time("previous"), plain = time("plain"),
                     copy = time("memcpy");
        // Sizes: the current compressor's block at this level, against the
        // previous compressor's and (for a vector) the reference's.
        const Bytes now = fastlz::compress(input.raw.data(), input.raw.size(), input.level);
        const Bytes before = previous_fastlz::compress(input.raw.data(), input.raw.size(), input.level);
        char refColumn[32] = "-";
        if (input.referenceSize > 0)
            std::snprintf(refColumn, sizeof refColumn, "%.3f",
                          double(now.size()) / double(input.referenceSize));
        auto over = [current](double other) { return current > 0 ? other / current : 0.0; };
        std::printf("%-26s %10zu %8zu %10.2f %10.2f %10.3f %9.3f %9s\n", input.name.c_str(), input.raw.size(),
                    input.block.size(), over(previous), over(plain), over(copy),
                    double(now.size()) / double(before.size()), refColumn);
    }
    benchmark::Shutdown();
    return 0;
}
