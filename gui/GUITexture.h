#pragma once
// One engine texture under shared ownership, for the GUI's skins and the font
// atlas. The wrapper holds one reference and drops it when destroyed; it does
// not cache (the engine's texture cache already shares file textures).

#include <memory>
#include <string>

namespace engine
{
class Texture;
}

class GUITexture
{
public:
    // A texture from an image file, without mipmaps. Empty when the file
    // cannot be opened or the engine does not make the texture.
    static std::shared_ptr<GUITexture> create(const std::string& path);

    // An RGBA texture of width x height from raw pixels (rows bottom first),
    // without mipmaps. A null data pointer is reported to the log and still
    // gives a texture, of undefined content.
    static std::shared_ptr<GUITexture> create(unsigned width, unsigned height, const unsigned char* data);
    // The same from one byte a pixel, sampled as that byte in all four
    // channels: what create gives for four equal bytes, in a quarter of the
    // memory.
    static std::shared_ptr<GUITexture> createIntensity(unsigned width, unsigned height,
                                                       const unsigned char* data);

    ~GUITexture();
    GUITexture(const GUITexture&) = delete;
    GUITexture& operator=(const GUITexture&) = delete;

    // The engine texture; owned by this wrapper, never null.
    engine::Texture* getTexture() const { return _texture; }
    unsigned getWidth() const;
    unsigned getHeight() const;

private:
    explicit GUITexture(engine::Texture* texture) : _texture(texture) {}
    // format: an engine texture format.
    static std::shared_ptr<GUITexture> fromPixels(int format, unsigned width, unsigned height,
                                                  const unsigned char* data);

    engine::Texture* _texture = nullptr;
};
