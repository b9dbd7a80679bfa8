#pragma once
// One shooter's target: an animated picture played from the shared action
// list ("Off", "TurnOn", "Flash", "TurnOff"), placed by the round controller,
// and the judge of whether a shot struck its visible upper part while it was
// turned on. Each target owns its pixel buffer, texture and sprite batch; the
// action manager is shared. Targets drawn together may take a frame another
// of them read (a copy of its buffer instead of a decode) and draw through
// its texture when that holds the same picture, so five targets turning in
// step decode and upload each frame once, not five times.
//
// Times are kept as double milliseconds of the performance counter: a 32-bit
// float of milliseconds since boot loses whole milliseconds after a few hours
// of uptime, which would put every reaction time off on a machine that has
// run for days. Differences of these values are the reaction times.

#include "framework/FloatRect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ActionManager;

namespace engine
{
class SpriteBatch;
}

class Target
{
public:
    // A target showing "Off"; empty pointer when "Off" cannot be set (no
    // such action, or its texture cannot be made).
    static std::shared_ptr<Target> create(std::shared_ptr<ActionManager> actions,
                                          const engine::FloatRect& destination);

    ~Target();

    // Switches to the named action from its first frame. False, with nothing
    // changed, for an unknown name or when the texture cannot be made.
    bool setAction(const std::string& name);

    // Advances the animation by dt seconds (30 frames a second), decodes the
    // frame now due into the buffer and draws it into the destination. The
    // frame is decoded and uploaded only when it differs from the one the
    // buffer holds or an action was set since.
    void draw(float dt);
    // The same among the targets drawn before it in this frame (`before`,
    // `count` of them, not owned; this target not among them): a frame one
    // of them read since this target's action was set is copied from its
    // buffer rather than read again, and a picture its texture already
    // holds is drawn through its sprite batch rather than uploaded again.
    // The buffer, the window's pixels and the turn-on stamp are those of
    // draw(dt).
    void draw(float dt, const Target* const* before, std::size_t count);

    // A shot at canvas pixel (x, y) at timeMs (performance-counter
    // milliseconds). True when the target shows "TurnOn" and the point lies
    // inside the destination, on an opaque pixel of the upper 250 rows of
    // the picture. The first hit's time is kept; `first` makes the coming
    // "Flash" loop.
    bool hitTest(int x, int y, double timeMs, bool first);
    // The same judgement without recording anything: would a shot at (x, y)
    // hit now?
    bool scores(int x, int y) const;

    // The turn-on moment is the presentation of the first frame that shows
    // the turn, not its drawing: true from that draw until presented()
    // stamps it.
    bool awaitingPresentation() const { return turnOnStampPending && turnOnDrawn_; }
    // The frame drawn last has reached the display at timeMs (counter
    // milliseconds): a turn it showed first is stamped with it.
    void presented(double timeMs);

    // The frame range of the current action in the video.
    std::int32_t startFrame() const { return startFrame_; }
    std::int32_t endFrame() const { return endFrame_; }
    // The frame number the last draw showed (-1 before the first draw).
    std::int32_t shownFrame() const { return shownFrame_; }

    // The decoded picture, bottom row first, RGBA.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::int32_t frameWidth() const { return frameWidth_; }
    std::int32_t frameHeight() const { return frameHeight_; }

    float animationTime() const { return animationTime_; }
    float duration() const { return duration_; }

    // Read and written directly by the round controller.
    engine::FloatRect destination;
    engine::FloatRect source;
    std::string currentAction;
    std::string pendingAction;
    double turnOnTime = -1.0; // milliseconds of the performance counter; -1 none
    double hitTime = -1.0;    // milliseconds of the performance counter; -1 none
    bool isHit = false;
    bool looping = false;
    bool turnOnStampPending = false;

    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

private:
    Target() = default;

    std::shared_ptr<ActionManager> actions_;
    engine::SpriteBatch* batch_ = nullptr;
    std::int32_t startFrame_ = 0;
    std::int32_t endFrame_ = 0;
    std::int32_t shownFrame_ = -1;
    // Whether `peer` may lend this target its buffer or texture: the same
    // video and sizes, and a batch that places sprites as this one does.
    bool sharesPicturesWith(const Target& peer) const;
    // "TurnOn" was set and drawn since; its stamp waits for the presentation.
    bool turnOnDrawn_ = false;

    // The frame of the video the pixel buffer holds since the last action
    // was set (-1 none).
    std::int32_t bufferFrame_ = -1;
    // Which content the buffer and the texture hold: every read of a frame
    // (and every new, empty buffer) gets a number of its own from one
    // counter that only grows, a copy keeps its source's number, 0 is
    // nothing. The texture lacks the buffer's content while they differ.
    std::uint64_t pixelsId_ = 0;
    std::uint64_t textureId_ = 0;
    // The counter when the action was set: only a read after it is as good
    // as this target's own read.
    std::uint64_t actionSetAt_ = 0;
    std::int32_t frameWidth_ = 0;
    std::int32_t frameHeight_ = 0;
    std::int32_t textureWidth_ = 0;
    std::int32_t textureHeight_ = 0;
    float animationTime_ = 0.0f;
    float duration_ = 0.0f;
    std::vector<std::uint8_t> pixels_;
};
