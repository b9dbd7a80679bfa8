#include "drill/Background.h"

#include "framework/SpriteBatch.h"
#include "framework/Texture.h"
#include "framework/Vector4.h"

#include <new>

Background::~Background()
{
    if (batch_ != nullptr)
        batch_->drop();
}

std::shared_ptr<Background> Background::create(const std::string& picturePath)
{
    std::shared_ptr<Background> background(new (std::nothrow) Background());
    if (!background)
        return nullptr;
    engine::Texture* texture = engine::Texture::create(picturePath.c_str(), false);
    if (texture == nullptr)
        return nullptr;
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    background->source = engine::FloatRect(0.0f, 0.0f, w, h);
    background->destination = engine::FloatRect(0.0f, 0.0f, w, h);
    background->batch_ = engine::SpriteBatch::create(texture);
    texture->drop();
    if (background->batch_ == nullptr)
        return nullptr;
    return background;
}

void Background::draw()
{
    batch_->beginBatch();
    batch_->drawSprite(destination, source, engine::Vector4::one());
    batch_->endBatch();
}
