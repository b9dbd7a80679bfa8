#pragma once
// A decoded picture in memory: rows bottom first (as OpenGL takes them),
// packed without gaps, 8 bits a channel. Made from PNG files, or from bytes.
// A missing or broken PNG file is fatal, never a placeholder.

#include "framework/Ref.h"

namespace engine
{

class Image : public Ref
{
public:
    enum Format
    {
        RGB = 0,
        RGBA = 1
    };

    // A PNG file opened through FileSystem.
    static Image* create(const char* path);
    // The same read without the fatal end, for a picture the program can do
    // without (the window icon): nullptr, with nothing written anywhere, when
    // the file cannot be opened or create would fail on it.
    static Image* tryCreate(const char* path);
    // A picture of the given size; data (bottom row first) is copied, or
    // the pixels are zero when data is nullptr.
    static Image* create(unsigned width, unsigned height, Format format, const unsigned char* data = nullptr);

    unsigned char* data() const { return data_; }
    Format format() const { return format_; }
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    unsigned bytesPerPixel() const { return format_ == RGBA ? 4u : 3u; }

private:
    enum class Failure
    {
        None,
        Open,
        Signature,
        Structure,
        Info,
        Decode,
        ColorType
    };
    // Decodes path into *out; what failed otherwise (and *colorType for an
    // unsupported one). quiet keeps libpng's messages off the error stream.
    static Failure decode(const char* path, bool quiet, Image** out, int* colorType);

    Image() = default;
    ~Image() override;

    unsigned char* data_ = nullptr;
    Format format_ = RGBA;
    unsigned width_ = 0;
    unsigned height_ = 0;
};

} // namespace engine
