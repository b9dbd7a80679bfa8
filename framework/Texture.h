#pragma once
// An OpenGL texture made from an Image, from raw bytes or from a file (PNG,
// or the compressed DDS and PVR containers). Textures loaded from files are
// shared through a cache keyed by the exact path; the cache holds no
// references and a texture leaves it when its last reference is dropped.
// Texture parameters and bindings are sent only when they differ from what
// was last set. Load failures are fatal. GL-context thread only.

#include "framework/Ref.h"

#include <GL/glew.h>

#include <string>

namespace engine
{

class Image;
class Stream;

class Texture : public Ref
{
public:
    enum Format
    {
        UNKNOWN = 0,
        RGB = GL_RGB,
        RGBA = GL_RGBA,
        ALPHA = GL_ALPHA,
        // One byte a pixel, sampled as that byte in all four channels (what an
        // RGBA texture with four equal bytes gives, at a quarter of the memory);
        // its raw bytes are passed as luminance.
        INTENSITY = GL_INTENSITY
    };

    enum Filter
    {
        NEAREST = GL_NEAREST,
        LINEAR = GL_LINEAR,
        NEAREST_MIPMAP_NEAREST = GL_NEAREST_MIPMAP_NEAREST,
        LINEAR_MIPMAP_NEAREST = GL_LINEAR_MIPMAP_NEAREST,
        NEAREST_MIPMAP_LINEAR = GL_NEAREST_MIPMAP_LINEAR,
        LINEAR_MIPMAP_LINEAR = GL_LINEAR_MIPMAP_LINEAR
    };

    enum Wrap
    {
        REPEAT = GL_REPEAT,
        CLAMP = GL_CLAMP_TO_EDGE
    };

    enum Type
    {
        TEXTURE_2D = GL_TEXTURE_2D,
        TEXTURE_CUBE = GL_TEXTURE_CUBE_MAP
    };

    // How a texture is sampled; holds one reference to the texture.
    class Sampler : public Ref
    {
    public:
        // Wrap modes repeat, filters copied from the texture.
        static Sampler* create(Texture* texture);
        static Sampler* create(const char* path, bool generateMipmaps = false);

        // Only store the values; bind() sends what differs.
        void setWrap(Wrap s, Wrap t, Wrap r = REPEAT);
        void setFilter(Filter minFilter, Filter magFilter);

        Texture* texture() const { return texture_; }

        // Binds the texture to the active unit unless it is the binding last
        // made, then sets the parameters that differ from the texture's record.
        void bind() const;

    private:
        explicit Sampler(Texture* texture);
        ~Sampler() override;

        Texture* texture_;
        Wrap wrapS_ = REPEAT;
        Wrap wrapT_ = REPEAT;
        Wrap wrapR_ = REPEAT;
        Filter minFilter_;
        Filter magFilter_;
    };

    static Texture* create(const char* path, bool generateMipmaps = false);
    static Texture* create(Image* image, bool generateMipmaps = false);
    // Raw bytes, 8 bits a channel, rows bottom first; for a cube map data holds
    // the six faces (+x, -x, +y, -y, +z, -z) one after another. data may be
    // nullptr for undefined content (e.g. a render target).
    static Texture* create(Format format, unsigned width, unsigned height, const unsigned char* data,
                           bool generateMipmaps = false, Type type = TEXTURE_2D);

    // Replaces the whole content (every face of a cube map) with bytes of the
    // same size and format; the previous texture binding is restored.
    void replacePixels(const unsigned char* data);

    // Generates mipmaps now unless already done.
    void generateMipmaps();

    const char* path() const { return path_.c_str(); }
    Format format() const { return format_; }
    Type type() const { return type_; }
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    GLuint handle() const { return handle_; }
    bool isMipmapped() const { return mipmapped_; }
    bool isCompressed() const { return compressed_; }
    bool isCached() const { return cached_; }

private:
    friend class Sampler;

    Texture() = default;
    ~Texture() override;

    static Texture* createCompressedDDS(const char* path);
    static Texture* createCompressedPVRTC(const char* path);
    static unsigned char* readCompressedPVRTC(const char* path, Stream* stream, GLsizei* width,
                                              GLsizei* height, GLenum* format, unsigned* faceCount,
                                              GLenum* faces, unsigned* mipMapCount);
    static unsigned char* readCompressedPVRTCLegacy(const char* path, Stream* stream, GLsizei* width,
                                                    GLsizei* height, GLenum* format, unsigned* faceCount,
                                                    GLenum* faces, unsigned* mipMapCount);

    std::string path_;
    GLuint handle_ = 0;
    Format format_ = UNKNOWN;
    Type type_ = TEXTURE_2D;
    unsigned width_ = 0;
    unsigned height_ = 0;
    bool mipmapped_ = false;
    bool cached_ = false;
    bool compressed_ = false;
    Wrap wrapS_ = REPEAT;
    Wrap wrapT_ = REPEAT;
    Wrap wrapR_ = REPEAT;
    Filter minFilter_ = NEAREST_MIPMAP_LINEAR;
    Filter magFilter_ = LINEAR;
};

} // namespace engine
