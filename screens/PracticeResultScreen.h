#pragma once
// The result screen of practice mode: the last five practice times, newest
// first, "Exit" to the title screen and "Reset" to start the next round
// early (the round controller starts it by itself when its end countdown
// runs out, and the screen counts down to it). Layout
// "UI/PracticeResultsMenu.xml" with Time1..Time5 and NextRoundIn.

#include "screens/ResultScreen.h"

class PracticeResultScreen : public ResultScreenBase
{
public:
    static constexpr const char* layoutPath = "UI/PracticeResultsMenu.xml";

    // Empty when the layout cannot be loaded ("Unable to load results
    // menu").
    static std::shared_ptr<PracticeResultScreen> create(GameBase* owner);

    // Makes the screen current with the practice times.
    void show();
    // A place holding a word instead of a time draws it at this share of
    // the layout's size: as large as the result panel's marks.
    static constexpr float WordShare = 0.9f;
    // The screen's events, then "NextRoundIn": the whole seconds until the
    // next round starts by itself ("Next round in 5"), empty when none will.
    void update() override;

private:
    explicit PracticeResultScreen(GameBase* owner) : ResultScreenBase(owner) {}

    // The seconds "NextRoundIn" shows; -1 until the first update.
    int shownSeconds_ = -1;
    // The list's size in the layout, read at the first showing.
    float timeSize_ = 0.0f;
};
