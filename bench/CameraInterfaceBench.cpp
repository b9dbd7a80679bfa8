// bench-deps: drawdrill_shot drawdrill_os
// The shot ring is polled once per frame: an empty poll must cost next to
// nothing, and a waiting shot only its 24-byte copy and two index accesses.
#include "os/SharedMemory.h"
#include "shot/CameraInterface.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace
{

std::string blockName()
{
    static const std::string name = "/drawdrill-bench-" + std::to_string(std::random_device()());
    return name;
}

void BM_PollEmptyRing(benchmark::State& state)
{
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(blockName());
    CameraShot shot;
    for (auto _ : state)
        benchmark::DoNotOptimize(camera->readShot(&shot));
    os::SharedMemory::remove(blockName());
}
BENCHMARK(BM_PollEmptyRing);

// One writer step (as the camera does it) and one read per iteration.
void BM_WriteAndReadOneShot(benchmark::State& state)
{
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(blockName());
    std::unique_ptr<os::SharedMemory> raw = os::SharedMemory::openOrCreate(blockName(), shot::RING_BYTES);
    auto* block = static_cast<shot::ShotRingBlock*>(raw->data());
    CameraShot shot;
    int64_t stamp = 0;
    for (auto _ : state)
    {
        int32_t index = shot::loadAcquire(block->writeIndex);
        shot::storeEntry(block->shotX[index], 1.0f);
        shot::storeEntry(block->shotY[index], 2.0f);
        shot::storeEntry(block->shotTime[index], ++stamp);
        shot::storeRelease(block->writeIndex, shot::nextRingIndex(index));
        benchmark::DoNotOptimize(camera->readShot(&shot));
    }
    os::SharedMemory::remove(blockName());
}
BENCHMARK(BM_WriteAndReadOneShot);

} // namespace

BENCHMARK_MAIN();
