#pragma once
// An OpenGL framebuffer object with colour attachments (render targets) and
// one depth/stencil attachment, plus the record of which frame buffer is
// bound. The default frame buffer wraps the window's own framebuffer; the
// game makes it at start-up (createDefault) and releases it at shut-down.
// Attaching targets binds a frame buffer only for a moment and then restores
// the current one; only bind() changes the record. GL-context thread only.

#include "framework/Ref.h"

#include <GL/glew.h>

#include <string>

namespace engine
{

class RenderTarget;
class DepthStencilTarget;

class FrameBuffer : public Ref
{
public:
    static void createDefault();
    static void releaseDefault();

    // With width and height both non-zero the frame buffer gets an RGBA
    // render target of that size (same id) in slot 0.
    static FrameBuffer* create(const char* id, unsigned width = 0, unsigned height = 0);
    // The live frame buffer of that id (the default one is not listed), or nullptr.
    static FrameBuffer* find(const char* id);

    const char* id() const { return id_.c_str(); }
    GLuint handle() const { return handle_; }

    // Size of the texture of the target in slot 0; 0 when there is none.
    unsigned bufferWidth() const;
    unsigned bufferHeight() const;

    // nullptr only clears the slot (the GL attachment is left as it was).
    void setRenderTarget(RenderTarget* target, unsigned index = 0, GLenum textureTarget = GL_TEXTURE_2D);
    // nullptr for an empty slot or an index at or beyond maxRenderTargets().
    RenderTarget* renderTargetAt(unsigned index) const;
    unsigned renderTargetCount() const { return renderTargetCount_; }

    void setDepthStencilTarget(DepthStencilTarget* target);
    DepthStencilTarget* attachedDepthStencil() const { return depthStencilTarget_; }

    // Makes this the frame buffer drawn into; returns the one bound before,
    // so the caller can bind it back.
    FrameBuffer* bind();

    static FrameBuffer* bindDefault();
    static FrameBuffer* defaultFrameBuffer();
    static FrameBuffer* current();
    static unsigned maxRenderTargets();

private:
    FrameBuffer(const char* id, GLuint handle);
    ~FrameBuffer() override;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    std::string id_;
    GLuint handle_ = 0;
    RenderTarget** renderTargets_ = nullptr;
    unsigned renderTargetCount_ = 0;
    DepthStencilTarget* depthStencilTarget_ = nullptr;
};

} // namespace engine
