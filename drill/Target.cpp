#include "drill/Target.h"

#include "drill/Action.h"
#include "drill/ActionManager.h"
#include "framework/SpriteBatch.h"
#include "framework/Texture.h"
#include "framework/Vector4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

constexpr float kFramesPerSecond = 30.0f;
// Only the upper rows of the picture count: the scoring zone.
constexpr float kScoringRows = 250.0f;
// A frame larger than this (4096 x 4096 pixels) is not a target; the bound
// keeps a damaged list from asking for gigabytes.
constexpr std::int64_t kMaxFramePixels = std::int64_t(4096) * 4096;

// The content numbers of all targets (see pixelsId_); targets are drawn on
// one thread.
std::uint64_t contentCounter = 0;

} // namespace

Target::~Target()
{
    if (batch_ != nullptr)
        batch_->drop();
}

std::shared_ptr<Target> Target::create(std::shared_ptr<ActionManager> actions,
                                       const engine::FloatRect& destination)
{
    std::shared_ptr<Target> target(new (std::nothrow) Target());
    if (!target)
        return nullptr;
    target->actions_ = std::move(actions);
    target->destination = destination;
    if (!target->setAction("Off"))
        return nullptr;
    return target;
}

bool Target::setAction(const std::string& name)
{
    const ActionInfo* info = actions_ ? actions_->find(name) : nullptr;
    if (info == nullptr)
        return false;
    // The sizes come from the list file; refuse any the buffer cannot hold.
    if (info->Width <= 0 || info->Height <= 0 || std::int64_t(info->Width) * info->Height > kMaxFramePixels)
        return false;
    const std::size_t needed =
        static_cast<std::size_t>(info->Width) * static_cast<std::size_t>(info->Height) * 4;

    if (needed != pixels_.size() || batch_ == nullptr)
    {
        // The texture follows the frame size, so an upload never reads past
        // the buffer even if the actions of a list differ in size.
        if (batch_ == nullptr || info->Width != textureWidth_ || info->Height != textureHeight_)
        {
            engine::Texture* texture =
                engine::Texture::create(engine::Texture::RGBA, unsigned(info->Width), unsigned(info->Height),
                                        nullptr, false, engine::Texture::TEXTURE_2D);
            if (texture == nullptr)
                return false;
            engine::SpriteBatch* batch = engine::SpriteBatch::create(texture);
            texture->drop();
            if (batch == nullptr)
                return false;
            if (batch_ != nullptr)
                batch_->drop();
            batch_ = batch;
            textureWidth_ = info->Width;
            textureHeight_ = info->Height;
            textureId_ = 0;
        }
        try
        {
            pixels_.assign(needed, 0);
        }
        catch (const std::bad_alloc&)
        {
            pixels_.clear();
            pixelsId_ = 0;
            return false;
        }
        pixelsId_ = ++contentCounter;
    }
    // A new action decodes its first frame even if the number is the one
    // the buffer holds, and takes no frame read before now from another.
    bufferFrame_ = -1;
    actionSetAt_ = contentCounter;

    startFrame_ = info->StartFrame;
    endFrame_ = info->EndFrame;
    turnOnDrawn_ = false;
    if (name == "TurnOn")
        turnOnStampPending = true;
    animationTime_ = 0.0f;
    duration_ = static_cast<float>(endFrame_ - startFrame_) / kFramesPerSecond;
    frameWidth_ = info->Width;
    frameHeight_ = info->Height;
    source = engine::FloatRect(0.0f, 0.0f, static_cast<float>(info->Width), static_cast<float>(info->Height));
    currentAction = name;
    if (name == "Off")
    {
        turnOnTime = -1.0;
        hitTime = -1.0;
        looping = false;
        turnOnStampPending = false;
    }
    return true;
}

void Target::draw(float dt)
{
    draw(dt, nullptr, 0);
}

bool Target::sharesPicturesWith(const Target& peer) const
{
    if (&peer == this || peer.batch_ == nullptr || batch_ == nullptr || peer.actions_ == nullptr ||
        actions_ == nullptr || peer.actions_->video() != actions_->video())
        return false;
    if (peer.pixels_.size() != pixels_.size() || peer.textureWidth_ != textureWidth_ ||
        peer.textureHeight_ != textureHeight_)
        return false;
    // A batch made while another viewport was in force maps the same
    // rectangle elsewhere.
    return std::memcmp(peer.batch_->currentProjection().m, batch_->currentProjection().m,
                       sizeof(batch_->currentProjection().m)) == 0;
}

void Target::draw(float dt, const Target* const* before, std::size_t count)
{
    animationTime_ += dt;
    if (animationTime_ >= duration_)
        animationTime_ = looping ? 0.0f : duration_;

    // An action of no length (or a list whose end lies before its start) has
    // no frame to advance to: the picture stays as it is.
    if (duration_ > 0.0f)
    {
        float exact = static_cast<float>(startFrame_) +
                      static_cast<float>(endFrame_ - startFrame_) * (animationTime_ / duration_);
        std::int32_t frame = static_cast<std::int32_t>(std::trunc(exact));
        const std::shared_ptr<Action>& video = actions_->video();
        // Without a video, or with one whose frames are not this buffer's
        // size, nothing is decoded and the target keeps its picture. The
        // animation runs at 30 frames a second and the drill draws several
        // times as often, so a frame already in the buffer is neither
        // decoded nor uploaded again; a frame that failed to read is tried
        // again at the next draw, as the buffer still holds the one before.
        if (frame >= 0 && video && video->frameBytes() == pixels_.size())
        {
            if (frame != bufferFrame_)
            {
                const Target* lender = nullptr;
                for (std::size_t i = 0; i < count && lender == nullptr; ++i)
                    if (before[i] != nullptr && before[i]->bufferFrame_ == frame &&
                        before[i]->pixelsId_ > actionSetAt_ && sharesPicturesWith(*before[i]))
                        lender = before[i];
                if (lender != nullptr)
                {
                    std::copy(lender->pixels_.begin(), lender->pixels_.end(), pixels_.begin());
                    bufferFrame_ = frame;
                    pixelsId_ = lender->pixelsId_;
                }
                else if (video->readFrame(frame, pixels_))
                {
                    bufferFrame_ = frame;
                    pixelsId_ = ++contentCounter;
                }
            }
            shownFrame_ = frame;
        }
    }

    if (batch_ == nullptr)
        return;
    engine::SpriteBatch* batch = batch_;
    if (textureId_ != pixelsId_ && pixels_.size() == static_cast<std::size_t>(textureWidth_) *
                                                         static_cast<std::size_t>(textureHeight_) * 4)
    {
        const Target* lender = nullptr;
        for (std::size_t i = 0; i < count && lender == nullptr; ++i)
            if (before[i] != nullptr && before[i]->textureId_ == pixelsId_ && sharesPicturesWith(*before[i]))
                lender = before[i];
        if (lender != nullptr)
        {
            // Its texture holds this very picture; this target's own is
            // brought up to date only when it is drawn through again.
            batch = lender->batch_;
        }
        else
        {
            batch_->batchSampler()->texture()->replacePixels(pixels_.data());
            textureId_ = pixelsId_;
        }
    }
    batch->beginBatch();
    batch->drawSprite(destination.x, destination.y, destination.width, destination.height, 0.0f, 1.0f, 1.0f,
                      0.0f, engine::Vector4::one());
    batch->endBatch();

    if (turnOnStampPending)
        turnOnDrawn_ = true;
}

void Target::presented(double timeMs)
{
    if (!awaitingPresentation())
        return;
    turnOnStampPending = false;
    turnOnDrawn_ = false;
    turnOnTime = timeMs;
}

bool Target::hitTest(int x, int y, double timeMs, bool first)
{
    if (!scores(x, y))
        return false;
    if (hitTime < 0.0)
        hitTime = timeMs;
    isHit = true;
    if (first)
        looping = true;
    return true;
}

bool Target::scores(int x, int y) const
{
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    const float left = destination.x, top = destination.y;
    if (px < left || px > left + destination.width || py < top || py > top + destination.height)
        return false;
    if (currentAction != "TurnOn")
        return false;
    if (destination.width <= 0.0f || destination.height <= 0.0f || frameWidth_ <= 0 || frameHeight_ <= 0 ||
        pixels_.size() != static_cast<std::size_t>(frameWidth_) * static_cast<std::size_t>(frameHeight_) * 4)
        return false;

    const float u = (px - left) / destination.width * static_cast<float>(frameWidth_);
    const float v = (py - top) / destination.height * static_cast<float>(frameHeight_);
    std::int32_t column = static_cast<std::int32_t>(std::trunc(u));
    std::int32_t row = static_cast<std::int32_t>(std::trunc(static_cast<float>(frameHeight_) - v));
    // The right edge maps to the column just past the picture and the top
    // edge to the row past its last; both belong to the edge pixel.
    if (column >= frameWidth_)
        column = frameWidth_ - 1;
    if (row >= frameHeight_)
        row = frameHeight_ - 1;
    if (column < 0)
        column = 0;
    if (row < 0)
        row = 0;
    const std::size_t pixel = static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * frameWidth_;
    if (pixels_[pixel * 4 + 3] == 0)
        return false;
    return v < kScoringRows;
}
