#pragma once
// Target placement: a single target stands centred on the canvas, the arrow
// keys move it up and down (Up, Down) and make it larger or smaller (Left,
// Right); Ctrl takes bigger steps, Shift twenty times bigger again. "Apply"
// keeps and saves the new position and scale, "Cancel" puts the old ones
// back. Layout "UI/TargetMenu.xml" with the text control "TargetScale" and
// the buttons "Apply" and "Cancel".

#include "screens/MenuScreen.h"

class TargetScreen : public MenuScreen
{
public:
    static constexpr const char* layoutPath = "UI/TargetMenu.xml";

    static constexpr float minScale = 0.1f;
    static constexpr float maxScale = 2.0f;

    // Empty when the layout cannot be loaded ("Unable to load targets
    // menu").
    static std::shared_ptr<TargetScreen> create(GameBase* owner);

    // Remembers position, scale and shooter count, lays out one target and
    // makes the screen current.
    void show();

    // A Windows virtual-key code (only its low 15 bits count). The arrow
    // keys change position or scale with the modifier state of this moment;
    // Left and Right return false without reaching the layer, every other
    // key (Up and Down after their move) goes to the layer and its answer is
    // returned.
    bool keyDown(int key);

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

private:
    explicit TargetScreen(GameBase* owner) : MenuScreen(owner) {}

    void onApply(const GUIMessage& message);
    void onCancel(const GUIMessage& message);
    // Puts the shooter count remembered by show() back.
    void restoreShooterCount();

    float savedPosition_ = 0.0f;
    float savedScale_ = 0.0f;
    // A whole number, truncated toward zero when it is put back.
    float savedShooters_ = 0.0f;
};
