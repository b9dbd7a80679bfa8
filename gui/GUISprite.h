#pragma once
// One engine sprite batch over a GUI texture. The batch takes its projection
// from the framework viewport when it is made, so GUI sprites are created after
// the display has set its 1280 x 720 canvas. Callers bracket their draws with
// beginBatch() and endBatch(); the wrapper keeps its texture alive.

#include "framework/FloatRect.h"
#include "framework/Vector4.h"

#include <memory>

namespace engine
{
class SpriteBatch;
}

class GUITexture;

class GUISprite
{
public:
    // Empty when the texture is missing or the batch is not made.
    static std::shared_ptr<GUISprite> create(const std::shared_ptr<GUITexture>& texture);

    ~GUISprite();
    GUISprite(const GUISprite&) = delete;
    GUISprite& operator=(const GUISprite&) = delete;

    void beginBatch();
    void endBatch();

    // Source in texture pixels, y from the top of the image; untinted.
    void draw(const engine::FloatRect& destination, const engine::FloatRect& source);
    void draw(const engine::FloatRect& destination, const engine::FloatRect& source,
              const engine::Vector4& colour);

    // The engine batch, for callers that draw with their own colour or clip.
    engine::SpriteBatch* getBatch() const { return _batch; }
    const std::shared_ptr<GUITexture>& getTexture() const { return _texture; }

private:
    GUISprite(engine::SpriteBatch* batch, std::shared_ptr<GUITexture> texture);

    engine::SpriteBatch* _batch = nullptr;
    std::shared_ptr<GUITexture> _texture;
};
