#include "screens/TargetScreen.h"

#include "config/EventTrace.h"
#include "config/Options.h"
#include "drill/GameBase.h"
#include "gui/GUILayer.h"
#include "os/KeyState.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// Windows virtual-key codes of the arrow keys.
const int vkLeft = 37;
const int vkUp = 38;
const int vkRight = 39;
const int vkDown = 40;

// One float step below 0.05 (bits 3D4CCCCC), so twenty Ctrl steps stay just
// under a whole scale unit, as operators have always seen them.
float ctrlScaleStep()
{
    const std::uint32_t bits = 0x3D4CCCCCu;
    float step;
    std::memcpy(&step, &bits, sizeof step);
    return step;
}
// The scale in whole percent, truncated toward zero. The scale comes from
// Options.ini, so a value too large for an int must not reach the cast.
// The product stays a float, so 0.57 shows 57 as it always has, not 56.
int percentOf(float scale)
{
    const float percent = scale * 100.0f;
    if (!(percent == percent))
        return 0;
    if (percent >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (percent <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(percent);
}
} // namespace

std::shared_ptr<TargetScreen> TargetScreen::create(GameBase* owner)
{
    std::shared_ptr<TargetScreen> screen(new TargetScreen(owner));
    if (!screen->load(layoutPath, "Unable to load targets menu"))
        return nullptr;

    TargetScreen* self = screen.get();
    screen->addHandler("Apply", [self](const GUIMessage& m) { self->onApply(m); });
    screen->addHandler("Cancel", [self](const GUIMessage& m) { self->onCancel(m); });
    if (owner != nullptr)
    {
        // Until the first show() the values in force count as saved, so a
        // stray "Apply" or "Cancel" cannot put a zero shooter count back.
        screen->savedPosition_ = owner->targetPosition();
        screen->savedScale_ = owner->targetScale();
        screen->savedShooters_ = static_cast<float>(owner->shooterCount());
    }
    return screen;
}

TargetScreen::Steps TargetScreen::stepsFor(bool control, bool shift)
{
    Steps steps{1.0f, 0.01f};
    if (control)
        steps = Steps{5.0f, ctrlScaleStep()};
    if (shift)
    {
        steps.position *= 20.0f;
        steps.scale *= 20.0f;
    }
    return steps;
}

void TargetScreen::show()
{
    if (owner_ == nullptr)
        return;
    savedPosition_ = owner_->targetPosition();
    savedScale_ = owner_->targetScale();
    savedShooters_ = static_cast<float>(owner_->shooterCount());

    // One target in the middle is what the operator places; the others
    // follow its height and scale.
    owner_->setShooterCount(1);
    owner_->setLayoutPending(true);
    activate();

    char text[32];
    std::snprintf(text, sizeof text, "%d", percentOf(owner_->targetScale()));
    setControlText("TargetScale", text);
}

bool TargetScreen::keyDown(int key)
{
    if (owner_ != nullptr)
    {
        const Steps steps = stepsFor(os::isControlDown(), os::isShiftDown());
        switch (key & 0x7FFF)
        {
        case vkUp:
            owner_->setTargetPosition(owner_->targetPosition() - steps.position);
            owner_->layoutTargets();
            break;
        case vkDown:
            owner_->setTargetPosition(owner_->targetPosition() + steps.position);
            owner_->layoutTargets();
            break;
        case vkLeft:
        {
            float scale = owner_->targetScale() + steps.scale;
            if (scale > maxScale)
                scale = maxScale;
            owner_->setTargetScale(scale);
            owner_->layoutTargets();
            return false;
        }
        case vkRight:
        {
            float scale = owner_->targetScale() - steps.scale;
            if (scale < minScale)
                scale = minScale;
            owner_->setTargetScale(scale);
            owner_->layoutTargets();
            return false;
        }
        default:
            break;
        }
    }
    return layer_ ? layer_->onKeyDown(key) : false;
}

void TargetScreen::apply()
{
    if (owner_ == nullptr)
        return;
    if (auto options = Options::instance())
    {
        options->TargetPosition = owner_->targetPosition();
        options->TargetScale = owner_->targetScale();
        // A failed write is in the log already; the placement holds for
        // this run.
        traceEvent(options->save() ? "options saved" : "options save failed");
    }
}

void TargetScreen::restoreShooterCount()
{
    owner_->setShooterCount(static_cast<int>(savedShooters_));
    owner_->setLayoutPending(true);
}

void TargetScreen::onApply(const GUIMessage& message)
{
    if (message.type != Released || owner_ == nullptr)
        return;
    returnToTitle();
    apply();
    // Placing the targets needed a single one; the operator's own count
    // comes back with the new placement.
    restoreShooterCount();
}

void TargetScreen::onCancel(const GUIMessage& message)
{
    if (message.type != Released || owner_ == nullptr)
        return;
    returnToTitle();
    owner_->setTargetPosition(savedPosition_);
    owner_->setTargetScale(savedScale_);
    owner_->layoutTargets();
    restoreShooterCount();
}
