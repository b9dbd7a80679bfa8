#include "screens/ResultScreen.h"

#include "config/EventTrace.h"
#include "drill/GameBase.h"
#include "gui/GUIRoot.h"

#include <cstdio>
#include <string>

namespace
{
std::string numbered(const char* prefix, int i)
{
    return prefix + std::to_string(i);
}
} // namespace

void ResultScreenBase::onExit(const GUIMessage& message)
{
    if (message.type != Released || owner_ == nullptr)
        return;
    returnToTitle();
}

void ResultScreenBase::onRestart(const GUIMessage& message)
{
    if (message.type != Released || owner_ == nullptr)
        return;
    playSound("CloseSound");
    owner_->resetRound();
    owner_->armTargets();
}

void ResultScreenBase::showTimes(const float* times)
{
    std::string trace;
    for (int i = 1; i <= GameBase::TargetCount; ++i)
    {
        const float t = times[i - 1];
        setControlText(numbered("Time", i), formatResultTime(t));
        if (t >= 0.0f)
        {
            char text[64];
            std::snprintf(text, sizeof text, " %0.3f", t);
            trace += text;
        }
        else
        {
            trace += " -";
        }
    }
    traceEvent("results%s", trace.c_str());
}

std::shared_ptr<ResultScreen> ResultScreen::create(GameBase* owner)
{
    std::shared_ptr<ResultScreen> screen(new ResultScreen(owner));
    if (!screen->load(layoutPath, "Unable to load results menu"))
        return nullptr;

    ResultScreen* self = screen.get();
    screen->addHandler("Exit", [self](const GUIMessage& m) { self->onExit(m); });
    screen->addHandler("Restart", [self](const GUIMessage& m) { self->onRestart(m); });
    return screen;
}

void ResultScreen::show()
{
    activate();
    if (owner_ == nullptr)
        return;
    showTimes(owner_->shooterTimes().data());
    for (int i = 1; i <= GameBase::TargetCount; ++i)
    {
        // Rows beyond the shooter count are hidden but keep their texts.
        const int visibility = i - 1 < owner_->shooterCount() ? Show : Hide;
        root_->sendMessage("App", numbered("Label", i), visibility, 0);
        root_->sendMessage("App", numbered("Time", i), visibility, 0);
    }
}
