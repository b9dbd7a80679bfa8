// Textures: [cache and binding record] [creation from data] [files]
// [DDS] [PVR] [sampler].

#include "framework/Texture.h"

#include "framework/FileSystem.h"
#include "framework/GLCalls.h"
#include "framework/Image.h"
#include "framework/Logger.h"
#include "framework/Stream.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#ifndef GL_ATC_RGB_AMD
#define GL_ATC_RGB_AMD 0x8C92
#endif
#ifndef GL_ATC_RGBA_EXPLICIT_ALPHA_AMD
#define GL_ATC_RGBA_EXPLICIT_ALPHA_AMD 0x8C93
#endif
#ifndef GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD
#define GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD 0x87EE
#endif
#ifndef GL_ETC1_RGB8_OES
#define GL_ETC1_RGB8_OES 0x8D64
#endif
#ifndef GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG
#define GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG 0x8C00
#define GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG 0x8C01
#define GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG 0x8C02
#define GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG 0x8C03
#endif

namespace engine
{

// [cache and binding record] -----------------------------------------------

namespace
{

// Textures loaded from files, in load order; no references of their own.
std::vector<Texture*>& textureCache()
{
    static std::vector<Texture*> cache;
    return cache;
}

// The binding last made through a sampler; creation and upload put it back.
struct Binding
{
    GLenum target = GL_TEXTURE_2D;
    GLuint name = 0;
} currentBinding_;

void restoreBinding()
{
    GLCalls::bindTexture(currentBinding_.target, currentBinding_.name);
}

const GLenum naturalFaces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

unsigned bytesPerPixel(Texture::Format format)
{
    switch (format)
    {
    case Texture::RGB:
        return 3;
    case Texture::RGBA:
        return 4;
    case Texture::ALPHA:
    case Texture::INTENSITY:
        return 1;
    default:
        return 0;
    }
}

// The layout of the bytes handed over for a format: the same as the format,
// except intensity, which OpenGL does not accept as a pixel layout.
GLenum pixelLayout(Texture::Format format)
{
    return format == Texture::INTENSITY ? GLenum(GL_LUMINANCE) : static_cast<GLenum>(format);
}

uint32_t readLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Bytes left between the stream's position and its end.
uint64_t remaining(Stream* stream)
{
    long pos = stream->position();
    size_t len = stream->length();
    return pos >= 0 && static_cast<uint64_t>(pos) <= len ? len - static_cast<uint64_t>(pos) : 0;
}

// Reads exactly size bytes into buffer; false on a short read. The size is
// checked against what the file holds first, so a lying header cannot make
// us allocate more than the file.
bool readExactly(Stream* stream, std::vector<unsigned char>& buffer, uint64_t size)
{
    if (size > remaining(stream))
        return false;
    buffer.resize(static_cast<size_t>(size));
    return size == 0 || stream->read(buffer.data(), 1, buffer.size()) == buffer.size();
}

void closeStream(Stream* stream)
{
    if (stream != nullptr)
    {
        stream->close();
        delete stream;
    }
}

} // namespace

Texture::~Texture()
{
    if (handle_ != 0)
    {
        // A deleted name may be handed out again; the record must not claim
        // the new texture is already bound.
        if (currentBinding_.name == handle_)
            currentBinding_ = Binding();
        glDeleteTextures(1, &handle_);
    }
    if (cached_)
    {
        auto& cache = textureCache();
        cache.erase(std::remove(cache.begin(), cache.end(), this), cache.end());
    }
}

void Texture::generateMipmaps()
{
    if (mipmapped_)
        return;
    GLCalls::bindTexture(static_cast<GLenum>(type_), handle_);
    glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
    glGenerateMipmap(static_cast<GLenum>(type_));
    mipmapped_ = true;
    restoreBinding();
}

// [creation from data] -----------------------------------------------------

Texture* Texture::create(Format format, unsigned width, unsigned height, const unsigned char* data,
                         bool generateMipmaps, Type type)
{
    const GLenum target = static_cast<GLenum>(type);
    GLuint handle = 0;
    glGenTextures(1, &handle);
    GLCalls::bindTexture(target, handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    if (type == TEXTURE_2D)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, pixelLayout(format), GL_UNSIGNED_BYTE, data);
    }
    else
    {
        const unsigned bpp = bytesPerPixel(format);
        if (data != nullptr && format == UNKNOWN)
        {
            glDeleteTextures(1, &handle);
            ENGINE_ERROR("Failed to determine texture size because format is UNKNOWN.");
        }
        const size_t faceSize = static_cast<size_t>(width) * height * bpp;
        for (unsigned i = 0; i < 6; ++i)
            glTexImage2D(naturalFaces[i], 0, static_cast<GLint>(format), static_cast<GLsizei>(width),
                         static_cast<GLsizei>(height), 0, pixelLayout(format), GL_UNSIGNED_BYTE,
                         data != nullptr ? data + i * faceSize : nullptr);
    }

    const Filter minFilter = generateMipmaps ? NEAREST_MIPMAP_LINEAR : LINEAR;
    GLCalls::texParameter(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));

    Texture* texture = new Texture();
    texture->handle_ = handle;
    texture->format_ = format;
    texture->type_ = type;
    texture->width_ = width;
    texture->height_ = height;
    texture->minFilter_ = minFilter;
    if (generateMipmaps)
        texture->generateMipmaps();

    restoreBinding();
    return texture;
}

Texture* Texture::create(Image* image, bool generateMipmaps)
{
    if (image == nullptr)
        return nullptr;
    switch (image->format())
    {
    case Image::RGB:
        return create(RGB, image->width(), image->height(), image->data(), generateMipmaps);
    case Image::RGBA:
        return create(RGBA, image->width(), image->height(), image->data(), generateMipmaps);
    default:
        ENGINE_ERROR("Unsupported image format (%d).", static_cast<int>(image->format()));
    }
}

void Texture::replacePixels(const unsigned char* data)
{
    // Compressed data cannot be replaced by raw bytes of "the same size".
    if (data == nullptr || compressed_)
        return;
    const GLenum target = static_cast<GLenum>(type_);
    GLCalls::bindTexture(target, handle_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (type_ == TEXTURE_2D)
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_),
                        pixelLayout(format_), GL_UNSIGNED_BYTE, data);
    }
    else
    {
        const size_t faceSize = static_cast<size_t>(width_) * height_ * bytesPerPixel(format_);
        for (unsigned i = 0; i < 6; ++i)
            glTexSubImage2D(naturalFaces[i], 0, 0, 0, static_cast<GLsizei>(width_),
                            static_cast<GLsizei>(height_), pixelLayout(format_), GL_UNSIGNED_BYTE,
                            data + i * faceSize);
    }
    // Lower levels would otherwise still show the old picture.
    if (mipmapped_)
    {
        glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
        glGenerateMipmap(target);
    }
    restoreBinding();
}

// [files] ------------------------------------------------------------------

Texture* Texture::create(const char* path, bool generateMipmaps)
{
    const std::string key = path != nullptr ? path : "";
    for (Texture* cached : textureCache())
    {
        if (cached->path_ == key)
        {
            if (generateMipmaps && !cached->mipmapped_)
                cached->generateMipmaps();
            cached->retain();
            return cached;
        }
    }

    Texture* texture = nullptr;
    const std::string resolved = FileSystem::expandAlias(key.c_str());
    const size_t dot = resolved.rfind('.');
    if (dot != std::string::npos && resolved.size() - dot == 4)
    {
        std::string ext = resolved.substr(dot + 1);
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == "png")
        {
            Image* image = Image::create(resolved.c_str());
            texture = create(image, generateMipmaps);
            image->drop();
        }
        else if (ext == "pvr")
        {
            texture = createCompressedPVRTC(resolved.c_str());
        }
        else if (ext == "dds")
        {
            texture = createCompressedDDS(resolved.c_str());
        }
    }
    if (texture == nullptr)
        ENGINE_ERROR("Failed to load texture from file '%s'.", key.c_str());

    texture->path_ = key;
    texture->cached_ = true;
    textureCache().push_back(texture);
    return texture;
}

// [DDS] --------------------------------------------------------------------

namespace
{

enum : uint32_t
{
    DDSD_MIPMAPCOUNT = 0x20000,
    DDPF_FOURCC = 0x4,
    DDPF_RGB = 0x40,
    DDSCAPS2_CUBEMAP = 0x200,
    DDSCAPS2_VOLUME = 0x200000
};

const uint32_t ddsFaceBits[6] = {0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};

constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

// Which byte of a pixel a mask selects, or -1 unless it selects exactly one whole byte.
int maskByte(uint32_t mask, unsigned bytesPerPixel)
{
    for (unsigned i = 0; i < bytesPerPixel; ++i)
        if (mask == (0xFFu << (8 * i)))
            return static_cast<int>(i);
    return -1;
}

} // namespace

Texture* Texture::createCompressedDDS(const char* path)
{
    Stream* stream = FileSystem::openStream(path, FileSystem::READ, os::pictureFileLimit);
    if (stream == nullptr)
        ENGINE_ERROR("Failed to open file '%s'.", path);

    unsigned char magic[4] = {};
    if (stream->read(magic, 1, 4) != 4 || std::memcmp(magic, "DDS ", 4) != 0)
    {
        closeStream(stream);
        ENGINE_ERROR("Failed to read DDS file '%s': invalid DDS magic number.", path);
    }
    unsigned char header[124] = {};
    if (stream->read(header, 1, sizeof(header)) != sizeof(header))
    {
        closeStream(stream);
        ENGINE_ERROR("Failed to read header for DDS file '%s'.", path);
    }

    const uint32_t flags = readLE32(header + 4);
    const uint32_t height = readLE32(header + 8);
    const uint32_t width = readLE32(header + 12);
    const uint32_t mipCount = (flags & DDSD_MIPMAPCOUNT) ? std::max<uint32_t>(1, readLE32(header + 24)) : 1;
    const uint32_t pfFlags = readLE32(header + 76);
    const uint32_t code = readLE32(header + 80);
    const uint32_t bitCount = readLE32(header + 84);
    const uint32_t masks[4] = {readLE32(header + 88), readLE32(header + 92), readLE32(header + 96),
                               readLE32(header + 100)};
    const uint32_t caps2 = readLE32(header + 108);

    std::vector<GLenum> faces;
    if (caps2 & DDSCAPS2_CUBEMAP)
    {
        for (unsigned i = 0; i < 6; ++i)
            if (caps2 & ddsFaceBits[i])
                faces.push_back(naturalFaces[i]);
    }
    else if (caps2 & DDSCAPS2_VOLUME)
    {
        closeStream(stream);
        ENGINE_ERROR("Failed to create texture from DDS file '%s': volume textures are unsupported.", path);
    }
    else
    {
        faces.push_back(GL_TEXTURE_2D);
    }
    const bool cube = (caps2 & DDSCAPS2_CUBEMAP) != 0;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;

    struct Level
    {
        GLenum face;
        GLint level;
        GLsizei width, height;
        std::vector<unsigned char> data;
    };
    std::vector<Level> levels;
    bool compressed = false;
    GLenum internalFormat = 0;
    Format format = UNKNOWN;

    if (pfFlags & DDPF_FOURCC)
    {
        unsigned blockBytes = 0;
        switch (code)
        {
        case fourCC('D', 'X', 'T', '1'):
            internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
            blockBytes = 8;
            break;
        case fourCC('D', 'X', 'T', '3'):
            internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
            blockBytes = 16;
            break;
        case fourCC('D', 'X', 'T', '5'):
            internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            blockBytes = 16;
            break;
        case fourCC('A', 'T', 'C', ' '):
            internalFormat = GL_ATC_RGB_AMD;
            blockBytes = 8;
            break;
        case fourCC('A', 'T', 'C', 'A'):
            internalFormat = GL_ATC_RGBA_EXPLICIT_ALPHA_AMD;
            blockBytes = 16;
            break;
        case fourCC('A', 'T', 'C', 'I'):
            internalFormat = GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD;
            blockBytes = 16;
            break;
        case fourCC('E', 'T', 'C', '1'):
            internalFormat = GL_ETC1_RGB8_OES;
            blockBytes = 8;
            break;
        default:
            closeStream(stream);
            ENGINE_ERROR("Unsupported compressed texture format (%d) for DDS file '%s'.",
                         static_cast<int>(code), path);
        }
        compressed = true;
        for (GLenum face : faces)
        {
            uint64_t w = width, h = height;
            for (uint32_t level = 0; level < mipCount; ++level)
            {
                const uint64_t size =
                    std::max<uint64_t>(1, (w + 3) / 4) * std::max<uint64_t>(1, (h + 3) / 4) * blockBytes;
                Level l{
                    face, static_cast<GLint>(level), static_cast<GLsizei>(w), static_cast<GLsizei>(h), {}};
                if (!readExactly(stream, l.data, size))
                {
                    closeStream(stream);
                    ENGINE_ERROR("Failed to load dds compressed texture bytes for texture: %s", path);
                }
                levels.push_back(std::move(l));
                w = std::max<uint64_t>(1, w / 2);
                h = std::max<uint64_t>(1, h / 2);
            }
        }
    }
    else if (pfFlags & DDPF_RGB)
    {
        const unsigned bpp = bitCount / 8;
        int bytes[4] = {-1, -1, -1, -1};
        bool supported = bitCount == 24 || bitCount == 32;
        if (supported)
        {
            for (int c = 0; c < 3; ++c)
                bytes[c] = maskByte(masks[c], bpp);
            supported = bytes[0] >= 0 && bytes[1] == 1 && bytes[2] >= 0 && bytes[0] != bytes[2] &&
                        ((bytes[0] == 0 && bytes[2] == 2) || (bytes[0] == 2 && bytes[2] == 0));
            if (bitCount == 32)
                supported = supported && (masks[3] == 0 || masks[3] == 0xFF000000u);
        }
        if (!supported)
        {
            closeStream(stream);
            ENGINE_ERROR(
                "Failed to create texture from uncompressed DDS file '%s': Unsupported color format (must be "
                "one of R8G8B8, A8R8G8B8, A8B8G8R8, X8R8G8B8, X8B8G8R8.",
                path);
        }
        format = bpp == 3 ? RGB : RGBA;
        internalFormat = static_cast<GLenum>(format);
        const bool swapRB = bytes[0] == 2;
        const bool filler = bpp == 4 && masks[3] == 0;
        for (GLenum face : faces)
        {
            uint64_t w = width, h = height;
            for (uint32_t level = 0; level < mipCount; ++level)
            {
                const uint64_t size = w * h * bpp;
                Level l{
                    face, static_cast<GLint>(level), static_cast<GLsizei>(w), static_cast<GLsizei>(h), {}};
                if (!readExactly(stream, l.data, size))
                {
                    closeStream(stream);
                    ENGINE_ERROR("Failed to load bytes for RGB dds texture: %s", path);
                }
                for (size_t p = 0; p + bpp <= l.data.size(); p += bpp)
                {
                    if (swapRB)
                        std::swap(l.data[p], l.data[p + 2]);
                    // A filler byte carries no alpha: the picture is opaque.
                    if (filler)
                        l.data[p + 3] = 0xFF;
                }
                levels.push_back(std::move(l));
                w = std::max<uint64_t>(1, w / 2);
                h = std::max<uint64_t>(1, h / 2);
            }
        }
    }
    else
    {
        closeStream(stream);
        ENGINE_ERROR("Failed to create texture from DDS file '%s': unsupported flags (%d).", path,
                     static_cast<int>(pfFlags));
    }
    closeStream(stream);

    GLuint handle = 0;
    glGenTextures(1, &handle);
    GLCalls::bindTexture(target, handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const Filter minFilter = mipCount > 1 ? NEAREST_MIPMAP_LINEAR : LINEAR;
    GLCalls::texParameter(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    for (const Level& l : levels)
    {
        if (compressed)
            glCompressedTexImage2D(l.face, l.level, internalFormat, l.width, l.height, 0,
                                   static_cast<GLsizei>(l.data.size()), l.data.data());
        else
            glTexImage2D(l.face, l.level, static_cast<GLint>(internalFormat), l.width, l.height, 0,
                         internalFormat, GL_UNSIGNED_BYTE, l.data.data());
    }

    Texture* texture = new Texture();
    texture->handle_ = handle;
    texture->format_ = format;
    texture->type_ = cube ? TEXTURE_CUBE : TEXTURE_2D;
    texture->width_ = width;
    texture->height_ = height;
    texture->mipmapped_ = mipCount > 1;
    texture->compressed_ = compressed;
    texture->minFilter_ = minFilter;
    restoreBinding();
    return texture;
}

// [PVR] --------------------------------------------------------------------

namespace
{

uint64_t pvrtcLevelSize(GLenum format, uint64_t width, uint64_t height)
{
    const bool fourBits =
        format == GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG || format == GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
    if (fourBits)
        return std::max<uint64_t>(2, width / 4) * std::max<uint64_t>(2, height / 4) * 8;
    return std::max<uint64_t>(2, width / 8) * std::max<uint64_t>(2, height / 4) * 8;
}

uint64_t pvrtcTotalSize(GLenum format, uint64_t width, uint64_t height, unsigned faces, unsigned mipCount)
{
    uint64_t total = 0;
    for (unsigned level = 0; level < mipCount; ++level)
    {
        total += pvrtcLevelSize(format, width, height) * faces;
        width = std::max<uint64_t>(1, width / 2);
        height = std::max<uint64_t>(1, height / 2);
    }
    return total;
}

// Mip counts beyond what a 32-bit size can halve through only repeat 1 x 1
// levels; capping them keeps a hostile header from making the size loop long.
constexpr unsigned MAX_MIP_LEVELS = 64;

} // namespace

unsigned char* Texture::readCompressedPVRTC(const char* path, Stream* stream, GLsizei* width, GLsizei* height,
                                            GLenum* format, unsigned* faceCount, GLenum* faces,
                                            unsigned* mipMapCount)
{
    unsigned char header[52] = {};
    if (stream->read(header, 1, sizeof(header)) != sizeof(header))
        ENGINE_ERROR("Failed to read PVR header data for file '%s'.", path);

    const uint32_t formatLow = readLE32(header + 8);
    const uint32_t formatHigh = readLE32(header + 12);
    if (formatHigh != 0)
        ENGINE_ERROR("Unsupported pixel format in PVR file '%s'. (MSB == %d != 0)", path,
                     static_cast<int>(formatHigh));
    switch (formatLow)
    {
    case 0:
        *format = GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
        break;
    case 1:
        *format = GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
        break;
    case 2:
        *format = GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
        break;
    case 3:
        *format = GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
        break;
    default:
        ENGINE_ERROR("Unsupported pixel format value (%d) in PVR file '%s'.", static_cast<int>(formatLow),
                     path);
    }

    *height = static_cast<GLsizei>(readLE32(header + 24));
    *width = static_cast<GLsizei>(readLE32(header + 28));
    *faceCount = std::max<uint32_t>(1, std::min<uint32_t>(6, readLE32(header + 40)));
    *mipMapCount = std::min<uint32_t>(MAX_MIP_LEVELS, std::max<uint32_t>(1, readLE32(header + 44)));
    const uint32_t metaDataSize = readLE32(header + 48);
    for (unsigned i = 0; i < 6; ++i)
        faces[i] = naturalFaces[i];

    if (*faceCount < 2)
    {
        if (metaDataSize > remaining(stream) || !stream->seek(static_cast<long>(metaDataSize), SEEK_CUR))
            ENGINE_ERROR("Failed to seek past header meta data in PVR file '%s'.", path);
    }
    else
    {
        int64_t left = metaDataSize;
        while (left > 0)
        {
            unsigned char meta[12] = {};
            if (stream->read(meta, 1, sizeof(meta)) != sizeof(meta))
                ENGINE_ERROR("Failed to read PVR metadata header data for file '%s'.", path);
            const uint32_t key = readLE32(meta + 4);
            const uint32_t size = readLE32(meta + 8);
            left -= 12 + static_cast<int64_t>(size);
            if (std::memcmp(meta, "PVR\3", 4) == 0 && key == 2 && size == 6)
            {
                char order[6] = {};
                if (stream->read(order, 1, 6) != 6)
                    ENGINE_ERROR("Failed to read cubemap face order meta data for file '%s'.", path);
                GLenum ordered[6];
                bool valid = true;
                for (unsigned i = 0; i < 6; ++i)
                {
                    const char* letters = "XxYyZz";
                    const char* at = std::strchr(letters, order[i]);
                    if (order[i] == '\0' || at == nullptr)
                        valid = false;
                    else
                        ordered[i] = naturalFaces[at - letters];
                }
                // An unreadable order keeps the natural one rather than
                // uploading faces to undefined targets.
                if (valid)
                    std::copy(ordered, ordered + 6, faces);
            }
            else if (size > remaining(stream) || !stream->seek(static_cast<long>(size), SEEK_CUR))
            {
                ENGINE_ERROR("Failed to seek to next meta data header in PVR file '%s'.", path);
            }
        }
    }

    const uint64_t dataSize = pvrtcTotalSize(*format, static_cast<uint32_t>(*width),
                                             static_cast<uint32_t>(*height), *faceCount, *mipMapCount);
    if (dataSize > remaining(stream))
        return nullptr;
    unsigned char* data = new unsigned char[dataSize > 0 ? dataSize : 1];
    if (dataSize > 0 && stream->read(data, 1, dataSize) != dataSize)
    {
        delete[] data;
        return nullptr;
    }
    return data;
}

unsigned char* Texture::readCompressedPVRTCLegacy(const char* path, Stream* stream, GLsizei* width,
                                                  GLsizei* height, GLenum* format, unsigned* faceCount,
                                                  GLenum* faces, unsigned* mipMapCount)
{
    unsigned char header[52] = {};
    if (stream->read(header, 1, sizeof(header)) != sizeof(header))
        ENGINE_ERROR("Failed to read file header for pvrtc file '%s'.", path);
    if (std::memcmp(header + 44, "PVR!", 4) != 0)
        ENGINE_ERROR("Failed to load pvrtc file '%s': invalid header.", path);

    *height = static_cast<GLsizei>(readLE32(header + 4));
    *width = static_cast<GLsizei>(readLE32(header + 8));
    const uint32_t mipCount = readLE32(header + 12);
    const uint32_t flags = readLE32(header + 16);
    const uint32_t dataSize = readLE32(header + 20);
    const uint32_t bpp = readLE32(header + 24);
    const uint32_t alphaMask = readLE32(header + 40);
    const uint32_t surfaces = readLE32(header + 48);

    if (bpp == 4)
        *format = alphaMask != 0 ? GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
    else if (bpp == 2)
        *format = alphaMask != 0 ? GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
    else
        ENGINE_ERROR("Failed to load pvrtc file '%s': invalid pvrtc compressed texture format flags.", path);

    *mipMapCount = static_cast<unsigned>(std::min<uint64_t>(MAX_MIP_LEVELS, uint64_t(mipCount) + 1));
    if (flags & 0x4000)
        ENGINE_ERROR("Failed to load pvrtc file '%s': volume texture is not supported.", path);
    *faceCount = (flags & 0x1000) ? std::min<uint32_t>(6, surfaces) : 1;
    for (unsigned i = 0; i < 6; ++i)
        faces[i] = naturalFaces[i];

    // The levels are cut from this block below, so it must hold them all.
    const uint64_t needed = pvrtcTotalSize(*format, static_cast<uint32_t>(*width),
                                           static_cast<uint32_t>(*height), *faceCount, *mipMapCount);
    if (dataSize > remaining(stream) || needed > dataSize)
        ENGINE_ERROR("Failed to load texture data for pvrtc file '%s'.", path);
    unsigned char* data = new unsigned char[dataSize > 0 ? dataSize : 1];
    if (dataSize > 0 && stream->read(data, 1, dataSize) != dataSize)
    {
        delete[] data;
        ENGINE_ERROR("Failed to load texture data for pvrtc file '%s'.", path);
    }
    return data;
}

Texture* Texture::createCompressedPVRTC(const char* path)
{
    Stream* stream = FileSystem::openStream(path, FileSystem::READ, os::pictureFileLimit);
    if (stream == nullptr)
        ENGINE_ERROR("Failed to load file '%s'.", path);

    unsigned char version[4] = {};
    if (stream->read(version, 1, 4) != 4)
    {
        closeStream(stream);
        ENGINE_ERROR("Failed to read PVR version.");
    }
    if (!stream->rewind())
    {
        closeStream(stream);
        ENGINE_ERROR("Failed to seek backwards to beginning of file after reading PVR version.");
    }

    GLsizei width = 0, height = 0;
    GLenum format = 0;
    unsigned faceCount = 0, mipMapCount = 0;
    GLenum faces[6];
    unsigned char* data = nullptr;
    if (version[0] == 'P' && version[1] == 'V' && version[2] == 'R' && version[3] == 3)
        data = readCompressedPVRTC(path, stream, &width, &height, &format, &faceCount, faces, &mipMapCount);
    else
        data = readCompressedPVRTCLegacy(path, stream, &width, &height, &format, &faceCount, faces,
                                         &mipMapCount);
    closeStream(stream);
    if (data == nullptr)
        ENGINE_ERROR("Failed to read texture data from PVR file '%s'.", path);

    const bool cube = faceCount > 1;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    GLuint handle = 0;
    glGenTextures(1, &handle);
    GLCalls::bindTexture(target, handle);
    const Filter minFilter = mipMapCount > 1 ? NEAREST_MIPMAP_LINEAR : LINEAR;
    GLCalls::texParameter(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));

    const unsigned char* p = data;
    uint64_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    for (unsigned level = 0; level < mipMapCount; ++level)
    {
        const uint64_t size = pvrtcLevelSize(format, w, h);
        for (unsigned f = 0; f < faceCount; ++f)
        {
            glCompressedTexImage2D(cube ? faces[f] : GL_TEXTURE_2D, static_cast<GLint>(level), format,
                                   static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                                   static_cast<GLsizei>(size), p);
            p += size;
        }
        w = std::max<uint64_t>(1, w / 2);
        h = std::max<uint64_t>(1, h / 2);
    }
    delete[] data;

    Texture* texture = new Texture();
    texture->handle_ = handle;
    texture->type_ = cube ? TEXTURE_CUBE : TEXTURE_2D;
    texture->width_ = static_cast<unsigned>(width);
    texture->height_ = static_cast<unsigned>(height);
    texture->mipmapped_ = mipMapCount > 1;
    texture->compressed_ = true;
    texture->minFilter_ = minFilter;
    restoreBinding();
    return texture;
}

// [sampler] ----------------------------------------------------------------

Texture::Sampler::Sampler(Texture* texture)
    : texture_(texture), minFilter_(texture->minFilter_), magFilter_(texture->magFilter_)
{
    texture_->retain();
}

Texture::Sampler::~Sampler()
{
    safeDrop(texture_);
}

Texture::Sampler* Texture::Sampler::create(Texture* texture)
{
    return texture != nullptr ? new Sampler(texture) : nullptr;
}

Texture::Sampler* Texture::Sampler::create(const char* path, bool generateMipmaps)
{
    Texture* texture = Texture::create(path, generateMipmaps);
    Sampler* sampler = new Sampler(texture);
    texture->drop();
    return sampler;
}

void Texture::Sampler::setWrap(Wrap s, Wrap t, Wrap r)
{
    wrapS_ = s;
    wrapT_ = t;
    wrapR_ = r;
}

void Texture::Sampler::setFilter(Filter minFilter, Filter magFilter)
{
    minFilter_ = minFilter;
    magFilter_ = magFilter;
}

void Texture::Sampler::bind() const
{
    const GLenum target = static_cast<GLenum>(texture_->type_);
    if (currentBinding_.name != texture_->handle_ || currentBinding_.target != target)
    {
        GLCalls::bindTexture(target, texture_->handle_);
        currentBinding_.target = target;
        currentBinding_.name = texture_->handle_;
    }
    if (texture_->minFilter_ != minFilter_)
    {
        GLCalls::texParameter(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter_));
        texture_->minFilter_ = minFilter_;
    }
    if (texture_->magFilter_ != magFilter_)
    {
        GLCalls::texParameter(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter_));
        texture_->magFilter_ = magFilter_;
    }
    if (texture_->wrapS_ != wrapS_)
    {
        GLCalls::texParameter(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS_));
        texture_->wrapS_ = wrapS_;
    }
    if (texture_->wrapT_ != wrapT_)
    {
        GLCalls::texParameter(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT_));
        texture_->wrapT_ = wrapT_;
    }
    if (target == GL_TEXTURE_CUBE_MAP && texture_->wrapR_ != wrapR_)
    {
        GLCalls::texParameter(target, GL_TEXTURE_WRAP_R, static_cast<GLint>(wrapR_));
        texture_->wrapR_ = wrapR_;
    }
}

} // namespace engine
