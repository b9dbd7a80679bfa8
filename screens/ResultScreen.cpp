#include "screens/ResultScreen.h"

#include "config/EventTrace.h"
#include "drill/GameBase.h"
#include "gui/GUILabel.h"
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

bool ResultScreenBase::loadPanel(const char* layoutPath, const char* errorMessage)
{
    if (!load(layoutPath, errorMessage))
        return false;
    panel_.remember(layoutPath, *layer_);
    return true;
}

engine::FloatRect ResultScreenBase::panelRect() const
{
    return layer_ ? panelplacement::extent(*layer_) : engine::FloatRect();
}

void ResultScreenBase::placePanel(int targets)
{
    if (owner_ == nullptr)
        return;
    panel_.place(GameBase::keepClearAreas(targets, owner_->targetPosition(), owner_->targetScale()), root_,
                 layer_);
    panel_.traceOffset();
}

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
        setControlText(numbered("Time", i), formatPracticeEntry(t));
        if (t >= 0.0f)
        {
            char text[64];
            std::snprintf(text, sizeof text, " %0.3f", t);
            trace += text;
        }
        else if (t == GameBase::MissTime)
        {
            trace += " miss";
        }
        else if (t == GameBase::NoScoreTime)
        {
            trace += " noscore";
        }
        else if (t == GameBase::FalseStartTime)
        {
            trace += " false";
        }
        else
        {
            trace += " -";
        }
    }
    traceEvent("results%s", trace.c_str());
}

void ResultScreenBase::standOverLane(const std::string& control, int lane, int lanes)
{
    if (auto* label = dynamic_cast<GUILabel*>(root_ ? root_->find(control) : nullptr))
    {
        const engine::FloatRect d =
            GameBase::targetDestination(lane, lanes, owner_->targetPosition(), owner_->targetScale());
        label->setAnchorX(d.x + d.width * 0.5f);
        keepInsideFrame(*label);
    }
}

void ResultScreenBase::keepInsideFrame(GUILabel& label)
{
    // A long word over an outer lane would run into the frame's line; it
    // moves inward just enough, still over its lane.
    const GUIElement* frame = label.getParent();
    if (frame == nullptr || frame->getType() != "GUIDialog")
        return;
    const float left = frame->getBounds().x + FrameMargin;
    const float right = frame->getBounds().x + frame->getBounds().width - FrameMargin;
    const engine::FloatRect text = label.textRect();
    const float anchor = label.getBounds().x;
    if (text.x < left)
        label.setAnchorX(anchor + (left - text.x));
    else if (text.x + text.width > right)
        label.setAnchorX(anchor - (text.x + text.width - right));
}

void ResultScreenBase::showRoundsWaiting()
{
    if (owner_ == nullptr || !root_)
        return;
    const std::size_t waiting = owner_->roundLog().roundsWaiting();
    root_->sendMessage("App", "ResultsBusy", waiting > 0 ? Show : Hide, 0);
    if (waiting > 0)
        traceEvent("rounds waiting %u", static_cast<unsigned>(waiting));
}

std::shared_ptr<ResultScreen> ResultScreen::create(GameBase* owner)
{
    std::shared_ptr<ResultScreen> screen(new ResultScreen(owner));
    if (!screen->loadPanel(layoutPath, "Unable to load results menu"))
        return nullptr;

    ResultScreen* self = screen.get();
    screen->addHandler("Exit", [self](const GUIMessage& m) { self->onExit(m); });
    screen->addHandler("Restart", [self](const GUIMessage& m) { self->onRestart(m); });
    return screen;
}

void ResultScreen::show()
{
    if (owner_ != nullptr)
        placePanel(owner_->shooterCount());
    activate();
    if (owner_ == nullptr)
        return;
    const int n = owner_->shooterCount();
    const auto& times = owner_->shooterTimes();
    showTimes(times.data());
    showRoundsWaiting();

    // The fastest of the shooters who started fairly; a tie marks each.
    // With one shooter there is nobody to be faster than.
    float fastest = -1.0f;
    for (int i = 0; i < n; ++i)
        if (shooterOutcome(*owner_, i) == ShooterOutcome::Hit && (fastest < 0.0f || times[i] < fastest))
            fastest = times[i];
    for (int i = 1; i <= GameBase::TargetCount; ++i)
    {
        // Columns beyond the shooter count are hidden but keep their texts.
        const bool inUse = i - 1 < n;
        const int visibility = inUse ? Show : Hide;
        const ShooterOutcome outcome = shooterOutcome(*owner_, i - 1);
        const bool falseStart = inUse && outcome == ShooterOutcome::FalseStart;
        const bool isFastest = inUse && n > 1 && outcome == ShooterOutcome::Hit && times[i - 1] == fastest;
        const bool otherWord = inUse && outcome != ShooterOutcome::Hit && !falseStart;
        setControlText(numbered("Outcome", i), outcomeWord(outcome));
        // Each column stands over its own shooter's target, wherever the
        // panel itself has gone.
        for (const char* part : {"Label", "Time", "FalseStart", "Fastest", "Outcome"})
        {
            if (inUse)
                standOverLane(numbered(part, i), i - 1, n);
        }
        root_->sendMessage("App", numbered("Label", i), visibility, 0);
        root_->sendMessage("App", numbered("Time", i), visibility, 0);
        root_->sendMessage("App", numbered("FalseStart", i), falseStart ? Show : Hide, 0);
        root_->sendMessage("App", numbered("Fastest", i), isFastest ? Show : Hide, 0);
        root_->sendMessage("App", numbered("Outcome", i), otherWord ? Show : Hide, 0);
        if (falseStart)
            traceEvent("marked %d false start", i);
        if (isFastest)
            traceEvent("marked %d fastest", i);
    }
}
