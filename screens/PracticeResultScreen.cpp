#include "screens/PracticeResultScreen.h"

#include "config/EventTrace.h"
#include "drill/GameBase.h"
#include "gui/GUILabel.h"
#include "gui/GUIRoot.h"
#include "translations/Translations.h"

#include <cmath>

#include <string>

namespace
{
const engine::Vector4 TimeColour(1.0f, 208.0f / 255.0f, 64.0f / 255.0f, 1.0f);
const engine::Vector4 FalseStartColour(1.0f, 64.0f / 255.0f, 48.0f / 255.0f, 1.0f);
const engine::Vector4 WordColour(216.0f / 255.0f, 216.0f / 255.0f, 216.0f / 255.0f, 1.0f);
} // namespace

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
    // A false start reads in red, as on the drill's panel; the other words
    // in grey, times in gold.
    for (int i = 1; i <= GameBase::TargetCount; ++i)
    {
        const float entry = owner_->practiceTimes()[static_cast<std::size_t>(i - 1)];
        if (auto* label = dynamic_cast<GUILabel*>(root_->find("Time" + std::to_string(i))))
        {
            if (timeSize_ <= 0.0f)
                timeSize_ = label->getPointSize();
            label->setPointSize(entry >= 0.0f ? timeSize_ : timeSize_ * WordShare);
            label->setColor(entry >= 0.0f                       ? TimeColour
                            : entry == GameBase::FalseStartTime ? FalseStartColour
                                                                : WordColour);
            keepInsideFrame(*label);
        }
    }
    shownSeconds_ = -1;
    update();
    showRoundsWaiting();
    const int count = owner_->practiceCount();
    const std::string best = count > 0 ? formatResultTime(owner_->practiceBest()) : "-";
    const std::string average = count > 0 ? formatResultTime(owner_->practiceAverage()) : "-";
    setControlText("BestValue", best);
    setControlText("AverageValue", average);
    setControlText("CountValue", std::to_string(count));
    traceEvent("practice %s %s %d", best.c_str(), average.c_str(), count);
}

void PracticeResultScreen::update()
{
    MenuScreen::update();
    if (owner_ == nullptr || !root_)
        return;
    const bool counting = owner_->practiceMode() && owner_->screenState() == ScreenState::InDrill &&
                          owner_->phase() == Phase::Results && owner_->endCountdown() > 0.0f;
    const int seconds = counting ? static_cast<int>(std::ceil(owner_->endCountdown())) : 0;
    if (seconds == shownSeconds_)
        return;
    shownSeconds_ = seconds;
    std::string text;
    if (counting)
    {
        // The number's place differs between languages, so the translation
        // holds it.
        static const std::string source = "Next round in %d";
        auto translations = Translations::instance();
        text = translations ? translations->translate(source) : source;
        const size_t at = text.find("%d");
        if (at != std::string::npos)
            text.replace(at, 2, std::to_string(seconds));
    }
    setControlText("NextRoundIn", text);
}
