#include "framework/RenderTarget.h"

#include "framework/Logger.h"
#include "framework/Texture.h"

#include <algorithm>
#include <vector>

namespace engine
{

namespace
{

// Live render targets in creation order; no references of their own.
std::vector<RenderTarget*>& renderTargets()
{
    static std::vector<RenderTarget*> list;
    return list;
}

} // namespace

RenderTarget::RenderTarget(const char* id, Texture* texture) : id_(id ? id : ""), texture_(texture)
{
    texture_->retain();
}

RenderTarget::~RenderTarget()
{
    safeDrop(texture_);
    auto& list = renderTargets();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

RenderTarget* RenderTarget::create(const char* id, unsigned width, unsigned height)
{
    Texture* texture = Texture::create(Texture::RGBA, width, height, nullptr, false);
    if (texture == nullptr)
        ENGINE_ERROR("Failed to create texture for render target.");
    RenderTarget* target = create(id, texture);
    texture->drop();
    return target;
}

RenderTarget* RenderTarget::create(const char* id, Texture* texture)
{
    if (texture == nullptr)
        return nullptr;
    RenderTarget* target = new RenderTarget(id, texture);
    renderTargets().push_back(target);
    return target;
}

RenderTarget* RenderTarget::find(const char* id)
{
    for (RenderTarget* target : renderTargets())
        if (id != nullptr && target->id_ == id)
            return target;
    return nullptr;
}

unsigned RenderTarget::width() const
{
    return texture_->width();
}

unsigned RenderTarget::height() const
{
    return texture_->height();
}

} // namespace engine
