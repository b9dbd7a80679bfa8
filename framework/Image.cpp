#include "framework/Image.h"

#include "framework/FileSystem.h"
#include "framework/Logger.h"
#include "framework/Stream.h"

#include <png.h>

#include "os/ReadLimits.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

namespace engine
{

namespace
{

void readFromStream(png_structp png, png_bytep data, png_size_t length)
{
    Stream* stream = static_cast<Stream*>(png_get_io_ptr(png));
    if (stream == nullptr || stream->read(data, 1, length) != length)
        png_error(png, "Error reading PNG.");
}

// libpng's reason for the last failed decode, for the message that names the
// file (decoding runs on the main thread only).
char decodeReason[256];
std::string openReason;

// libpng's handlers: an error keeps its text and returns to the reader's
// setjmp point as the default handler does; a quiet read writes nothing
// anywhere, a loud one its warnings to the error stream as before.
void keepError(png_structp png, png_const_charp message)
{
    std::snprintf(decodeReason, sizeof decodeReason, "%s", message != nullptr ? message : "");
    // The message that quotes it ends the sentence itself.
    for (std::size_t length = std::strlen(decodeReason); length > 0 && decodeReason[length - 1] == '.';
         --length)
        decodeReason[length - 1] = '\0';
    png_longjmp(png, 1);
}

void quietWarning(png_structp, png_const_charp) {}

void loudWarning(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "libpng warning: %s\n", message != nullptr ? message : "");
}

// No picture of the drill is larger than a screen; a damaged header must
// not ask for gigabytes.
constexpr png_uint_32 MAX_SIDE = 16384;

} // namespace

Image::Failure Image::decode(const char* path, bool quiet, Image** out, int* colorTypeOut)
{
    decodeReason[0] = '\0';
    openReason.clear();
    Stream* stream = FileSystem::openStream(path, FileSystem::READ, os::pictureFileLimit, &openReason);
    if (stream == nullptr)
        return Failure::Open;

    unsigned char signature[8] = {};
    if (stream->read(signature, 1, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    {
        stream->close();
        delete stream;
        return Failure::Signature;
    }

    // A quiet read keeps libpng's own complaints off the error stream too.
    png_structp png =
        png_create_read_struct("1.6.15", nullptr, keepError, quiet ? quietWarning : loudWarning);
    if (png == nullptr)
    {
        stream->close();
        delete stream;
        return Failure::Structure;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        stream->close();
        delete stream;
        return Failure::Info;
    }

    // Every libpng error from here on returns to this point. Nothing with a
    // destructor may live across it.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        stream->close();
        delete stream;
        return Failure::Decode;
    }

    png_set_user_limits(png, MAX_SIDE, MAX_SIDE);
    png_set_read_fn(png, stream, readFromStream);
    png_set_sig_bytes(png, 8);
    png_read_png(png, info,
                 PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND |
                     PNG_TRANSFORM_GRAY_TO_RGB,
                 nullptr);

    const int colorType = png_get_color_type(png, info);
    Format format;
    if (colorType == PNG_COLOR_TYPE_RGB)
        format = RGB;
    else if (colorType == PNG_COLOR_TYPE_RGBA)
        format = RGBA;
    else
    {
        png_destroy_read_struct(&png, &info, nullptr);
        stream->close();
        delete stream;
        *colorTypeOut = colorType;
        return Failure::ColorType;
    }

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    png_bytepp rows = png_get_rows(png, info);

    Image* image = new Image();
    image->width_ = width;
    image->height_ = height;
    image->format_ = format;
    image->data_ = new unsigned char[rowBytes * height];
    // OpenGL takes the bottom row first.
    for (png_uint_32 y = 0; y < height; ++y)
        std::memcpy(image->data_ + rowBytes * (height - 1 - y), rows[y], rowBytes);

    png_destroy_read_struct(&png, &info, nullptr);
    stream->close();
    delete stream;
    *out = image;
    return Failure::None;
}

Image* Image::create(const char* path)
{
    Image* image = nullptr;
    int colorType = 0;
    switch (decode(path, false, &image, &colorType))
    {
    case Failure::None:
        break;
    case Failure::Open:
        if (openReason.empty())
            ENGINE_ERROR("Failed to open image file '%s'.", path);
        ENGINE_ERROR("Failed to open image file '%s': it %s.", path, openReason.c_str());
    case Failure::Signature:
        ENGINE_ERROR("Failed to load file '%s'; not a valid PNG.", path);
    case Failure::Structure:
        ENGINE_ERROR("Failed to create PNG structure for reading PNG file '%s'.", path);
    case Failure::Info:
        ENGINE_ERROR("Failed to create PNG info structure for PNG file '%s'.", path);
    case Failure::Decode:
        ENGINE_ERROR("Failed to set up error handling for reading PNG file '%s': %s.", path, decodeReason);
    case Failure::ColorType:
        ENGINE_ERROR("Unsupported PNG color type (%d) for image file '%s'.", colorType, path);
    }
    return image;
}

Image* Image::tryCreate(const char* path)
{
    Image* image = nullptr;
    int colorType = 0;
    return decode(path, true, &image, &colorType) == Failure::None ? image : nullptr;
}

Image* Image::create(unsigned width, unsigned height, Format format, const unsigned char* data)
{
    Image* image = new Image();
    image->width_ = width;
    image->height_ = height;
    image->format_ = format;
    const size_t size = static_cast<size_t>(width) * height * image->bytesPerPixel();
    image->data_ = new unsigned char[size > 0 ? size : 1];
    if (data != nullptr)
        std::memcpy(image->data_, data, size);
    else
        std::memset(image->data_, 0, size);
    return image;
}

Image::~Image()
{
    delete[] data_;
}

} // namespace engine
