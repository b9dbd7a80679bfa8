#pragma once
// The two screens shown over the drill when a round ends: ResultScreen with
// one time per shooter after a normal round, PracticeResultScreen with the
// last five practice times in practice mode. Both offer "Exit" to the title
// screen and a button that starts the next round ("Restart", "Reset").
// Layouts "UI/ResultsMenu.xml" (controls Time1..Time5 and Label1..Label5)
// and "UI/PracticeResultsMenu.xml" (Time1..Time5).

#include "screens/MenuScreen.h"

// The handlers both result screens share.
class ResultScreenBase : public MenuScreen
{
protected:
    explicit ResultScreenBase(GameBase* owner) : MenuScreen(owner) {}

    // Back to the title screen.
    void onExit(const GUIMessage& message);
    // The next round: new random start countdown and start tone.
    void onRestart(const GUIMessage& message);

    // "Time1".."Time5" get the five times; the event trace gets them too.
    void showTimes(const float* times);
};

class ResultScreen : public ResultScreenBase
{
public:
    static constexpr const char* layoutPath = "UI/ResultsMenu.xml";

    // Empty when the layout cannot be loaded ("Unable to load results
    // menu").
    static std::shared_ptr<ResultScreen> create(GameBase* owner);

    // Makes the screen current with the shooters' times; rows beyond the
    // shooter count are hidden (they still receive their texts).
    void show();

private:
    explicit ResultScreen(GameBase* owner) : ResultScreenBase(owner) {}
};
