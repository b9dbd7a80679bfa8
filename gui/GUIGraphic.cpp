#include "gui/GUIGraphic.h"

#include "gui/GUILayoutValues.h"
#include "gui/GUISprite.h"
#include "gui/GUITexture.h"
#include "log/Log.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

bool readNumber(const tinyxml2::XMLElement* element, const char* name, float& out)
{
    const char* text = element->Attribute(name);
    if (!text || std::sscanf(text, "%f", &out) != 1)
        return false;
    // "%f" also reads "nan" and "inf"; no picture has such a rectangle.
    return std::isfinite(out);
}

bool readAtlas(const tinyxml2::XMLDocument& doc, GUIGraphic::Description& out)
{
    const tinyxml2::XMLElement* atlas = nullptr;
    for (const tinyxml2::XMLNode* node = doc.FirstChild(); node; node = node->NextSibling())
    {
        const tinyxml2::XMLElement* element = node->ToElement();
        if (element && std::strcmp(element->Name(), "TextureAtlas") == 0)
        {
            atlas = element;
            break;
        }
    }
    if (!atlas)
        return false;
    const char* imagePath = atlas->Attribute("imagePath");
    if (!imagePath)
        return false;
    out.imagePath = imagePath;
    out.sprites.clear();
    for (const tinyxml2::XMLElement* sprite = atlas->FirstChildElement(); sprite;
         sprite = sprite->NextSiblingElement())
    {
        if (std::strcmp(sprite->Name(), "sprite") != 0)
            continue;
        const char* name = sprite->Attribute("n");
        if (!name)
            return false;
        engine::FloatRect rect;
        if (!readNumber(sprite, "x", rect.x) || !readNumber(sprite, "y", rect.y) ||
            !readNumber(sprite, "w", rect.width) || !readNumber(sprite, "h", rect.height))
            return false;
        // emplace keeps the first rectangle of a repeated name.
        out.sprites.emplace(name, rect);
    }
    return true;
}

} // namespace

bool GUIGraphic::parse(const char* xml, std::size_t length, Description& out)
{
    if (!xml)
        return false;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml, length) != tinyxml2::XML_SUCCESS)
        return false;
    return readAtlas(doc, out);
}

std::shared_ptr<GUIGraphic> GUIGraphic::create(const std::string& filePath, const std::string& baseFolder)
{
    std::shared_ptr<GUIGraphic> graphic(new GUIGraphic(baseFolder));
    if (!graphic->load(filePath))
        return nullptr;
    return graphic;
}

bool GUIGraphic::load(const std::string& filePath)
{
    // The whole file is checked before any texture is made, so a broken
    // atlas costs no OpenGL work; the outcome is the same either way.
    std::string text;
    if (!GUILayoutValues::readLayoutFile(filePath, "skin", text))
        return false;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        logError("Unable to load skin %s: %s", filePath.c_str(), doc.ErrorStr());
        return false;
    }
    Description description;
    if (!readAtlas(doc, description))
    {
        logError("Unable to load skin %s: no usable atlas in it", filePath.c_str());
        return false;
    }
    _texture = GUITexture::create(_baseFolder + description.imagePath);
    if (!_texture)
        return false;
    _sprite = GUISprite::create(_texture);
    if (!_sprite)
        return false;
    _sprites = std::move(description.sprites);
    return true;
}

const engine::FloatRect* GUIGraphic::lookup(const std::string& name) const
{
    auto it = _sprites.find(name);
    return it == _sprites.end() ? nullptr : &it->second;
}

float GUIGraphic::getX(const std::string& name) const
{
    const engine::FloatRect* rect = lookup(name);
    return rect ? rect->x : -1.0f;
}
