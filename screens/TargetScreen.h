#pragma once
// Target placement: every lane's target stands facing the operator, laid out
// as the drill will lay it out, while the arrow keys move the targets up and
// down (Up, Down) and make them larger or smaller (Left, Right); Ctrl takes
// bigger steps, Shift twenty times bigger again. The mouse wheel scales them,
// a drag on the canvas moves them, "Reset" brings back the default placement.
// The targets always stay wholly on the canvas. "Apply" keeps and saves the
// new position and scale, "Cancel" puts the old ones back; either way the
// targets return to their resting pose. Enter is "Apply", Escape "Cancel".
// Layout "UI/TargetMenu.xml" with the text control "TargetScale" and the
// buttons "Apply", "Reset" and "Cancel".

#include "config/Options.h"
#include "screens/MenuScreen.h"

class TargetScreen : public MenuScreen
{
public:
    static constexpr const char* layoutPath = "UI/TargetMenu.xml";

    static constexpr float minScale = 0.1f;
    static constexpr float maxScale = 2.0f;
    // The drill options' defaults, which "Reset" brings back.
    static constexpr float defaultPosition = OptionValues().TargetPosition;
    static constexpr float defaultScale = OptionValues().TargetScale;
    // Scale change of one wheel notch.
    static constexpr float wheelStep = 0.01f;

    // Empty when the layout cannot be loaded ("Unable to load targets
    // menu").
    static std::shared_ptr<TargetScreen> create(GameBase* owner);

    // Remembers position, scale and shooter count, turns the targets to
    // face the operator, keeps them on the canvas and makes the screen
    // current.
    void show();

    // The arrow keys change position or scale with the modifier state
    // recorded with the key press (the engine's key-message bits); every
    // key goes on as MenuScreen::keyDown describes, except Left and Right,
    // which return false without reaching the layer.
    bool keyDown(int key, std::uint32_t modifiers) override;

    // A press on the canvas that no control took starts a drag at that
    // canvas y; moves while it lasts shift the targets by as much.
    void beginDrag(float canvasY);
    void dragTo(float canvasY);
    void endDrag();
    bool dragging() const { return dragging_; }
    // Wheel notches, positive away from the operator: larger.
    void wheel(int notches);

    // Copies the round controller's target position and scale into the
    // drill options and saves them.
    void apply();

    // The position (canvas pixels) and scale steps of one arrow key press
    // for the given modifier state.
    struct Steps
    {
        float position;
        float scale;
    };
    static Steps stepsFor(bool control, bool shift);

    // The largest scale at which `lanes` targets, laid out side by side,
    // stand wholly on the 1280 x 720 canvas (never above maxScale).
    static float largestScaleOnCanvas(int lanes);

private:
    explicit TargetScreen(GameBase* owner) : MenuScreen(owner) {}

    void onApply(const GUIMessage& message);
    void onReset(const GUIMessage& message);
    void onCancel(const GUIMessage& message);
    // Puts the shooter count remembered by show() back.
    void restoreShooterCount();
    // Scale and position brought onto the canvas, the targets laid out, the
    // percentage shown.
    void place(float position, float scale);
    void showScale();
    // The targets back in their resting pose, the screen left for the title.
    void leave();

    float savedPosition_ = 0.0f;
    float savedScale_ = 0.0f;
    // A whole number, truncated toward zero when it is put back.
    float savedShooters_ = 0.0f;
    bool dragging_ = false;
    float dragStartY_ = 0.0f;
    float dragStartPosition_ = 0.0f;
};
