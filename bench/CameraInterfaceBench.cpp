// The shot ring is polled once per frame: an empty poll must cost next to
// nothing, and a waiting shot only its 24-byte copy and two index accesses.
// Each drain starts with the block check (its size every time, its name at
// most every 250 ms); the checked drain is measured beside the bare one, and
// the name check alone, to show what doing it every frame would cost.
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

// A frame's drain as the program does it: the block check, then the poll.
void BM_CheckAndPollEmptyRing(benchmark::State& state)
{
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(blockName());
    CameraShot shot;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(camera->checkBlock());
        benchmark::DoNotOptimize(camera->readShot(&shot));
    }
    os::SharedMemory::remove(blockName());
}
BENCHMARK(BM_CheckAndPollEmptyRing);

// The two checks on their own.
void BM_SizeCheck(benchmark::State& state)
{
    std::unique_ptr<os::SharedMemory> block = os::SharedMemory::openOrCreate(blockName(), shot::RING_BYTES);
    for (auto _ : state)
        benchmark::DoNotOptimize(block->coversMapping());
    os::SharedMemory::remove(blockName());
}
BENCHMARK(BM_SizeCheck);

void BM_NameCheck(benchmark::State& state)
{
    std::unique_ptr<os::SharedMemory> block = os::SharedMemory::openOrCreate(blockName(), shot::RING_BYTES);
    for (auto _ : state)
        benchmark::DoNotOptimize(block->nameMovedOn());
    os::SharedMemory::remove(blockName());
}
BENCHMARK(BM_NameCheck);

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
