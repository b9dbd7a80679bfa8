// A round shot with the camera process: drawcam replays camera footage of
// the projection in real time beside the running drill, its pulses land on
// the targets, and the drill's recorded times follow from the pulses' frame
// stamps and the targets' turn-on stamps in the round's record.

#include "os/Clock.h"
#include "tests/e2e/harness/E2EFixture.h"
#include "tests/e2e/harness/ResultsFile.h"

extern "C"
{
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace e2e
{
namespace
{

const std::string DRAWCAM = std::string(DRAWDRILL_PROGRAM_DIR) + "/drawcam";
const std::string CAMFOOTAGE = std::string(DRAWDRILL_TOOLS_DIR) + "/camfootage";

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The presentation time of each of the video's frames, nanoseconds after its
// stream's start, as FFmpeg reads them from the container itself.
std::vector<int64_t> presentationTimes(const std::string& path)
{
    std::vector<int64_t> times;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0)
        return times;
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
                           ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                           : -1;
    if (stream >= 0)
    {
        const AVStream* video = format->streams[stream];
        const int64_t start = video->start_time == AV_NOPTS_VALUE ? 0 : video->start_time;
        AVPacket* packet = av_packet_alloc();
        while (packet && av_read_frame(format, packet) >= 0)
        {
            const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (packet->stream_index == stream && pts != AV_NOPTS_VALUE)
                times.push_back(av_rescale_q(pts - start, video->time_base, AVRational{1, 1000000000}));
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    std::sort(times.begin(), times.end());
    return times;
}

class CameraRoundTest : public ProgramTest
{
};

TEST_F(CameraRoundTest, PulsesOnTheTargetsAreHitsTimedFromTheirFrames)
{
    const float offset = 0.17f;
    installation.writeOptions(2, false, offset, 0.0f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_EQ(program->windowWidth(), 1280);

    // Footage: one pulse on each target's scoring rows (see RoundTest), at
    // frames 30 and 48 of a 30 fps camera.
    const double fps = 30.0;
    const int frames[2] = {30, 48};
    const float height = 0.5633803f * 610.0f;
    const float y = 700.0f - height + 0.2f * height + 0.5f;
    const float xs[2] = {320.5f, 960.5f};
    const std::string video = installation.path("round.mkv");
    const std::string truth = installation.path("round.txt");
    std::string footageOutput;
    ASSERT_EQ(
        runProgram({CAMFOOTAGE, "--program", DRAWDRILL_PROGRAM_DIR, "--scene", "still", "--camera", "640x360",
                    "--fps", "30", "--seconds", "2.2", "--output", video, "--truth", truth, "--pulse",
                    std::to_string(frames[0]) + "," + std::to_string(xs[0]) + "," + std::to_string(y),
                    "--pulse",
                    std::to_string(frames[1]) + "," + std::to_string(xs[1]) + "," + std::to_string(y)},
                   120000, &footageOutput),
        0)
        << footageOutput;
    // The calibration the footage was made with.
    std::istringstream header(readFile(truth));
    std::string word;
    header >> word;
    ASSERT_EQ(word, "homography");
    std::string calibration = "[Calibration]\nWindowWidth=1280\nWindowHeight=720\n";
    const char* keys[9] = {"H11", "H12", "H13", "H21", "H22", "H23", "H31", "H32", "H33"};
    for (const char* key : keys)
    {
        header >> word;
        calibration += std::string(key) + "=" + word + "\n";
    }
    ASSERT_TRUE(installation.write(installation.path("Calibration.ini"), calibration));

    const size_t before = program->trace().size();
    ASSERT_NO_FATAL_FAILURE(clickTitle("Start"));
    const int shooting = program->waitForTrace("phase Shooting", RoundStartTimeoutMs, before);
    ASSERT_GE(shooting, 0) << "the targets never turned";

    // Real time, as at the range: the replay starts now and paces itself.
    std::string output;
    ASSERT_EQ(runProgram({DRAWCAM, "--replay", video, "--calibration", installation.path("Calibration.ini"),
                          "--window", "1280x720", "--name", program->shmName()},
                         60000, &output),
              0)
        << output;
    long long origin = 0;
    std::vector<long long> stamps;
    std::vector<double> shotXs;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        double sx = 0, sy = 0;
        long long stamp = 0;
        if (std::sscanf(line.c_str(), "shot %lf %lf %lld", &sx, &sy, &stamp) == 3)
        {
            stamps.push_back(stamp);
            shotXs.push_back(sx);
        }
        const size_t at = line.find(" origin ");
        if (line.rfind("source ", 0) == 0 && at != std::string::npos)
            origin = std::atoll(line.c_str() + at + 8);
    }
    ASSERT_EQ(stamps.size(), 2u) << output;

    // Each shot carries the stamp of the first frame its pulse shows in: the
    // replay's start plus that frame's presentation time.
    int64_t frequency = 0;
    ASSERT_TRUE(os::queryPerformanceFrequency(frequency));
    const double ticksPerMs = static_cast<double>(frequency) / 1000.0;
    const std::vector<int64_t> times = presentationTimes(video);
    ASSERT_GT(times.size(), static_cast<size_t>(frames[1])) << "frames in " << video;
    for (int i = 0; i < 2; ++i)
    {
        const int64_t presented = std::llround(static_cast<double>(times[static_cast<size_t>(frames[i])]) *
                                               static_cast<double>(frequency) / 1e9);
        EXPECT_EQ(stamps[i] - origin, presented) << "pulse " << i << " first shows in frame " << frames[i];
        EXPECT_NEAR(shotXs[i], xs[i], 2.0) << "pulse " << i;
    }

    const int time1 = program->waitForTrace("time 1 ", StepTimeoutMs, static_cast<size_t>(shooting));
    const int time2 = program->waitForTrace("time 2 ", StepTimeoutMs, static_cast<size_t>(shooting));
    ASSERT_GE(time1, 0) << "the first pulse did not score on target 1";
    ASSERT_GE(time2, 0) << "the second pulse did not score on target 2";
    EXPECT_GE(program->findTrace("shot camera 320 ", static_cast<size_t>(shooting)), 0);
    EXPECT_GE(program->findTrace("shot camera 960 ", static_cast<size_t>(shooting)), 0);
    ASSERT_GE(program->waitForTrace("results", 8000 + StepTimeoutMs, static_cast<size_t>(shooting)), 0);
    const std::vector<TraceLine> trace = program->trace();

    // The round's record gives each target's turn-on stamp and the stamp the
    // ring brought: each time is the pulse's frame stamp less the turn-on
    // less the offset, within one camera frame.
    const std::vector<std::vector<std::string>> rows = resultRows(installation);
    ASSERT_EQ(rows.size(), 3u) << "the header and one row per shooter";
    const double frameMs = 1000.0 / fps;
    const int timeLines[2] = {time1, time2};
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<std::string>& row = rows[static_cast<size_t>(i) + 1];
        ASSERT_EQ(row[3], std::to_string(i + 1));
        EXPECT_EQ(row[5], "hit") << "shooter " << i + 1;
        EXPECT_EQ(row[8], "0.170");
        // The record's stamps are nanoseconds; drawcam prints counter ticks.
        const long long stampNs = std::llround(static_cast<double>(stamps[i]) / ticksPerMs * 1e6);
        EXPECT_NEAR(std::stod(row[9]), static_cast<double>(stampNs), 1.0)
            << "the stamp drawcam printed, as the ring carried it";
        ASSERT_FALSE(row[11].empty()) << "shooter " << i + 1 << "'s target never turned on";
        const long long turnOn = std::stoll(row[11]);
        const std::string time = words(trace[static_cast<size_t>(timeLines[i])].event).at(2);
        EXPECT_EQ(row[4], time) << "the record and the screen agree";
        const double expectedMs = static_cast<double>(stampNs - turnOn) / 1e6 - std::stod(row[8]) * 1000.0;
        EXPECT_NEAR(parseSeconds(time), expectedMs, frameMs)
            << "shooter " << i + 1 << ": stamp " << stamps[i] << ", turn-on " << turnOn;
    }
    exitResultsAndQuit();
}

} // namespace
} // namespace e2e
