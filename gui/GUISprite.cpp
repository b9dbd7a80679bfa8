#include "gui/GUISprite.h"

#include "framework/SpriteBatch.h"
#include "gui/FontRender.h"
#include "gui/GUITexture.h"

GUISprite::GUISprite(engine::SpriteBatch* batch, std::shared_ptr<GUITexture> texture)
    : _batch(batch), _texture(std::move(texture))
{
}

std::shared_ptr<GUISprite> GUISprite::create(const std::shared_ptr<GUITexture>& texture)
{
    if (!texture)
        return nullptr;
    engine::SpriteBatch* batch = engine::SpriteBatch::create(texture->getTexture(), nullptr, 0);
    if (!batch)
        return nullptr;
    return std::shared_ptr<GUISprite>(new GUISprite(batch, texture));
}

GUISprite::~GUISprite()
{
    engine::safeDrop(_batch);
}

void GUISprite::beginBatch()
{
    // Text held for one draw goes first, so this sprite covers it as it
    // would have covered text drawn on its own.
    FontRender::flushHeldText();
    _batch->beginBatch();
}

void GUISprite::endBatch()
{
    _batch->endBatch();
}

void GUISprite::draw(const engine::FloatRect& destination, const engine::FloatRect& source)
{
    _batch->drawSprite(destination, source, engine::Vector4::one());
}

void GUISprite::draw(const engine::FloatRect& destination, const engine::FloatRect& source,
                     const engine::Vector4& colour)
{
    _batch->drawSprite(destination, source, colour);
}
