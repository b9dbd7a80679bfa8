#pragma once
// A texture atlas: one image, its sprite batch and named rectangles inside it,
// loaded from an XML atlas file. The skins of the controls are atlases; the
// GUI manager owns them. Lookups of missing names are not errors here: callers
// decide what a missing sprite means.
//
// File format:
//   <TextureAtlas imagePath="Buttons.png">
//     <sprite n="Button" x="0" y="0" w="256" h="64"/>
//   </TextureAtlas>
// Only the first top-level TextureAtlas element is read; a repeated name keeps
// its first rectangle; any sprite without n or with x, y, w or h missing or not
// a number fails the whole file.

#include "framework/FloatRect.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class GUITexture;
class GUISprite;

class GUIGraphic
{
public:
    using SpriteMap = std::map<std::string, engine::FloatRect>;

    // The parsed content of an atlas file, before any texture is made.
    struct Description
    {
        std::string imagePath;
        SpriteMap sprites;
    };

    // Loads the atlas file; the image path inside it is relative to baseFolder
    // (which is prepended as it stands). Empty on any failure.
    static std::shared_ptr<GUIGraphic> create(const std::string& filePath, const std::string& baseFolder);

    // Parses atlas XML from memory without touching OpenGL. False when the
    // document does not describe a valid atlas (same rules as create()).
    static bool parse(const char* xml, std::size_t length, Description& out);

    // The rectangle of that name in image pixels (y from the top), or null.
    const engine::FloatRect* lookup(const std::string& name) const;
    // The rectangle's x, or -1 when the name is missing.
    float getX(const std::string& name) const;

    const SpriteMap& getSprites() const { return _sprites; }
    const std::shared_ptr<GUITexture>& getTexture() const { return _texture; }
    const std::shared_ptr<GUISprite>& getSprite() const { return _sprite; }
    const std::string& getBaseFolder() const { return _baseFolder; }

private:
    explicit GUIGraphic(std::string baseFolder) : _baseFolder(std::move(baseFolder)) {}
    bool load(const std::string& filePath);

    SpriteMap _sprites;
    std::shared_ptr<GUITexture> _texture;
    std::shared_ptr<GUISprite> _sprite;
    std::string _baseFolder;
};
