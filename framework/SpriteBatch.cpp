#include "framework/SpriteBatch.h"

#include "framework/Effect.h"
#include "framework/Game.h"
#include "framework/Logger.h"
#include "framework/Material.h"
#include "framework/MaterialParameter.h"
#include "framework/MeshBatch.h"

#include <GL/glew.h>

namespace engine
{

namespace
{

// The sprite effect shared by every batch that brings none of its own; each
// such batch holds one reference, counted here apart from the references the
// batch's own material and bindings take.
Effect* spriteEffect_ = nullptr;
unsigned spriteEffectUsers_ = 0;

const char* const SPRITE_VSH = "res/shaders/sprite.vert";
const char* const SPRITE_FSH = "res/shaders/sprite.frag";

constexpr unsigned FLOATS_PER_VERTEX = 9; // x, y, z, u, v, r, g, b, a

} // namespace

// The size of the viewport the game draws into, in pixels.
void currentViewportSize(float& width, float& height);

void currentViewportSize(float& width, float& height)
{
    if (Game* game = Game::current())
    {
        width = game->viewRect().width;
        height = game->viewRect().height;
        return;
    }
    // Without a game (tools, tests) the driver's viewport is the one in force.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width = static_cast<float>(viewport[2]);
    height = static_cast<float>(viewport[3]);
}

SpriteBatch* SpriteBatch::create(const char* texturePath, Effect* effect, unsigned initialCapacity)
{
    Texture* texture = Texture::create(texturePath, false);
    SpriteBatch* batch = create(texture, effect, initialCapacity);
    texture->drop();
    return batch;
}

SpriteBatch* SpriteBatch::create(Texture* texture, Effect* effect, unsigned initialCapacity)
{
    if (texture == nullptr)
        return nullptr;

    const bool customEffect = effect != nullptr;
    if (!customEffect)
    {
        if (spriteEffect_ != nullptr)
        {
            spriteEffect_->retain();
            ++spriteEffectUsers_;
        }
        else
        {
            spriteEffect_ = Effect::createFromFile(SPRITE_VSH, SPRITE_FSH);
            if (spriteEffect_ == nullptr)
                ENGINE_ERROR("Unable to load sprite effect.");
            spriteEffectUsers_ = 1;
        }
        effect = spriteEffect_;
    }

    Uniform* samplerUniform = nullptr;
    for (unsigned i = 0; i < effect->uniformCount(); ++i)
    {
        Uniform* uniform = effect->uniform(i);
        if (uniform->type() == GL_SAMPLER_2D)
        {
            samplerUniform = uniform;
            break;
        }
    }
    if (samplerUniform == nullptr)
        ENGINE_ERROR("No uniform of type GL_SAMPLER_2D found in sprite effect.");

    Material* material = Material::create(effect);
    RenderState::StateBlock* state = material->stateBlock();
    state->setBlending(true);
    state->setSourceFactor(RenderState::BLEND_SRC_ALPHA);
    state->setDestFactor(RenderState::BLEND_ONE_MINUS_SRC_ALPHA);

    Texture::Sampler* sampler = Texture::Sampler::create(texture);
    material->parameterNamed(samplerUniform->name().c_str())->setValue(sampler);

    const VertexFormat::Element elements[] = {
        {VertexFormat::POSITION, 3}, {VertexFormat::TEXCOORD0, 2}, {VertexFormat::COLOR, 4}};
    MeshBatch* meshBatch = MeshBatch::create(VertexFormat(elements, 3), MeshBatch::TRIANGLE_STRIP, material,
                                             true, initialCapacity > 0 ? initialCapacity : 128, 1024);
    material->drop();

    SpriteBatch* batch = new SpriteBatch();
    batch->batch_ = meshBatch;
    batch->sampler_ = sampler;
    batch->customEffect_ = customEffect;
    batch->textureWidthRatio_ = 1.0f / static_cast<float>(texture->width());
    batch->textureHeightRatio_ = 1.0f / static_cast<float>(texture->height());

    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
    currentViewportSize(right, bottom);
    const float zNear = 0.0f, zFar = 1.0f;
    Matrix& p = batch->projection_;
    for (float& v : p.m)
        v = 0.0f;
    p.m[0] = 2.0f / (right - left);
    p.m[5] = 2.0f / (top - bottom);
    p.m[10] = 1.0f / (zNear - zFar);
    p.m[12] = (left + right) / (left - right);
    p.m[13] = (bottom + top) / (bottom - top);
    p.m[14] = zNear / (zNear - zFar);
    p.m[15] = 1.0f;

    meshBatch->material()
        ->parameterNamed("u_projectionMatrix")
        ->bindValue(batch, &SpriteBatch::currentProjection);
    return batch;
}

SpriteBatch::~SpriteBatch()
{
    delete batch_;
    safeDrop(sampler_);
    if (!customEffect_ && spriteEffect_ != nullptr)
    {
        // The last user forgets the shared effect, so the next batch loads
        // the shaders afresh (they may have changed on disk).
        if (--spriteEffectUsers_ == 0)
            safeDrop(spriteEffect_);
        else
            spriteEffect_->drop();
    }
}

unsigned SpriteBatch::sharedEffectUsers()
{
    return spriteEffect_ != nullptr ? spriteEffectUsers_ : 0;
}

Material* SpriteBatch::batchMaterial() const
{
    return batch_->material();
}

bool SpriteBatch::isCollecting() const
{
    return batch_->isStarted();
}

void SpriteBatch::beginBatch()
{
    batch_->start();
}

void SpriteBatch::endBatch()
{
    batch_->finish();
    batch_->draw();
}

void SpriteBatch::drawSprite(const FloatRect& dst, const FloatRect& src, const Vector4& color)
{
    const float uL = src.x * textureWidthRatio_;
    const float vT = 1.0f - src.y * textureHeightRatio_;
    const float uR = uL + src.width * textureWidthRatio_;
    const float vB = vT - src.height * textureHeightRatio_;
    drawSprite(dst.x, dst.y, 0.0f, dst.width, dst.height, uL, vT, uR, vB, color, false);
}

void SpriteBatch::drawSprite(float x, float y, float width, float height, float uL, float vT, float uR,
                             float vB, const Vector4& color)
{
    drawSprite(x, y, 0.0f, width, height, uL, vT, uR, vB, color, false);
}

void SpriteBatch::drawSprite(float x, float y, float width, float height, float uL, float vT, float uR,
                             float vB, const Vector4& color, const FloatRect& clip)
{
    // Wholly outside: nothing. An edge exactly on the clip edge is inside.
    if (x + width < clip.x || x > clip.right() || y + height < clip.y || y > clip.bottom())
        return;

    // Each cut moves the texture coordinate by the same fraction of the
    // remaining span as the cut takes from the remaining size, so the picture
    // stays where it was and is only trimmed.
    if (x < clip.x)
    {
        const float fraction = (clip.x - x) / width;
        uL += (uR - uL) * fraction;
        width -= clip.x - x;
        x = clip.x;
    }
    if (y < clip.y)
    {
        const float fraction = (clip.y - y) / height;
        vT += (vB - vT) * fraction;
        height -= clip.y - y;
        y = clip.y;
    }
    if (x + width > clip.right())
    {
        const float fraction = (x + width - clip.right()) / width;
        uR -= (uR - uL) * fraction;
        width = clip.right() - x;
    }
    if (y + height > clip.bottom())
    {
        const float fraction = (y + height - clip.bottom()) / height;
        vB -= (vB - vT) * fraction;
        height = clip.bottom() - y;
    }
    drawSprite(x, y, 0.0f, width, height, uL, vT, uR, vB, color, false);
}

void SpriteBatch::drawSprite(float x, float y, float z, float width, float height, float uL, float vT,
                             float uR, float vB, const Vector4& color, bool positionIsCenter)
{
    if (positionIsCenter)
    {
        x -= width * 0.5f;
        y -= height * 0.5f;
    }
    const float x2 = x + width;
    const float y2 = y + height;
    const float v[4 * FLOATS_PER_VERTEX] = {
        x,  y,  z, uL, vT, color.x, color.y, color.z, color.w, //
        x,  y2, z, uL, vB, color.x, color.y, color.z, color.w, //
        x2, y,  z, uR, vT, color.x, color.y, color.z, color.w, //
        x2, y2, z, uR, vB, color.x, color.y, color.z, color.w, //
    };
    static const unsigned short indices[4] = {0, 1, 2, 3};
    batch_->append(v, 4, indices, 4);
}

} // namespace engine
