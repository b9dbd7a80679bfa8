#include "screens/PracticeResultScreen.h"

#include "drill/GameBase.h"

std::shared_ptr<PracticeResultScreen> PracticeResultScreen::create(GameBase* owner)
{
    std::shared_ptr<PracticeResultScreen> screen(new PracticeResultScreen(owner));
    if (!screen->load(layoutPath, "Unable to load results menu"))
        return nullptr;

    PracticeResultScreen* self = screen.get();
    screen->addHandler("Exit", [self](const GUIMessage& m) { self->onExit(m); });
    screen->addHandler("Reset", [self](const GUIMessage& m) { self->onRestart(m); });
    return screen;
}

void PracticeResultScreen::show()
{
    activate();
    if (owner_ != nullptr)
        showTimes(owner_->practiceTimes().data());
}
