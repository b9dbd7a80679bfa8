#pragma once
// Renderbuffers for depth, and optionally stencil, to attach to a frame
// buffer. Prefers one packed 24-bit depth / 8-bit stencil buffer; falls back
// to separate buffers where the device refuses the packed format.

#include "framework/Ref.h"

#include <GL/glew.h>

#include <string>

namespace engine
{

class DepthStencilTarget : public Ref
{
public:
    enum Format
    {
        DEPTH = 0,
        DEPTH_STENCIL = 1
    };

    static DepthStencilTarget* create(const char* id, Format format, unsigned width, unsigned height);
    static DepthStencilTarget* find(const char* id);

    const char* id() const { return id_.c_str(); }
    Format format() const { return format_; }
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    bool isPacked() const { return packed_; }
    GLuint depthBuffer() const { return depthBuffer_; }
    GLuint stencilBuffer() const { return stencilBuffer_; }

private:
    DepthStencilTarget(const char* id, Format format, unsigned width, unsigned height);
    ~DepthStencilTarget() override;

    std::string id_;
    Format format_;
    unsigned width_;
    unsigned height_;
    GLuint depthBuffer_ = 0;
    GLuint stencilBuffer_ = 0;
    bool packed_ = false;
};

} // namespace engine
