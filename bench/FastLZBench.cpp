// bench-deps: drawdrill_drill
// Decoding one 284 x 610 RGBA target frame, the work every target in use does
// on every drawn frame, against a plain memcpy of the same bytes (the cost of
// an uncompressed frame once it is in memory). Throughput is bytes of output.
// The last benchmark reads the installed face-on frame through the program's
// own reader (seek, read, decode), when the build has generated it.
#include "drill/Action.h"
#include "drill/ActionManager.h"
#include "drill/FastLZ.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{

constexpr int kWidth = 284;
constexpr int kHeight = 610;

// A target-like picture: transparent surround, a light body with dark rings
// and a horizontal shading gradient, so matches and literals both occur.
std::vector<uint8_t> targetPicture()
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, 0);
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

void decode(benchmark::State& state, int level)
{
    std::vector<uint8_t> picture = targetPicture();
    std::vector<uint8_t> block = fastlz::compress(picture.data(), picture.size(), level);
    std::vector<uint8_t> out(picture.size());
    for (auto _ : state)
    {
        long n = fastlz::decompress(block.data(), block.size(), out.data(), out.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    if (out != picture)
        state.SkipWithError("decoded frame differs from the picture");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.size()));
    state.counters["ratio"] = double(block.size()) / double(picture.size());
}

void BM_DecodeFrameLevel1(benchmark::State& state)
{
    decode(state, 1);
}
void BM_DecodeFrameLevel2(benchmark::State& state)
{
    decode(state, 2);
}

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint8_t> picture = targetPicture();
    std::vector<uint8_t> out(picture.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), picture.data(), picture.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.size()));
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
        benchmark::DoNotOptimize(video->readFrame(on->EndFrame, out.data()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

BENCHMARK(BM_DecodeFrameLevel1);
BENCHMARK(BM_DecodeFrameLevel2);
BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_ReadInstalledFrame);

} // namespace

BENCHMARK_MAIN();
