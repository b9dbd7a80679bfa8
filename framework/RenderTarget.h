#pragma once
// A colour texture that a frame buffer can draw into. Holds one reference to
// its texture.

#include "framework/Ref.h"

#include <string>

namespace engine
{

class Texture;

class RenderTarget : public Ref
{
public:
    // An RGBA texture of that size without data and without mipmaps.
    static RenderTarget* create(const char* id, unsigned width, unsigned height);
    // Takes a reference to the texture.
    static RenderTarget* create(const char* id, Texture* texture);
    // The live render target of that id, or nullptr.
    static RenderTarget* find(const char* id);

    const char* id() const { return id_.c_str(); }
    Texture* colorTexture() const { return texture_; }
    unsigned width() const;
    unsigned height() const;

private:
    RenderTarget(const char* id, Texture* texture);
    ~RenderTarget() override;

    std::string id_;
    Texture* texture_ = nullptr;
};

} // namespace engine
