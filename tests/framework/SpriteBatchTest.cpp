#include "framework/SpriteBatch.h"
#include "framework/Effect.h"
#include "framework/Game.h"
#include "framework/Material.h"
#include "framework/MeshBatch.h"
#include "framework/Texture.h"
#include "tests/support/FatalExit.h"
#include "tests/support/RenderFixture.h"

#include <gtest/gtest.h>

#include <vector>

using engine::FloatRect;
using engine::GLCalls;
using engine::SpriteBatch;
using engine::Texture;
using engine::Vector4;
using testsupport::near;
using testsupport::RGBA;

namespace
{

// A 2 x 2 picture, rows bottom first: bottom red, green; top blue, white.
const unsigned char QUAD_PIXELS[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

struct SpriteBatchTest : testsupport::RenderFixture
{
    Texture* makeTexture(unsigned w, unsigned h, const unsigned char* rgba)
    {
        return Texture::create(Texture::RGBA, w, h, rgba, false);
    }

    SpriteBatch* makeBatch(Texture* texture, unsigned capacity = 0)
    {
        SpriteBatch* batch = SpriteBatch::create(texture, nullptr, capacity);
        batch->batchSampler()->setFilter(Texture::NEAREST, Texture::NEAREST);
        batch->batchSampler()->setWrap(Texture::CLAMP, Texture::CLAMP);
        return batch;
    }
};

TEST_F(SpriteBatchTest, ProjectionMapsViewportPixelsTopLeftOrigin)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* batch = makeBatch(texture);
    const float* m = batch->currentProjection().m;
    const float expected[16] = {2.0f / 64, 0, 0, 0, 0, -2.0f / 64, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], expected[i]) << "element " << i;
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, SpriteLandsAtItsRectangleWithThePictureUpright)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* batch = makeBatch(texture);
    batch->beginBatch();
    batch->drawSprite(FloatRect(8, 8, 32, 32), FloatRect(0, 0, 2, 2));
    batch->endBatch();

    struct Case
    {
        int x, y;
        RGBA colour;
    } cases[] = {
        {12, 12, {0, 0, 255, 255}},     // top left of the picture
        {36, 12, {255, 255, 255, 255}}, // top right
        {12, 36, {255, 0, 0, 255}},     // bottom left
        {36, 36, {0, 255, 0, 255}},     // bottom right
        {4, 4, {0, 0, 0, 0}},           // outside
        {44, 20, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(pixel(c.x, c.y), c.colour))
            << "at " << c.x << "," << c.y << " got " << pixel(c.x, c.y);
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, SourceRectangleSelectsPixelsCountedFromTheTop)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* batch = makeBatch(texture);
    batch->beginBatch();
    // The top-right texel (white) stretched over the sprite.
    batch->drawSprite(FloatRect(0, 0, 16, 16), FloatRect(1, 0, 1, 1));
    // The bottom-left texel (red).
    batch->drawSprite(FloatRect(32, 32, 16, 16), FloatRect(0, 1, 1, 1));
    batch->endBatch();
    EXPECT_TRUE(near(pixel(8, 8), {255, 255, 255, 255})) << pixel(8, 8);
    EXPECT_TRUE(near(pixel(40, 40), {255, 0, 0, 255})) << pixel(40, 40);
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, WholeTextureSourceGivesFullCoordinateSpan)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* batch = makeBatch(texture);
    batch->beginBatch();
    batch->drawSprite(FloatRect(1, 2, 3, 4), FloatRect(0, 0, 2, 2), Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    const float* v = batch->meshBatch()->vertices();
    // Vertices: (x, y), (x, y + h), (x + w, y), (x + w, y + h); 9 floats each.
    const float expected[4][9] = {{1, 2, 0, 0, 1, 0.1f, 0.2f, 0.3f, 0.4f},
                                  {1, 6, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f},
                                  {4, 2, 0, 1, 1, 0.1f, 0.2f, 0.3f, 0.4f},
                                  {4, 6, 0, 1, 0, 0.1f, 0.2f, 0.3f, 0.4f}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 9; ++k)
            EXPECT_FLOAT_EQ(v[i * 9 + k], expected[i][k]) << "vertex " << i << " float " << k;
    batch->endBatch();
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, CentredPositionMovesBySizeHalves)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* batch = makeBatch(texture);
    batch->beginBatch();
    batch->drawSprite(20, 30, 0.5f, 10, 6, 0, 1, 1, 0, Vector4::one(), true);
    const float* v = batch->meshBatch()->vertices();
    EXPECT_FLOAT_EQ(v[0], 15);
    EXPECT_FLOAT_EQ(v[1], 27);
    EXPECT_FLOAT_EQ(v[2], 0.5f);
    EXPECT_FLOAT_EQ(v[27], 25);
    EXPECT_FLOAT_EQ(v[28], 33);
    batch->endBatch();
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, TintMultipliesAndAlphaBlendsOverTheBackground)
{
    const unsigned char white[] = {255, 255, 255, 255};
    Texture* texture = makeTexture(1, 1, white);
    SpriteBatch* batch = makeBatch(texture);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    batch->beginBatch();
    batch->drawSprite(FloatRect(0, 0, 32, 64), FloatRect(0, 0, 1, 1), Vector4(1, 0, 0, 0.5f));
    batch->drawSprite(FloatRect(32, 0, 32, 64), FloatRect(0, 0, 1, 1), Vector4(0, 1, 0, 1));
    batch->endBatch();
    // Alpha blends by the same factors: 0.5 * 0.5 + 1 * 0.5.
    EXPECT_TRUE(near(pixel(10, 10), {128, 0, 128, 191})) << pixel(10, 10);
    EXPECT_TRUE(near(pixel(50, 10), {0, 255, 0, 255})) << pixel(50, 10);
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, ClippingTrimsTheSpriteAndItsTextureTogether)
{
    // Left texel red, right texel green.
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    Texture* texture = makeTexture(2, 1, pixels);
    SpriteBatch* batch = makeBatch(texture);
    batch->beginBatch();
    // Only the right half of the sprite is inside the clip: it must still show green.
    batch->drawSprite(0, 0, 64, 32, 0, 1, 1, 0, Vector4::one(), FloatRect(32, 0, 32, 64));
    // Sticking out on the right and bottom: the left, red part remains.
    batch->drawSprite(0, 40, 64, 40, 0, 1, 1, 0, Vector4::one(), FloatRect(0, 40, 32, 16));
    batch->endBatch();
    EXPECT_TRUE(near(pixel(10, 10), {0, 0, 0, 0})) << pixel(10, 10);
    EXPECT_TRUE(near(pixel(40, 10), {0, 255, 0, 255})) << pixel(40, 10);
    EXPECT_TRUE(near(pixel(60, 10), {0, 255, 0, 255})) << pixel(60, 10);
    EXPECT_TRUE(near(pixel(20, 48), {255, 0, 0, 255})) << pixel(20, 48);
    EXPECT_TRUE(near(pixel(40, 48), {0, 0, 0, 0})) << pixel(40, 48);
    EXPECT_TRUE(near(pixel(20, 60), {0, 0, 0, 0})) << pixel(20, 60);
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, ClippingEdgeCases)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* batch = makeBatch(texture);
    const FloatRect clip(10, 10, 20, 20);
    struct Case
    {
        FloatRect sprite;
        unsigned vertices;
    } cases[] = {
        {FloatRect(40, 40, 5, 5), 0}, // wholly outside
        {FloatRect(0, 0, 5, 5), 0},   // outside above left
        {FloatRect(5, 12, 5, 5), 4},  // right edge on the clip's left edge
        {FloatRect(30, 12, 5, 5), 4}, // left edge on the clip's right edge
        {FloatRect(12, 12, 5, 5), 4}, // inside
    };
    for (const Case& c : cases)
    {
        batch->beginBatch();
        batch->drawSprite(c.sprite.x, c.sprite.y, c.sprite.width, c.sprite.height, 0, 1, 1, 0, Vector4::one(),
                          clip);
        EXPECT_EQ(batch->meshBatch()->vertexCount(), c.vertices) << c.sprite.x << "," << c.sprite.y;
        batch->endBatch();
    }
    // A cut on the left takes the same fraction of the coordinates.
    batch->beginBatch();
    batch->drawSprite(0, 10, 40, 10, 0, 1, 1, 0, Vector4::one(), clip);
    const float* v = batch->meshBatch()->vertices();
    EXPECT_FLOAT_EQ(v[0], 10);     // x
    EXPECT_FLOAT_EQ(v[3], 0.25f);  // uL
    EXPECT_FLOAT_EQ(v[27], 30);    // x + width
    EXPECT_FLOAT_EQ(v[30], 0.75f); // uR
    batch->endBatch();
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, DefaultCapacityHoldsTwentyTwoSpritesAndStripsJoin)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* batch = makeBatch(texture, 0);
    engine::MeshBatch* mesh = batch->meshBatch();
    EXPECT_EQ(mesh->capacity(), 128u);
    EXPECT_EQ(mesh->vertexCapacity(), 130u);
    EXPECT_EQ(mesh->indexCapacity(), 130u);

    batch->beginBatch();
    for (int i = 0; i < 22; ++i)
        batch->drawSprite(FloatRect(i, 0, 1, 1), FloatRect(0, 0, 1, 1));
    EXPECT_EQ(mesh->capacity(), 128u);
    EXPECT_EQ(mesh->indexCount(), 130u);
    batch->drawSprite(FloatRect(0, 0, 1, 1), FloatRect(0, 0, 1, 1));
    EXPECT_EQ(mesh->capacity(), 128u + 1024u);
    EXPECT_EQ(mesh->vertexCount(), 23u * 4);

    const unsigned short* idx = mesh->indices();
    const unsigned short expected[] = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8};
    for (unsigned i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
        EXPECT_EQ(idx[i], expected[i]) << "index " << i;
    batch->endBatch();

    // Growth keeps the attribute pointers on the new array: the last sprite draws.
    batch->beginBatch();
    for (int i = 0; i < 200; ++i)
        batch->drawSprite(FloatRect(0, 0, 1, 1), FloatRect(0, 0, 1, 1));
    batch->drawSprite(FloatRect(40, 40, 8, 8), FloatRect(0, 1, 1, 1));
    batch->endBatch();
    EXPECT_TRUE(near(pixel(44, 44), {255, 0, 0, 255})) << pixel(44, 44);
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, EmptyBatchDrawsNothing)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* batch = makeBatch(texture);
    GLCalls::reset();
    batch->beginBatch();
    EXPECT_TRUE(batch->isCollecting());
    batch->endBatch();
    EXPECT_FALSE(batch->isCollecting());
    EXPECT_EQ(GLCalls::count(GLCalls::USE_PROGRAM), 0u);
    EXPECT_TRUE(near(pixel(32, 32), {0, 0, 0, 0}));
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, BatchesShareOneSpriteEffectUntilTheLastGoes)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* a = makeBatch(texture);
    SpriteBatch* b = makeBatch(texture);
    EXPECT_EQ(engine::Effect::cachedCount(), 1u);
    EXPECT_EQ(SpriteBatch::sharedEffectUsers(), 2u);
    EXPECT_EQ(a->batchMaterial()->technique()->passAt(0)->effect(),
              b->batchMaterial()->technique()->passAt(0)->effect());
    a->drop();
    EXPECT_EQ(SpriteBatch::sharedEffectUsers(), 1u);
    b->drop();
    EXPECT_EQ(SpriteBatch::sharedEffectUsers(), 0u);
    EXPECT_EQ(engine::Effect::cachedCount(), 0u);
    texture->drop();
}

TEST_F(SpriteBatchTest, ProjectionIsNotFollowedAfterAViewportChange)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* before = makeBatch(texture);
    glViewport(0, 0, 32, 16);
    SpriteBatch* after = makeBatch(texture);
    EXPECT_FLOAT_EQ(before->currentProjection().m[0], 2.0f / 64);
    EXPECT_FLOAT_EQ(after->currentProjection().m[0], 2.0f / 32);
    EXPECT_FLOAT_EQ(after->currentProjection().m[5], -2.0f / 16);
    engine::Matrix custom;
    after->setProjection(custom);
    EXPECT_FLOAT_EQ(after->currentProjection().m[0], 1.0f);
    before->drop();
    after->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, ProjectionFollowsTheGamesViewRectangle)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    {
        engine::Game game;
        game.setViewRect(FloatRect(0, 0, 100, 50));
        // The game's rectangle counts, not whatever the driver was told since.
        glViewport(0, 0, 64, 64);
        SpriteBatch* batch = makeBatch(texture);
        EXPECT_FLOAT_EQ(batch->currentProjection().m[0], 2.0f / 100);
        EXPECT_FLOAT_EQ(batch->currentProjection().m[5], -2.0f / 50);
        batch->drop();
    }
    texture->drop();
}

TEST_F(SpriteBatchTest, DrawingAfterCullingWasLeftOnTurnsItOff)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* batch = makeBatch(texture);
    engine::RenderState::StateBlock* culling = engine::RenderState::StateBlock::create();
    culling->setCulling(true);
    culling->setCulledFace(engine::RenderState::CULL_FACE_SIDE_FRONT_AND_BACK);
    culling->bind();
    ASSERT_TRUE(glIsEnabled(GL_CULL_FACE));

    batch->beginBatch();
    batch->drawSprite(FloatRect(0, 0, 64, 64), FloatRect(0, 0, 2, 2));
    batch->endBatch();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(near(pixel(10, 10), {0, 0, 255, 255})) << pixel(10, 10);
    culling->drop();
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, SecondDrawSendsNoStateAgain)
{
    Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
    SpriteBatch* batch = makeBatch(texture);
    batch->beginBatch();
    batch->drawSprite(FloatRect(0, 0, 8, 8), FloatRect(0, 0, 2, 2));
    batch->endBatch();
    EXPECT_EQ(GLCalls::count(GLCalls::ENABLE), 1u);
    EXPECT_EQ(GLCalls::count(GLCalls::BLEND_FUNC), 1u);

    GLCalls::reset();
    batch->beginBatch();
    batch->drawSprite(FloatRect(0, 0, 8, 8), FloatRect(0, 0, 2, 2));
    batch->endBatch();
    EXPECT_EQ(GLCalls::count(GLCalls::ENABLE), 0u);
    EXPECT_EQ(GLCalls::count(GLCalls::DISABLE), 0u);
    EXPECT_EQ(GLCalls::count(GLCalls::BLEND_FUNC), 0u);
    EXPECT_EQ(GLCalls::count(GLCalls::BIND_TEXTURE), 0u);
    EXPECT_EQ(GLCalls::count(GLCalls::TEX_PARAMETER), 0u);
    batch->drop();
    texture->drop();
}

TEST_F(SpriteBatchTest, EffectWithoutTwoDimensionalSamplerIsFatal)
{
    const char* vsh = "attribute vec3 a_position; uniform mat4 u_projectionMatrix;"
                      "void main() { gl_Position = u_projectionMatrix * vec4(a_position, 1.0); }";
    const char* fsh = "uniform vec4 u_tint; void main() { gl_FragColor = u_tint; }";
    EXPECT_EXIT(
        {
            engine::Effect* effect = engine::Effect::createFromSource(vsh, fsh);
            Texture* texture = makeTexture(2, 2, QUAD_PIXELS);
            SpriteBatch::create(texture, effect);
        },
        ::testing::ExitedWithCode(testsupport::fatalExitStatus),
        "^engine::SpriteBatch::create -- No uniform of type GL_SAMPLER_2D found in sprite effect\\.\n$");
}

} // namespace
