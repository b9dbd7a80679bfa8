#pragma once
// The detector run over footage rendered in memory (camfootage's library),
// its shots matched against the footage's truth: which pulses were found at
// their frame and place, how far off, which shots match no pulse. For the
// camera tests and the detection figures of bench/. Frames are stamped on the
// camera's own clock, as a replay stamps them.

#include "camera/Calibration.h"
#include "camera/ShotDetector.h"
#include "tools/camfootage/Footage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cameratest
{

struct Figures
{
    int pulses = 0;
    int found = 0;              // at its frame, within 2 window pixels
    std::vector<double> errors; // window pixels, of those found
    double median() const
    {
        if (errors.empty())
            return 0.0;
        std::vector<double> sorted = errors;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double worst() const { return errors.empty() ? 0.0 : *std::max_element(errors.begin(), errors.end()); }
};

struct FootageResult
{
    Figures all;
    // By what the spot fell on (dark, face, flash, turn), by pattern
    // (single, double, pair) and by strength (as a multiple of white).
    std::map<std::string, Figures> byKind;
    int falseShots = 0;
    int frames = 0;
    double detectSeconds = 0.0; // in process(), all frames
    std::string report;         // one line per miss and per false shot
    std::string footageError;
};

inline std::string strengthName(double intensity)
{
    if (intensity < 1.0)
        return "strength 0.3-1";
    if (intensity < 4.0)
        return "strength 1-4";
    return "strength 4-20";
}

// Renders the footage of `arguments` (camfootage's, without --output and
// --truth) and runs a detector with `settings` over it, masked by the true
// calibration.
inline FootageResult runDetector(const std::vector<std::string>& arguments,
                                 const camera::DetectorSettings& settings)
{
    FootageResult result;
    camfootage::Options options;
    std::vector<std::string> words = arguments;
    words.insert(words.end(), {"--output", "unused.mkv", "--truth", "unused.txt"});
    if (camfootage::parseArguments(words, &options, &result.footageError) != camfootage::Parsed::Run)
        return result;
    camfootage::Footage footage;
    if (!footage.open(options, &result.footageError))
        return result;
    camera::Homography toWindow;
    std::copy(footage.cameraToWindow(), footage.cameraToWindow() + 9, toWindow.m);
    camera::ShotDetector detector(settings, footage.width(), footage.height());
    detector.setMask(toWindow, options.windowWidth, options.windowHeight);

    struct Seen
    {
        double x, y;
        int frame;
    };
    std::vector<Seen> shots;
    std::vector<camera::DetectedShot> found;
    cv::Mat frame;
    const int64_t frequency = 1000000000;
    for (int f = 0; f < footage.frames(); ++f)
    {
        footage.render(f, &frame);
        found.clear();
        const int64_t stamp = static_cast<int64_t>(f) * frequency / options.fps;
        const auto start = std::chrono::steady_clock::now();
        detector.process(frame.data, frame.step, stamp, frequency, &found);
        result.detectSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const camera::DetectedShot& shot : found)
        {
            Seen seen;
            toWindow.apply(shot.x, shot.y, &seen.x, &seen.y);
            seen.frame =
                static_cast<int>(std::lround(static_cast<double>(shot.stamp) * options.fps / frequency));
            shots.push_back(seen);
        }
    }
    result.frames = footage.frames();

    std::vector<bool> used(shots.size(), false);
    for (const camfootage::Pulse& pulse : footage.pulses())
    {
        int best = -1;
        double bestError = 1e9;
        for (size_t i = 0; i < shots.size(); ++i)
        {
            const double error = std::hypot(shots[i].x - pulse.x, shots[i].y - pulse.y);
            if (!used[i] && error < 12.0 && error < bestError && shots[i].frame >= pulse.firstLit - 1 &&
                shots[i].frame <= pulse.frame + 4)
            {
                best = static_cast<int>(i);
                bestError = error;
            }
        }
        const bool right = best >= 0 && shots[static_cast<size_t>(best)].frame >= pulse.firstLit &&
                           shots[static_cast<size_t>(best)].frame <= pulse.frame && bestError <= 2.0;
        if (best >= 0)
            used[static_cast<size_t>(best)] = true;
        for (const std::string& kind :
             {std::string("all"), pulse.background, pulse.pattern, strengthName(pulse.intensity)})
        {
            Figures& figures = kind == "all" ? result.all : result.byKind[kind];
            ++figures.pulses;
            if (right)
            {
                ++figures.found;
                figures.errors.push_back(bestError);
            }
        }
        if (!right)
        {
            std::ostringstream line;
            line << "pulse at frame " << pulse.frame << " (first lit " << pulse.firstLit << ") (" << pulse.x
                 << ", " << pulse.y << ") " << pulse.background << " " << pulse.pattern << " size "
                 << pulse.size << " intensity " << pulse.intensity << " lit " << pulse.duration
                 << " frames: ";
            if (best < 0)
                line << "no shot\n";
            else
                line << "shot at frame " << shots[static_cast<size_t>(best)].frame << ", " << bestError
                     << " px away\n";
            result.report += line.str();
        }
    }
    for (size_t i = 0; i < shots.size(); ++i)
        if (!used[i])
        {
            ++result.falseShots;
            std::ostringstream line;
            line << "false shot at (" << shots[i].x << ", " << shots[i].y << ") frame " << shots[i].frame
                 << "\n";
            result.report += line.str();
        }
    return result;
}

// The figures as a table, one line per kind of pulse.
inline std::string describe(const FootageResult& result)
{
    std::ostringstream text;
    text.precision(3);
    auto line = [&](const std::string& name, const Figures& figures)
    {
        text << name << ": " << figures.found << " of " << figures.pulses << " found ("
             << (figures.pulses > 0 ? 100.0 * figures.found / figures.pulses : 100.0) << " %), median "
             << figures.median() << " px, worst " << figures.worst() << " px\n";
    };
    line("all", result.all);
    for (const auto& [name, figures] : result.byKind)
        line(name, figures);
    text << result.falseShots << " false shots in " << result.frames << " frames; detection "
         << (result.frames > 0 ? 1000.0 * result.detectSeconds / result.frames : 0.0) << " ms a frame\n";
    return text.str();
}

} // namespace cameratest
