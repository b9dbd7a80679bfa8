#pragma once
// A control's sprite in the buttons atlas as a strip of equal frames side by
// side, one of which is drawn at a time by moving the x of the source
// rectangle. It keeps the source and screen rectangles and the full sprite
// width for the push, toggle and radio buttons; the control keeps its own
// state and decides which frame shows. The sprite is looked up by name again
// at every frame change, so a sprite gone from the atlas puts x at -1.

#include "framework/FloatRect.h"

#include <string>

class GUIFrameStrip
{
public:
    // Normal, pressed and disabled.
    static const int ButtonFrames = 3;
    // Normal, pressed and disabled for the off state, then for the on state.
    static const int TwoStateFrames = 6;

    // A frame within one state's half of a two-state strip.
    enum StateFrame
    {
        Normal,
        Pressed,
        Disabled
    };

    explicit GUIFrameStrip(int frameCount) : frameCount_(frameCount) {}

    // Looks name up in the buttons atlas: the source becomes its first frame
    // and the screen rectangle a frame's size at (x, y). False when the atlas
    // or the sprite is missing; nothing changes then.
    bool load(const std::string& name, float x, float y);

    // Frame k of the strip.
    void showFrame(const std::string& name, int frame);
    // One frame of the off half (0 to 2) or the on half (3 to 5) of a
    // two-state strip.
    void showState(const std::string& name, bool on, StateFrame frame);

    // With colour 1, 1, 1, 1 into the screen rectangle.
    void draw() const;
    // True when the point lies on the screen rectangle.
    bool contains(int x, int y) const;

    const engine::FloatRect& getSource() const { return source_; }
    const engine::FloatRect& getScreen() const { return screen_; }
    float getFullWidth() const { return fullWidth_; }

private:
    int frameCount_;
    engine::FloatRect source_;
    engine::FloatRect screen_;
    float fullWidth_ = 0.0f;
};
