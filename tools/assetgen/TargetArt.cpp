#include "tools/assetgen/TargetArt.h"

#include <algorithm>
#include <cmath>

namespace assetgen
{
namespace
{

constexpr float kPi = 3.14159265358979f;
constexpr int kTurnFrames = 10; // 0.3 s of rotation at 30 frames a second
constexpr int kFlashFrames = 8;

// Where the board sits in the frame; the rest is transparent.
constexpr float kBoardLeft = 14, kBoardRight = kTargetWidth - 14;
constexpr float kBoardTop = 6, kBoardBottom = 588;
constexpr float kZoneCentreX = kTargetWidth / 2.0f;
constexpr float kZoneCentreY = 128;

float smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

Canvas targetFace(bool flash)
{
    Canvas c(kTargetWidth, kTargetHeight);
    const Colour outline = rgb(30, 28, 24);
    const Colour board = flash ? rgb(255, 236, 120) : rgb(196, 170, 122);
    const Colour lowerBoard = flash ? rgb(230, 200, 90) : rgb(150, 128, 92);
    const Colour zone = flash ? rgb(60, 255, 110) : rgb(245, 245, 240);
    const Colour ringA = flash ? rgb(255, 255, 255) : rgb(210, 40, 30);
    const Colour ringB = flash ? rgb(20, 140, 50) : rgb(30, 30, 30);

    // The stand under the board.
    c.fillRect(kTargetWidth / 2.0f - 12, kBoardBottom - 4, kTargetWidth / 2.0f + 12, kTargetHeight,
               rgb(70, 70, 74));
    // The board with a dark rim, lighter above the scoring line.
    c.fillRoundRect(kBoardLeft, kBoardTop, kBoardRight, kBoardBottom, 18, outline);
    c.fillRoundRect(kBoardLeft + 4, kBoardTop + 4, kBoardRight - 4, kBoardBottom - 4, 14, lowerBoard);
    c.fillRoundRect(kBoardLeft + 4, kBoardTop + 4, kBoardRight - 4, kScoringRows - 2, 14, board);
    // The scoring line: the zone ends here.
    c.fillRect(kBoardLeft + 4, kScoringRows - 3, kBoardRight - 4, kScoringRows + 3, outline);
    // A body outline in the lower part, so the board reads as a figure
    // whose head and chest are the zone.
    c.fillRoundRect(70, 300, kTargetWidth - 70, kBoardBottom - 30, 40,
                    flash ? rgb(210, 180, 80) : rgb(128, 108, 78));

    // The scoring zone itself: a bright disc with rings and a centre.
    c.fillCircle(kZoneCentreX, kZoneCentreY, 112, outline);
    c.fillCircle(kZoneCentreX, kZoneCentreY, 107, zone);
    c.fillRing(kZoneCentreX, kZoneCentreY, 80, 90, ringA);
    c.fillRing(kZoneCentreX, kZoneCentreY, 52, 60, ringB);
    c.fillCircle(kZoneCentreX, kZoneCentreY, 26, ringA);
    c.fillCircle(kZoneCentreX, kZoneCentreY, 8, zone);
    return c;
}

Canvas turnedTarget(const Canvas& face, float angle)
{
    Canvas out(kTargetWidth, kTargetHeight);
    const float scale = std::cos(angle);
    const float centre = kTargetWidth / 2.0f;
    // The board's edge stays a few pixels wide when it is turned away, so
    // "Off" is a thin line, not nothing.
    const float edge = 3.0f;
    const float halfFace = (kBoardRight - kBoardLeft) / 2.0f * scale;
    const float shade = 0.55f + 0.45f * scale;
    for (int y = 0; y < kTargetHeight; ++y)
        for (int x = 0; x < kTargetWidth; ++x)
        {
            float px = x + 0.5f - centre;
            if (scale > 0.02f)
            {
                float u = px / scale + centre;
                int sx = static_cast<int>(std::floor(u));
                if (sx >= 0 && sx < kTargetWidth)
                {
                    Colour s = face.get(sx, y);
                    s.r *= shade;
                    s.g *= shade;
                    s.b *= shade;
                    out.set(x, y, s);
                }
            }
            // The board's thickness, seen on the side turned towards us.
            bool onBoard = y >= kBoardTop && y < kBoardBottom;
            if (onBoard && px >= halfFace - edge / 2 && px < halfFace + edge && angle > 0.05f)
                out.set(x, y, rgb(90, 80, 64));
        }
    return out;
}

std::vector<TargetFrame> targetFrames()
{
    std::vector<TargetFrame> frames;
    const Canvas plain = targetFace(false);
    const Canvas lit = targetFace(true);
    auto add = [&](Canvas picture)
    {
        // Most frames compressed, alternating the two levels; the resting
        // frame is stored raw so both read paths run in every drill.
        Storage storage =
            frames.empty() ? Storage::Raw : (frames.size() % 2 ? Storage::Level1 : Storage::Level2);
        frames.push_back(TargetFrame{std::move(picture), storage});
    };
    // "Off": edge-on, two frames so the resting picture is decoded.
    add(turnedTarget(plain, kPi / 2));
    add(turnedTarget(plain, kPi / 2));
    // "TurnOn": from edge-on to face-on, at an even angular speed. Its
    // first frame is already turned: the turn is stamped when that frame is
    // presented, so a first frame equal to the resting one would add a whole
    // animation frame to every time. Easing in or out would also leave
    // neighbouring frames that differ by less than a pixel.
    for (int i = 0; i < kTurnFrames; ++i)
        add(turnedTarget(plain, kPi / 2 * (1.0f - float(i + 1) / kTurnFrames)));
    // "Flash": lit and plain halves of a loop.
    for (int i = 0; i < kFlashFrames; ++i)
        add(i < kFlashFrames / 2 ? lit : plain);
    // "TurnOff": face-on back to edge-on.
    for (int i = 0; i < kTurnFrames; ++i)
        add(turnedTarget(plain, kPi / 2 * smooth(float(i) / (kTurnFrames - 1))));
    return frames;
}

std::vector<TargetActionRange> targetActions()
{
    const int turnOn = 2;
    const int flash = turnOn + kTurnFrames;
    const int turnOff = flash + kFlashFrames;
    return {
        {"Off", 0, 1},
        {"TurnOn", turnOn, flash - 1},
        // The loop restarts at its first frame when its time runs out, so the
        // range ends on the last plain frame.
        {"Flash", flash, turnOff - 1},
        {"TurnOff", turnOff, turnOff + kTurnFrames - 1},
    };
}

} // namespace assetgen
