#pragma once
// Collects textured, tinted rectangles that share one texture and draws them
// with one indexed draw. Coordinates are viewport pixels, (0, 0) top left,
// y downwards; the projection is taken from the viewport when the batch is
// made and not followed afterwards (setProjection changes it). Without a
// custom effect every batch shares the one sprite effect
// ("res/shaders/sprite.vert" / "sprite.frag"). Reference counted: create
// gives one reference, drop() releases it.

#include "framework/FloatRect.h"
#include "framework/Matrix.h"
#include "framework/Ref.h"
#include "framework/Texture.h"
#include "framework/Vector4.h"

namespace engine
{

class Effect;
class Material;
class MeshBatch;

class SpriteBatch : public Ref
{
public:
    // initialCapacity in sprites' primitives; 0 gives 128. Takes its own
    // reference to the texture (through the sampler) and to the effect.
    static SpriteBatch* create(Texture* texture, Effect* effect = nullptr, unsigned initialCapacity = 0);
    static SpriteBatch* create(const char* texturePath, Effect* effect = nullptr,
                               unsigned initialCapacity = 0);

    void beginBatch();

    // src in texture pixels, y counted from the top of the picture.
    void drawSprite(const FloatRect& dst, const FloatRect& src, const Vector4& color = Vector4::one());
    // (uL, vT) belong to the corner at (x, y), (uR, vB) to (x + width, y + height).
    void drawSprite(float x, float y, float width, float height, float uL, float vT, float uR, float vB,
                    const Vector4& color);
    // The same, cut to the clip rectangle; nothing when wholly outside it.
    void drawSprite(float x, float y, float width, float height, float uL, float vT, float uR, float vB,
                    const Vector4& color, const FloatRect& clip);
    void drawSprite(float x, float y, float z, float width, float height, float uL, float vT, float uR,
                    float vB, const Vector4& color, bool positionIsCenter);

    // Draws everything added since beginBatch.
    void endBatch();

    Texture::Sampler* batchSampler() const { return sampler_; }
    Material* batchMaterial() const;
    MeshBatch* meshBatch() const { return batch_; }
    bool isCollecting() const;

    void setProjection(const Matrix& projection) { projection_ = projection; }
    const Matrix& currentProjection() const { return projection_; }

    // Live sprite batches sharing the sprite effect (0 when it is released).
    static unsigned sharedEffectUsers();

private:
    SpriteBatch() = default;
    ~SpriteBatch() override;

    MeshBatch* batch_ = nullptr;
    Texture::Sampler* sampler_ = nullptr;
    bool customEffect_ = false;
    float textureWidthRatio_ = 0.0f;
    float textureHeightRatio_ = 0.0f;
    Matrix projection_;
};

} // namespace engine
