#pragma once
// The fixed 1280 × 720 canvas everything in the drill is drawn on, an
// off-screen frame buffer stretched onto the window at the end of each frame,
// and the keeper of the screen saver: off while a Display exists, the earlier
// setting back when it is destroyed. Made once by the application object and
// shared through a process-wide pointer.

#include "framework/FloatRect.h"
#include "gui/Canvas.h"

#include <memory>

namespace engine
{
class FrameBuffer;
class SpriteBatch;
} // namespace engine

class Display
{
public:
    static constexpr int CanvasWidth = canvas::Width;
    static constexpr int CanvasHeight = canvas::Height;

    // Empty pointer (after the log line) when the frame buffer or its depth
    // target cannot be made; screen-saver failures are logged and ignored.
    static std::shared_ptr<Display> create(int windowWidth, int windowHeight);

    ~Display();

    // Start of a frame's drawing: the canvas becomes the target.
    void bind();

    // End of a frame's drawing: the canvas, stretched independently in x and
    // y, fills the window. A window that changed size since the last frame
    // is followed, so the whole canvas stays visible.
    void present();

    // Tells the display the window's client size changed.
    void setWindowSize(int width, int height);

    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }
    engine::FrameBuffer* frameBuffer() const { return frameBuffer_; }

    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

private:
    Display() = default;

    int windowWidth_ = 0;
    int windowHeight_ = 0;
    bool savedScreenSaverActive_ = false;
    bool screenSaverSaved_ = false;
    engine::FrameBuffer* frameBuffer_ = nullptr;
    engine::FrameBuffer* previousFrameBuffer_ = nullptr;
    engine::FloatRect savedViewport_;
    // Draws the canvas onto the window; kept between frames (its projection
    // is the window's, so it is made again when the window size changes).
    engine::SpriteBatch* presentBatch_ = nullptr;
};

// Every drawing of a frame starts by clearing colour to (0, 0, 0, 0) and
// depth to 1 through the game's cached clear values; with no game running
// (the drill driven by tests) straight through GL. The stencil is cleared to
// 0 with them although nothing tests it: depth and stencil share one packed
// buffer, and a software renderer clears the pair in one fill but has to
// keep the stencil bits pixel by pixel when depth is cleared alone. The
// picture is the same.
void clearColorAndDepth();
