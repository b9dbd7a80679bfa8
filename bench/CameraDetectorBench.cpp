// The camera process's per-frame work on one core: pulse detection on camera
// frames of 1280 x 720 and 1920 x 1080 (a projected scene with noise, a pulse
// in every fourth frame) and on two seconds of a range camera's footage of a
// round with pulses (camfootage's lane model), against a plain copy of the
// same frame and against the detector as it stood before (bench/baseline) as
// the baselines of the run; the way from a delivered frame to the ring (detect,
// map, write); and replay throughput (decoding lossless footage alone and
// with detection, MJPEG, and the raw frames the tests replay).
#include "bench/baseline/PreviousShotDetector.h"
#include "camera/FrameSource.h"
#include "camera/ShotDetector.h"
#include "os/SharedMemory.h"
#include "shot/ShotWriter.h"
#include "tools/camfootage/Footage.h"
#include "tools/camfootage/RawVideoWriter.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Eight frames of a projected scene: panels, text and a backdrop gradient at
// half range, sensor noise, and in frames 0 and 4 a saturated red spot.
std::vector<cv::Mat> sceneFrames(int width, int height)
{
    std::vector<cv::Mat> frames;
    cv::RNG random(7);
    for (int i = 0; i < 8; ++i)
    {
        cv::Mat frame(height, width, CV_8UC3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uint8_t>(40 + 60 * x / width),
                                                      static_cast<uint8_t>(30 + 50 * y / height), 50);
        cv::rectangle(frame, cv::Rect(width / 4, height / 5, width / 2, height / 2), cv::Scalar(20, 20, 20),
                      cv::FILLED);
        cv::putText(frame, "Shooter 1  1.234", cv::Point(width / 4 + 20, height / 3), cv::FONT_HERSHEY_DUPLEX,
                    height / 400.0, cv::Scalar(140, 140, 140), 2);
        cv::Mat noise(height, width, CV_8UC3);
        random.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(2));
        frame += noise;
        if (i % 4 == 0)
            cv::circle(frame, cv::Point(width / 3 + 40 * i, height / 2 + 20 * i), std::max(2, width / 320),
                       cv::Scalar(90, 90, 255), cv::FILLED);
        frames.push_back(frame);
    }
    return frames;
}

// Two seconds of a round through a range camera: targets turning on and
// facing, pulses on faces, the backdrop and flashing targets.
const std::vector<cv::Mat>& laneFrames()
{
    static std::vector<cv::Mat> frames;
    if (!frames.empty())
        return frames;
    camfootage::Options options;
    std::string error;
    camfootage::parseArguments({"--program", DRAWDRILL_PROGRAM_DIR, "--model", "lane", "--seconds", "2",
                                "--start", "9", "--pulses", "12", "--shooters", "5", "--output", "unused.mkv",
                                "--truth", "unused.txt"},
                               &options, &error);
    camfootage::Footage footage;
    if (!footage.open(options, &error))
        return frames;
    for (int f = 0; f < footage.frames(); ++f)
    {
        cv::Mat frame;
        footage.render(f, &frame);
        frames.push_back(frame);
    }
    return frames;
}

template <class Detector, class Settings, class Shot> void detectLaneWith(benchmark::State& state)
{
    const std::vector<cv::Mat>& frames = laneFrames();
    if (frames.empty())
    {
        state.SkipWithError("no footage: the drill's pictures are missing");
        return;
    }
    Detector detector(Settings(), frames[0].cols, frames[0].rows);
    std::vector<Shot> shots;
    int64_t stamp = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        const cv::Mat& frame = frames[i++ % frames.size()];
        shots.clear();
        detector.process(frame.data, frame.step, stamp, 1000000000, &shots);
        stamp += 1000000000 / 60;
    }
    state.SetItemsProcessed(state.iterations());
}

void detectLane(benchmark::State& state)
{
    detectLaneWith<camera::ShotDetector, camera::DetectorSettings, camera::DetectedShot>(state);
}

void detectLanePrevious(benchmark::State& state)
{
    detectLaneWith<camera_previous::ShotDetector, camera_previous::DetectorSettings,
                   camera_previous::DetectedShot>(state);
}

template <class Detector, class Settings, class Shot> void detectWith(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const std::vector<cv::Mat> frames = sceneFrames(width, height);
    Detector detector(Settings(), width, height);
    std::vector<Shot> shots;
    int64_t stamp = 0;
    size_t i = 0;
    long found = 0;
    for (auto _ : state)
    {
        const cv::Mat& frame = frames[i++ % frames.size()];
        shots.clear();
        detector.process(frame.data, frame.step, stamp, 1000000000, &shots);
        stamp += 1000000000 / 120;
        found += static_cast<long>(shots.size());
    }
    state.counters["shots_per_frame"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
    state.SetItemsProcessed(state.iterations());
}

void detect(benchmark::State& state)
{
    detectWith<camera::ShotDetector, camera::DetectorSettings, camera::DetectedShot>(state);
}

void detectPrevious(benchmark::State& state)
{
    detectWith<camera_previous::ShotDetector, camera_previous::DetectorSettings,
               camera_previous::DetectedShot>(state);
}

void copyFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const std::vector<cv::Mat> frames = sceneFrames(width, height);
    cv::Mat target(height, width, CV_8UC3);
    size_t i = 0;
    for (auto _ : state)
    {
        std::memcpy(target.data, frames[i++ % frames.size()].data, target.total() * 3);
        benchmark::DoNotOptimize(target.data);
    }
    state.SetItemsProcessed(state.iterations());
}

// From a frame in hand to its shot in the ring: detection, the mapping to
// window pixels and the ring write, for frames that hold a pulse.
void frameToRing(benchmark::State& state)
{
    const int width = 1280, height = 720;
    const std::vector<cv::Mat> frames = sceneFrames(width, height);
    const std::string name = "/drawdrill-bench-" + std::to_string(getpid());
    std::unique_ptr<shot::ShotWriter> ring = shot::ShotWriter::open(name);
    std::unique_ptr<os::SharedMemory> game = os::SharedMemory::openOrCreate(name, shot::RING_BYTES);
    auto* block = static_cast<shot::ShotRingBlock*>(game->data());
    camera::ShotDetector detector(camera::DetectorSettings(), width, height);
    camera::Homography toWindow;
    std::vector<camera::DetectedShot> shots;
    int64_t stamp = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        const cv::Mat& frame = frames[i++ % frames.size()];
        shots.clear();
        detector.process(frame.data, frame.step, stamp, 1000000000, &shots);
        stamp += 1000000000 / 120;
        for (const camera::DetectedShot& shot : shots)
        {
            double x = 0, y = 0;
            toWindow.apply(shot.x, shot.y, &x, &y);
            ring->write(static_cast<float>(x), static_cast<float>(y), static_cast<uint32_t>(shot.peak),
                        shot.stamp, -1);
            shot::storeRelease(block->readIndex, shot::loadAcquire(block->writeIndex)); // the game reads
        }
    }
    os::SharedMemory::remove(name);
    state.SetItemsProcessed(state.iterations());
}

// A 640 x 360 recording (0, 1: lossless FFV1; 2: MJPEG, as webcams send;
// 3: raw BGR frames in Matroska, as camfootage writes the tests' footage),
// read back as drawcam --replay --fast does, with detection for 1.
void replay(benchmark::State& state)
{
    const bool mjpeg = state.range(0) == 2;
    const bool raw = state.range(0) == 3;
    const std::string path =
        "/tmp/drawdrill-bench-replay-" + std::to_string(getpid()) + (mjpeg ? ".avi" : ".mkv");
    {
        const std::vector<cv::Mat> frames = sceneFrames(640, 360);
        if (raw)
        {
            RawVideoWriter writer;
            std::string error;
            if (!writer.open(path, 640, 360, 30, &error))
            {
                state.SkipWithError(error.c_str());
                return;
            }
            for (int i = 0; i < 240; ++i)
                writer.write(frames[static_cast<size_t>(i) % frames.size()].data,
                             frames[static_cast<size_t>(i) % frames.size()].step);
        }
        else
        {
            cv::VideoWriter writer(path, cv::CAP_FFMPEG,
                                   mjpeg ? cv::VideoWriter::fourcc('M', 'J', 'P', 'G')
                                         : cv::VideoWriter::fourcc('F', 'F', 'V', '1'),
                                   30, cv::Size(640, 360), true);
            for (int i = 0; i < 240; ++i)
                writer.write(frames[static_cast<size_t>(i) % frames.size()]);
        }
    }
    const bool withDetection = state.range(0) == 1;
    long frames = 0;
    for (auto _ : state)
    {
        std::unique_ptr<camera::FrameSource> source = camera::openReplay(path, true);
        camera::ShotDetector detector(camera::DetectorSettings(), 640, 360);
        std::vector<camera::DetectedShot> shots;
        camera::Frame frame;
        while (source && source->read(&frame) == camera::FrameSource::Read::Got)
        {
            if (withDetection)
                detector.process(frame.image.data, frame.image.step, frame.stamp, 1000000000, &shots);
            ++frames;
        }
    }
    std::remove(path.c_str());
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(detect)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(detectPrevious)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(detectLane)->Unit(benchmark::kMillisecond);
BENCHMARK(detectLanePrevious)->Unit(benchmark::kMillisecond);
BENCHMARK(copyFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(frameToRing)->Unit(benchmark::kMillisecond);
BENCHMARK(replay)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // One core: OpenCV's decoder threads stay off, as in drawcam.
    cv::setNumThreads(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
