#include "gui/GUITexture.h"

#include "framework/FileSystem.h"
#include "framework/Texture.h"
#include "log/Log.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace
{

// The picture formats the engine reads; it ends the process on any other.
bool knownPictureExtension(const std::string& path)
{
    std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos || path.size() - dot != 4)
        return false;
    std::string ext;
    for (std::string::size_type i = dot + 1; i < path.size(); ++i)
        ext += static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
    return ext == "png" || ext == "pvr" || ext == "dds";
}

} // namespace

std::shared_ptr<GUITexture> GUITexture::create(const std::string& path)
{
    // The engine ends the process over a picture it cannot open; a skin whose
    // picture is missing must instead fail its atlas, and with it the GUI,
    // through the ordinary start-up failure path.
    std::error_code error;
    const std::string full = path.empty() ? std::string() : engine::FileSystem::fullPath(path.c_str());
    if (full.empty() || !std::filesystem::is_regular_file(full, error) || !knownPictureExtension(full))
    {
        logError("Unable to open texture '%s'.", path.c_str());
        return nullptr;
    }
    engine::Texture* texture = engine::Texture::create(path.c_str(), false);
    if (!texture)
        return nullptr;
    return std::shared_ptr<GUITexture>(new GUITexture(texture));
}

std::shared_ptr<GUITexture> GUITexture::fromPixels(int format, unsigned width, unsigned height,
                                                   const unsigned char* data)
{
    if (!data)
        logError("%s:%d Texture buffer must not be NULL.", __FILE__, __LINE__);
    // A texture without pixels cannot be sampled, and its sprite batch would
    // divide by its size.
    if (width == 0 || height == 0)
        return nullptr;
    engine::Texture* texture = engine::Texture::create(static_cast<engine::Texture::Format>(format), width,
                                                       height, data, false, engine::Texture::TEXTURE_2D);
    if (!texture)
        return nullptr;
    return std::shared_ptr<GUITexture>(new GUITexture(texture));
}

std::shared_ptr<GUITexture> GUITexture::create(unsigned width, unsigned height, const unsigned char* data)
{
    return fromPixels(engine::Texture::RGBA, width, height, data);
}

std::shared_ptr<GUITexture> GUITexture::createIntensity(unsigned width, unsigned height,
                                                        const unsigned char* data)
{
    return fromPixels(engine::Texture::INTENSITY, width, height, data);
}

GUITexture::~GUITexture()
{
    engine::safeDrop(_texture);
}

unsigned GUITexture::getWidth() const
{
    return _texture->width();
}

unsigned GUITexture::getHeight() const
{
    return _texture->height();
}
