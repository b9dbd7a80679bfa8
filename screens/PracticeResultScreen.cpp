#include "screens/PracticeResultScreen.h"

#include "config/EventTrace.h"
#include "drill/GameBase.h"

#include <string>

std::shared_ptr<PracticeResultScreen> PracticeResultScreen::create(GameBase* owner)
{
    std::shared_ptr<PracticeResultScreen> screen(new PracticeResultScreen(owner));
    if (!screen->loadPanel(layoutPath, "Unable to load results menu"))
        return nullptr;

    PracticeResultScreen* self = screen.get();
    screen->addHandler("Exit", [self](const GUIMessage& m) { self->onExit(m); });
    screen->addHandler("Reset", [self](const GUIMessage& m) { self->onRestart(m); });
    return screen;
}

void PracticeResultScreen::show()
{
    // Practice uses the first target only.
    placePanel(1);
    activate();
    if (owner_ == nullptr)
        return;
    showTimes(owner_->practiceTimes().data());
    showRoundsWaiting();
    const int count = owner_->practiceCount();
    const std::string best = count > 0 ? formatResultTime(owner_->practiceBest()) : "-";
    const std::string average = count > 0 ? formatResultTime(owner_->practiceAverage()) : "-";
    setControlText("BestValue", best);
    setControlText("AverageValue", average);
    setControlText("CountValue", std::to_string(count));
    traceEvent("practice %s %s %d", best.c_str(), average.c_str(), count);
}
