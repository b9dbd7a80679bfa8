#include "framework/FrameBuffer.h"

#include "framework/DepthStencilTarget.h"
#include "framework/GLCalls.h"
#include "framework/Logger.h"
#include "framework/RenderTarget.h"
#include "framework/Texture.h"

#include <algorithm>
#include <vector>

namespace engine
{

namespace
{

const char* const DEFAULT_FRAME_BUFFER_ID = "net.drawdrill.engine.DefaultFrameBuffer";

unsigned maxRenderTargets_ = 1;
FrameBuffer* defaultFrameBuffer_ = nullptr;
// The frame buffer drawn into; not owned (the default one or one someone holds).
FrameBuffer* currentFrameBuffer_ = nullptr;

// Live frame buffers in creation order, the default one excluded; no
// references of their own.
std::vector<FrameBuffer*>& frameBuffers()
{
    static std::vector<FrameBuffer*> list;
    return list;
}

GLuint currentHandle()
{
    return currentFrameBuffer_ != nullptr ? currentFrameBuffer_->handle() : 0;
}

} // namespace

FrameBuffer::FrameBuffer(const char* id, GLuint handle) : id_(id ? id : ""), handle_(handle) {}

FrameBuffer::~FrameBuffer()
{
    if (renderTargets_ != nullptr)
    {
        for (unsigned i = 0; i < maxRenderTargets_; ++i)
            safeDrop(renderTargets_[i]);
        delete[] renderTargets_;
    }
    safeDrop(depthStencilTarget_);
    if (handle_ != 0)
        glDeleteFramebuffers(1, &handle_);
    auto& list = frameBuffers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Drawing goes to the window again rather than to a deleted name.
    if (currentFrameBuffer_ == this)
    {
        currentFrameBuffer_ = defaultFrameBuffer_ != this ? defaultFrameBuffer_ : nullptr;
        GLCalls::bindFramebuffer(currentHandle());
    }
}

void FrameBuffer::createDefault()
{
    if (defaultFrameBuffer_ != nullptr)
        return;
    GLint handle = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &handle);
    defaultFrameBuffer_ = new FrameBuffer(DEFAULT_FRAME_BUFFER_ID, static_cast<GLuint>(handle));
    currentFrameBuffer_ = defaultFrameBuffer_;

    GLint maxAttachments = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &maxAttachments);
    maxRenderTargets_ = maxAttachments < 2 ? 1u : static_cast<unsigned>(maxAttachments);
}

void FrameBuffer::releaseDefault()
{
    if (currentFrameBuffer_ == defaultFrameBuffer_)
        currentFrameBuffer_ = nullptr;
    safeDrop(defaultFrameBuffer_);
}

FrameBuffer* FrameBuffer::create(const char* id, unsigned width, unsigned height)
{
    RenderTarget* target = nullptr;
    if (width > 0 && height > 0)
    {
        target = RenderTarget::create(id, width, height);
        if (target == nullptr)
            ENGINE_ERROR("Failed to create render target for frame buffer.");
    }

    GLuint handle = 0;
    glGenFramebuffers(1, &handle);
    FrameBuffer* frameBuffer = new FrameBuffer(id, handle);
    frameBuffer->renderTargets_ = new RenderTarget*[maxRenderTargets_];
    for (unsigned i = 0; i < maxRenderTargets_; ++i)
        frameBuffer->renderTargets_[i] = nullptr;

    if (target != nullptr)
    {
        frameBuffer->setRenderTarget(target, 0);
        target->drop();
    }
    frameBuffers().push_back(frameBuffer);
    return frameBuffer;
}

FrameBuffer* FrameBuffer::find(const char* id)
{
    for (FrameBuffer* frameBuffer : frameBuffers())
        if (id != nullptr && frameBuffer->id_ == id)
            return frameBuffer;
    return nullptr;
}

unsigned FrameBuffer::bufferWidth() const
{
    if (renderTargetCount_ > 0 && renderTargets_ != nullptr && renderTargets_[0] != nullptr)
        return renderTargets_[0]->width();
    return 0;
}

unsigned FrameBuffer::bufferHeight() const
{
    if (renderTargetCount_ > 0 && renderTargets_ != nullptr && renderTargets_[0] != nullptr)
        return renderTargets_[0]->height();
    return 0;
}

void FrameBuffer::setRenderTarget(RenderTarget* target, unsigned index, GLenum textureTarget)
{
    // The default frame buffer has no slots, and no index may run past them.
    if (renderTargets_ == nullptr || index >= maxRenderTargets_)
        return;
    if (renderTargets_[index] == target)
        return;

    if (renderTargets_[index] != nullptr)
    {
        renderTargets_[index]->drop();
        renderTargets_[index] = nullptr;
        --renderTargetCount_;
    }
    renderTargets_[index] = target;
    if (target == nullptr)
        return;

    ++renderTargetCount_;
    target->retain();
    GLCalls::bindFramebuffer(handle_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, textureTarget,
                           target->colorTexture()->handle(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ENGINE_ERROR("Framebuffer status incomplete: 0x%x", status);
    GLCalls::bindFramebuffer(currentHandle());
}

RenderTarget* FrameBuffer::renderTargetAt(unsigned index) const
{
    if (renderTargets_ == nullptr || index >= maxRenderTargets_)
        return nullptr;
    return renderTargets_[index];
}

void FrameBuffer::setDepthStencilTarget(DepthStencilTarget* target)
{
    if (target == depthStencilTarget_)
        return;
    safeDrop(depthStencilTarget_);
    depthStencilTarget_ = target;
    if (target == nullptr)
        return;

    target->retain();
    GLCalls::bindFramebuffer(handle_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->depthBuffer());
    if (target->isPacked())
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  target->depthBuffer());
    else if (target->format() == DepthStencilTarget::DEPTH_STENCIL)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  target->stencilBuffer());
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ENGINE_ERROR("Framebuffer status incomplete: 0x%x", status);
    GLCalls::bindFramebuffer(currentHandle());
}

FrameBuffer* FrameBuffer::bind()
{
    GLCalls::bindFramebuffer(handle_);
    FrameBuffer* previous = currentFrameBuffer_;
    currentFrameBuffer_ = this;
    return previous;
}

FrameBuffer* FrameBuffer::bindDefault()
{
    if (defaultFrameBuffer_ == nullptr)
        return currentFrameBuffer_;
    return defaultFrameBuffer_->bind();
}

FrameBuffer* FrameBuffer::defaultFrameBuffer()
{
    return defaultFrameBuffer_;
}

FrameBuffer* FrameBuffer::current()
{
    return currentFrameBuffer_;
}

unsigned FrameBuffer::maxRenderTargets()
{
    return maxRenderTargets_;
}

} // namespace engine
