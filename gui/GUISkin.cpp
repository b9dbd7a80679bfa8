#include "gui/GUISkin.h"

#include "gui/GUIFont.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUISprite.h"

namespace GUISkin
{

std::shared_ptr<GUIGraphic> buttons()
{
    std::shared_ptr<GUIManager> manager = getGUIManager();
    return manager ? manager->getButtonsAtlas() : nullptr;
}

std::shared_ptr<GUIGraphic> dialog()
{
    std::shared_ptr<GUIManager> manager = getGUIManager();
    return manager ? manager->getDialogAtlas() : nullptr;
}

std::shared_ptr<GUIGraphic> edit()
{
    std::shared_ptr<GUIManager> manager = getGUIManager();
    return manager ? manager->getEditAtlas() : nullptr;
}

std::shared_ptr<GUIFont> font()
{
    std::shared_ptr<GUIManager> manager = getGUIManager();
    return manager ? manager->getFont() : nullptr;
}

bool haveManager()
{
    return getGUIManager() != nullptr;
}

float spriteX(const std::shared_ptr<GUIGraphic>& atlas, const std::string& name)
{
    return atlas ? atlas->getX(name) : -1.0f;
}

void drawSprite(const std::shared_ptr<GUIGraphic>& atlas, const engine::FloatRect& destination,
                const engine::FloatRect& source, const engine::Vector4& colour)
{
    if (!atlas || !atlas->getSprite())
        return;
    GUISprite& sprite = *atlas->getSprite();
    sprite.beginBatch();
    sprite.draw(destination, source, colour);
    sprite.endBatch();
}

void drawPieces(const std::shared_ptr<GUIGraphic>& atlas, const engine::FloatRect screens[9],
                const engine::FloatRect sources[9], const engine::Vector4& colour)
{
    if (!atlas || !atlas->getSprite())
        return;
    GUISprite& sprite = *atlas->getSprite();
    sprite.beginBatch();
    for (int i = 0; i < 9; ++i)
        sprite.draw(screens[i], sources[i], colour);
    sprite.endBatch();
}

void drawText(const std::string& text, const engine::FloatRect& rect, const engine::Vector4& colour,
              float size, unsigned flags)
{
    if (std::shared_ptr<GUIFont> f = font())
        f->drawText(text, rect, colour, size, flags);
}

void drawText(float x, float y, const std::string& text, const engine::Vector4& colour, float size,
              unsigned flags)
{
    if (std::shared_ptr<GUIFont> f = font())
        f->drawText(x, y, text, colour, size, flags);
}

float textWidth(float size, const std::string& text)
{
    std::shared_ptr<GUIFont> f = font();
    if (!f)
        return 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    f->measureText(size, text, width, height);
    return width;
}

} // namespace GUISkin
