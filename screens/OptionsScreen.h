#pragma once
// The operator's drill settings: number of shooters, delay offset and
// practice mode. The controls start out showing the drill options and keep
// whatever the operator types or steps; apply() hands them to the round
// controller and saves them, on "Back" and on every start of a drill.
// Enter applies and leaves as "Back" does; Escape leaves without applying
// or saving, the controls showing the values in force again.
// Layout "UI/OptionsMenu.xml" with the controls "Shooters", "DelayOffset",
// "PracticeCheck" and the buttons "Back", "DecreaseShooters",
// "IncreaseShooters". The layer stands clear of the targets' aim areas: a
// shot at a target behind the screen must press nothing, so the screen
// moves the whole layer when the placement of the targets has changed.

#include "config/CameraLag.h"
#include "screens/MenuScreen.h"
#include "screens/PanelPlacement.h"

class OptionsScreen : public MenuScreen
{
public:
    static constexpr const char* layoutPath = "UI/OptionsMenu.xml";

    // Empty when the layout cannot be loaded ("Unable to load options
    // menu"). Ends with refresh().
    static std::shared_ptr<OptionsScreen> create(GameBase* owner);

    // Fills the controls from the drill options.
    void refresh();

    // Reads the controls into the round controller and the drill options
    // and saves these. A field whose text is not a number keeps its previous
    // value (the failure is logged); the shooter count stays within 1 to 5.
    void apply();

    // Moves the layer off the aim areas of the targets in use when their
    // count or placement changed since the last call (the controls keep
    // their texts and the box its state), then drains the events.
    void update() override;

    // How far the layer stands from where its layout file has it.
    const engine::Vector2& layerOffset() const { return movable_.offset(); }

    // "camera lag 42 ms (measured 2027-01-03)" in the range's language, or
    // that it was not measured (the drill then takes nothing off).
    static std::string cameraLagText(const CameraLag& lag);

protected:
    bool onEnter() override;
    bool onEscape() override;

private:
    explicit OptionsScreen(GameBase* owner) : MenuScreen(owner) {}

    void onBack(const GUIMessage& message);
    // "Increase<control>" and "Decrease<control>" count that control's
    // number one up or down; the control's own bounds limit the result.
    void onStep(const GUIMessage& message);

    panelplacement::MovableLayer movable_;
    // The placement the layer was last placed for: targets, position, scale.
};
