#pragma once
// The two screens shown over the drill when a round ends: ResultScreen with
// one time per shooter after a normal round, PracticeResultScreen with the
// last five practice times in practice mode. Both offer "Exit" to the title
// screen and a button that starts the next round ("Restart", "Reset").
// Layouts "UI/ResultsMenu.xml" (controls Time1..Time5 and Label1..Label5)
// and "UI/PracticeResultsMenu.xml" (Time1..Time5).

#include "framework/Vector2.h"
#include "screens/MenuScreen.h"
#include "screens/PanelPlacement.h"

#include <vector>

// The handlers both result screens share, and the placing of their panel
// clear of the targets' aim areas and the times above them.
class GUILabel;

class ResultScreenBase : public MenuScreen
{
public:
    // Where the panel stands now, moved from its place in the layout file.
    const engine::Vector2& panelOffset() const { return panel_.offset(); }
    // The panel's rectangle as drawn (the union of the layer's controls).
    engine::FloatRect panelRect() const;

protected:
    explicit ResultScreenBase(GameBase* owner) : MenuScreen(owner) {}

    // MenuScreen::load, and the layout kept for moving the panel later.
    bool loadPanel(const char* layoutPath, const char* errorMessage);
    // Moves the panel clear of what n targets need seen (re-reading the
    // layout into a fresh root when it has to move) and traces where it
    // stands. Before activate().
    void placePanel(int targets);

    // Back to the title screen.
    void onExit(const GUIMessage& message);
    // The next round: new random start countdown and start tone.
    void onRestart(const GUIMessage& message);

    // "Time1".."Time5" get the five times (or the words of rounds without
    // one); the event trace gets them too.
    void showTimes(const float* times);
    // Stands the label's anchor over the centre of target `lane` of `lanes`
    // (moved inward as keepInsideFrame does).
    void standOverLane(const std::string& control, int lane, int lanes);
    // Moves a label of the panel sideways so that its text ends inside the
    // frame's inner line (FrameMargin units inside the frame's edges).
    static void keepInsideFrame(GUILabel& label);
    static constexpr float FrameMargin = 19.0f;
    // "ResultsBusy" shown while rounds wait to be written to the results
    // file (traced "rounds waiting N"), hidden otherwise.
    void showRoundsWaiting();

private:
    panelplacement::MovableLayer panel_;
};

class ResultScreen : public ResultScreenBase
{
public:
    static constexpr const char* layoutPath = "UI/ResultsMenu.xml";

    // Empty when the layout cannot be loaded ("Unable to load results
    // menu").
    static std::shared_ptr<ResultScreen> create(GameBase* owner);

    // Makes the screen current with the shooters' times, each column over
    // its shooter's target with the word for how the round went (fastest,
    // false start, no score, no shot, cancelled); columns beyond the
    // shooter count are hidden (they still receive their texts).
    void show();

private:
    explicit ResultScreen(GameBase* owner) : ResultScreenBase(owner) {}
};
