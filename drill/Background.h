#pragma once
// The drill's still backdrop: one picture drawn at its natural size at the
// canvas origin. Owns its sprite batch; the texture lives in the engine's
// cache and is held only through that batch.

#include "framework/FloatRect.h"

#include <memory>
#include <string>

namespace engine
{
class SpriteBatch;
}

class Background
{
public:
    // Loads the picture (no mipmaps) and makes its sprite batch; empty
    // pointer when either fails.
    static std::shared_ptr<Background> create(const std::string& picturePath);

    ~Background();

    // One sprite: the whole picture into its rectangle, colour white.
    void draw();

    engine::SpriteBatch* spriteBatch() const { return batch_; }

    engine::FloatRect source;
    engine::FloatRect destination;

    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

private:
    Background() = default;

    engine::SpriteBatch* batch_ = nullptr;
};
