#include "screens/TargetScreen.h"

#include "gui/Canvas.h"

#include "config/EventTrace.h"
#include "config/Options.h"
#include "drill/GameBase.h"
#include "framework/PlatformKeys.h"
#include "gui/GUILayer.h"

#include <algorithm>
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

// A target's size on the canvas at scale 1, as the round controller lays it
// out.
const float targetWidth = 284.0f;
const float targetHeight = 610.0f;
const float canvasWidth = canvas::WidthF;
const float canvasHeight = canvas::HeightF;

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
    screen->addHandler("Reset", [self](const GUIMessage& m) { self->onReset(m); });
    if (owner != nullptr)
    {
        // Until the first show() the values in force count as saved, so a
        // stray "Apply" or "Cancel" cannot put a zero shooter count back.
        screen->savedPosition_ = owner->targetPosition();
        screen->savedScale_ = owner->targetScaleSetting();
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

float TargetScreen::largestScaleOnCanvas(int lanes)
{
    return std::min(maxScale, GameBase::largestScaleOnCanvas(lanes));
}

void TargetScreen::show()
{
    if (owner_ == nullptr)
        return;
    savedPosition_ = owner_->targetPosition();
    // Cancel gives back the scale as set, not as bounded for these lanes.
    savedScale_ = owner_->targetScaleSetting();
    savedShooters_ = static_cast<float>(owner_->shooterCount());
    dragging_ = false;

    // Every lane the drill will use is placed at once, facing, so the
    // operator sees the targets the shooters will see.
    owner_->poseTargets("TurnOn");
    activate();
    place(owner_->targetPosition(), owner_->targetScale());
}

void TargetScreen::place(float position, float scale)
{
    // NaN from a damaged Options.ini must not survive the bounds below.
    if (!(scale == scale))
        scale = defaultScale;
    if (!(position == position))
        position = defaultPosition;
    scale = std::clamp(scale, minScale, largestScaleOnCanvas(owner_->targetsInUse()));
    // The targets' top edge is position - height, their bottom edge
    // position: both stay on the canvas.
    position = std::clamp(position, scale * targetHeight, canvasHeight);
    owner_->setTargetScale(scale);
    owner_->setTargetPosition(position);
    owner_->layoutTargets();
    showScale();
}

void TargetScreen::showScale()
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", percentOf(owner_->targetScale()));
    setControlText("TargetScale", text);
}

bool TargetScreen::keyDown(int key, std::uint32_t modifiers)
{
    if (owner_ != nullptr)
    {
        const Steps steps = stepsFor((modifiers & engine::KEY_PARAM_CONTROL) != 0,
                                     (modifiers & engine::KEY_PARAM_SHIFT) != 0);
        switch (key & 0x7FFF)
        {
        case vkUp:
            place(owner_->targetPosition() - steps.position, owner_->targetScale());
            break;
        case vkDown:
            place(owner_->targetPosition() + steps.position, owner_->targetScale());
            break;
        case vkLeft:
            place(owner_->targetPosition(), owner_->targetScale() + steps.scale);
            return false;
        case vkRight:
            place(owner_->targetPosition(), owner_->targetScale() - steps.scale);
            return false;
        default:
            break;
        }
    }
    return MenuScreen::keyDown(key, modifiers);
}

void TargetScreen::beginDrag(float canvasY)
{
    if (owner_ == nullptr)
        return;
    dragging_ = true;
    dragStartY_ = canvasY;
    dragStartPosition_ = owner_->targetPosition();
}

void TargetScreen::dragTo(float canvasY)
{
    if (!dragging_ || owner_ == nullptr)
        return;
    place(dragStartPosition_ + (canvasY - dragStartY_), owner_->targetScale());
}

void TargetScreen::endDrag()
{
    dragging_ = false;
}

void TargetScreen::wheel(int notches)
{
    if (owner_ == nullptr || notches == 0)
        return;
    place(owner_->targetPosition(), owner_->targetScale() + static_cast<float>(notches) * wheelStep);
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

void TargetScreen::leave()
{
    dragging_ = false;
    returnToTitle();
    owner_->poseTargets("Off");
}

void TargetScreen::onApply(const GUIMessage& message)
{
    if (message.type != Released || owner_ == nullptr)
        return;
    leave();
    apply();
    restoreShooterCount();
}

void TargetScreen::onReset(const GUIMessage& message)
{
    if (message.type != Released || owner_ == nullptr)
        return;
    playSound("CloseSound");
    place(defaultPosition, defaultScale);
}

void TargetScreen::onCancel(const GUIMessage& message)
{
    if (message.type != Released || owner_ == nullptr)
        return;
    leave();
    owner_->setTargetPosition(savedPosition_);
    owner_->setTargetScale(savedScale_);
    owner_->layoutTargets();
    restoreShooterCount();
}
