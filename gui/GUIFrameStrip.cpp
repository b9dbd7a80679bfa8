#include "gui/GUIFrameStrip.h"

#include "gui/GUIGraphic.h"
#include "gui/GUISkin.h"

bool GUIFrameStrip::load(const std::string& name, float x, float y)
{
    std::shared_ptr<GUIGraphic> atlas = GUISkin::buttons();
    const engine::FloatRect* sprite = atlas ? atlas->lookup(name) : nullptr;
    if (sprite == nullptr)
        return false;
    const float frameWidth = sprite->width / frameCount_;
    source_ = engine::FloatRect(sprite->x, sprite->y, frameWidth, sprite->height);
    screen_ = engine::FloatRect(x, y, frameWidth, sprite->height);
    fullWidth_ = sprite->width;
    return true;
}

void GUIFrameStrip::showFrame(const std::string& name, int frame)
{
    source_.x = GUISkin::spriteX(GUISkin::buttons(), name) + static_cast<float>(frame) * source_.width;
}

void GUIFrameStrip::showState(const std::string& name, bool on, StateFrame frame)
{
    // Each step is added in this order so the x comes out to the last bit
    // as the controls have always placed it, whatever the sprite width.
    const float x = GUISkin::spriteX(GUISkin::buttons(), name);
    const float half = on ? fullWidth_ / 2.0f : 0.0f;
    switch (frame)
    {
    case Normal:
        source_.x = x + half;
        break;
    case Pressed:
        source_.x = x + fullWidth_ / frameCount_ + half;
        break;
    case Disabled:
        source_.x = x + half + 2.0f * fullWidth_ / frameCount_;
        break;
    }
}

void GUIFrameStrip::draw() const
{
    GUISkin::drawSprite(GUISkin::buttons(), screen_, source_, engine::Vector4::one());
}

bool GUIFrameStrip::contains(int x, int y) const
{
    return screen_.containsPoint(static_cast<float>(x), static_cast<float>(y));
}
