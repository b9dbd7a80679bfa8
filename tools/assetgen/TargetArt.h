#pragma once
// The drill's target as pictures: the face-on board and the frames of the
// turning sequence the action list "Target" plays. Pure functions of their
// arguments, so the generated files are the same on every build.

#include "tools/assetgen/Canvas.h"

#include <string>
#include <vector>

namespace assetgen
{

constexpr int kTargetWidth = 284;
constexpr int kTargetHeight = 610;
// The hit test counts only the upper rows of the picture; the face shows the
// shooter that zone.
constexpr int kScoringRows = 250;

// How a frame is kept in the frame file.
enum class Storage
{
    Raw,
    Level1,
    Level2
};

struct TargetFrame
{
    Canvas picture;
    Storage storage;
};

struct TargetActionRange
{
    std::string name;
    int startFrame;
    int endFrame;
};

// The board seen face-on; `flash` lights it up for the hit signal.
Canvas targetFace(bool flash);

// The board `face` turned by `angle` radians about its vertical axis (0
// face-on, pi/2 edge-on), as the shooter sees it.
Canvas turnedTarget(const Canvas& face, float angle);

// Every frame of the sequence in order, with how each is stored.
std::vector<TargetFrame> targetFrames();

// The actions as frame ranges of targetFrames().
std::vector<TargetActionRange> targetActions();

} // namespace assetgen
