#include "framework/FrameBuffer.h"
#include "framework/DepthStencilTarget.h"
#include "framework/RenderTarget.h"
#include "framework/SpriteBatch.h"
#include "framework/Texture.h"
#include "tests/support/FatalExit.h"
#include "tests/support/RenderFixture.h"

#include <gtest/gtest.h>

#include <vector>

using engine::DepthStencilTarget;
using engine::FloatRect;
using engine::FrameBuffer;
using engine::GLCalls;
using engine::RenderTarget;
using engine::Texture;
using testsupport::near;
using testsupport::RGBA;

namespace
{

GLint boundFramebuffer()
{
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

GLint attachment(GLenum point, GLenum what)
{
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, what, &value);
    return value;
}

using FrameBufferTest = testsupport::RenderFixture;

TEST_F(FrameBufferTest, DefaultFrameBufferWrapsTheWindow)
{
    FrameBuffer* window = FrameBuffer::defaultFrameBuffer();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FrameBuffer::current(), window);
    EXPECT_EQ(window->handle(), 0u);
    EXPECT_STRNE(window->id(), "");
    EXPECT_EQ(window->renderTargetAt(0), nullptr);
    EXPECT_EQ(FrameBuffer::find(window->id()), nullptr) << "the default one is in no list";
    GLint max = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &max);
    EXPECT_EQ(FrameBuffer::maxRenderTargets(), static_cast<unsigned>(max < 2 ? 1 : max));
}

TEST_F(FrameBufferTest, SizeGivesARenderTargetInSlotZero)
{
    FrameBuffer* sized = FrameBuffer::create("ScreenShot", 32, 16);
    EXPECT_STREQ(sized->id(), "ScreenShot");
    EXPECT_NE(sized->handle(), 0u);
    EXPECT_EQ(sized->bufferWidth(), 32u);
    EXPECT_EQ(sized->bufferHeight(), 16u);
    EXPECT_EQ(sized->renderTargetCount(), 1u);
    RenderTarget* target = sized->renderTargetAt(0);
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->id(), "ScreenShot");
    EXPECT_EQ(target->getRefCount(), 1u) << "only the frame buffer holds it";
    EXPECT_EQ(target->colorTexture()->format(), Texture::RGBA);
    EXPECT_FALSE(target->colorTexture()->isMipmapped());
    EXPECT_EQ(FrameBuffer::find("ScreenShot"), sized);
    EXPECT_EQ(sized->renderTargetAt(FrameBuffer::maxRenderTargets()), nullptr);
    EXPECT_EQ(boundFramebuffer(), 0) << "attaching restores the current binding";

    for (auto size : {std::pair<unsigned, unsigned>{0, 0}, {0, 8}, {8, 0}})
    {
        FrameBuffer* empty = FrameBuffer::create("empty", size.first, size.second);
        EXPECT_EQ(empty->renderTargetCount(), 0u);
        EXPECT_EQ(empty->bufferWidth(), 0u);
        EXPECT_EQ(empty->bufferHeight(), 0u);
        empty->drop();
    }
    sized->drop();
    EXPECT_EQ(FrameBuffer::find("ScreenShot"), nullptr);
    EXPECT_EQ(RenderTarget::find("ScreenShot"), nullptr);
}

TEST_F(FrameBufferTest, DrawingGoesToTheBoundBufferAndBackToTheWindow)
{
    FrameBuffer* canvas = FrameBuffer::create("canvas", 16, 16);
    FrameBuffer* previous = canvas->bind();
    EXPECT_EQ(previous, FrameBuffer::defaultFrameBuffer());
    EXPECT_EQ(FrameBuffer::current(), canvas);
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(canvas->handle()));
    glViewport(0, 0, 16, 16);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    EXPECT_EQ(previous->bind(), canvas);
    glViewport(0, 0, 64, 64);
    EXPECT_TRUE(near(pixel(5, 5), {0, 0, 0, 0})) << "the window stayed untouched: " << pixel(5, 5);

    // The canvas's texture now holds the red picture; stretch it over the window.
    engine::SpriteBatch* batch = engine::SpriteBatch::create(canvas->renderTargetAt(0)->colorTexture());
    batch->beginBatch();
    batch->drawSprite(FloatRect(0, 0, 64, 64), FloatRect(0, 0, 16, 16));
    batch->endBatch();
    EXPECT_TRUE(near(pixel(5, 5), {255, 0, 0, 255})) << pixel(5, 5);
    EXPECT_TRUE(near(pixel(60, 60), {255, 0, 0, 255})) << pixel(60, 60);
    batch->drop();
    canvas->drop();
}

TEST_F(FrameBufferTest, CanvasStretchedOverTheWindowStaysUpright)
{
    const unsigned char white[4] = {255, 255, 255, 255};
    Texture* paint = Texture::create(Texture::RGBA, 1, 1, white);
    FrameBuffer* canvas = FrameBuffer::create("upright", 32, 16);
    FrameBuffer* window = canvas->bind();
    glViewport(0, 0, 32, 16);
    // Made while the canvas's viewport is in force, so it draws in canvas pixels.
    engine::SpriteBatch* painter = engine::SpriteBatch::create(paint);
    painter->beginBatch();
    painter->drawSprite(FloatRect(0, 0, 8, 4), FloatRect(0, 0, 1, 1),
                        engine::Vector4(1, 0, 0, 1)); // top left
    painter->drawSprite(FloatRect(24, 12, 8, 4), FloatRect(0, 0, 1, 1),
                        engine::Vector4(0, 0, 1, 1)); // bottom right
    painter->endBatch();
    window->bind();
    glViewport(0, 0, 64, 64);

    engine::SpriteBatch* stretch = engine::SpriteBatch::create(canvas->renderTargetAt(0)->colorTexture());
    stretch->batchSampler()->setFilter(Texture::NEAREST, Texture::NEAREST);
    stretch->beginBatch();
    stretch->drawSprite(FloatRect(0, 0, 64, 64), FloatRect(0, 0, 32, 16));
    stretch->endBatch();
    EXPECT_TRUE(near(pixel(4, 4), {255, 0, 0, 255})) << "top left: " << pixel(4, 4);
    EXPECT_TRUE(near(pixel(60, 60), {0, 0, 255, 255})) << "bottom right: " << pixel(60, 60);
    EXPECT_TRUE(near(pixel(4, 60), {0, 0, 0, 0})) << "bottom left: " << pixel(4, 60);
    stretch->drop();
    painter->drop();
    canvas->drop();
    paint->drop();
}

TEST_F(FrameBufferTest, DeletingTheBoundBufferFallsBackToTheWindow)
{
    FrameBuffer* canvas = FrameBuffer::create("gone", 8, 8);
    canvas->bind();
    canvas->drop();
    EXPECT_EQ(FrameBuffer::current(), FrameBuffer::defaultFrameBuffer());
    EXPECT_EQ(boundFramebuffer(), 0);
}

TEST_F(FrameBufferTest, RenderTargetsMoveBetweenSlots)
{
    FrameBuffer* fb = FrameBuffer::create("slots");
    RenderTarget* a = RenderTarget::create("a", 8, 8);
    Texture* texture = Texture::create(Texture::RGBA, 4, 4, nullptr);
    RenderTarget* b = RenderTarget::create("b", texture);
    EXPECT_EQ(texture->getRefCount(), 2u);
    EXPECT_EQ(b->colorTexture(), texture);

    fb->setRenderTarget(a, 0);
    fb->setRenderTarget(b, 1);
    EXPECT_EQ(a->getRefCount(), 2u);
    EXPECT_EQ(fb->renderTargetCount(), 2u);
    EXPECT_EQ(fb->bufferWidth(), 8u);
    fb->bind();
    EXPECT_EQ(attachment(GL_COLOR_ATTACHMENT1, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(texture->handle()));
    FrameBuffer::bindDefault();

    fb->setRenderTarget(nullptr, 0);
    EXPECT_EQ(a->getRefCount(), 1u);
    EXPECT_EQ(fb->renderTargetCount(), 1u);
    EXPECT_EQ(fb->bufferWidth(), 0u) << "slot 0 is empty";
    fb->setRenderTarget(b, 1);
    EXPECT_EQ(b->getRefCount(), 2u) << "setting the same target again keeps one reference";

    fb->drop();
    EXPECT_EQ(b->getRefCount(), 1u);
    a->drop();
    b->drop();
    EXPECT_EQ(texture->getRefCount(), 1u);
    texture->drop();
}

TEST_F(FrameBufferTest, DepthStencilTargetIsPackedAndAttachedAsBoth)
{
    FrameBuffer* fb = FrameBuffer::create("depth", 16, 16);
    DepthStencilTarget* depth = DepthStencilTarget::create("depth", DepthStencilTarget::DEPTH, 16, 16);
    EXPECT_TRUE(depth->isPacked());
    EXPECT_EQ(depth->stencilBuffer(), 0u);
    EXPECT_EQ(DepthStencilTarget::find("depth"), depth);

    fb->setDepthStencilTarget(depth);
    EXPECT_EQ(fb->attachedDepthStencil(), depth);
    EXPECT_EQ(depth->getRefCount(), 2u);
    fb->bind();
    EXPECT_EQ(attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(depth->depthBuffer()));
    EXPECT_EQ(attachment(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(depth->depthBuffer()));
    FrameBuffer::bindDefault();

    GLCalls::reset();
    fb->setDepthStencilTarget(depth);
    EXPECT_EQ(GLCalls::count(GLCalls::BIND_FRAMEBUFFER), 0u) << "the same target twice does nothing";
    EXPECT_EQ(depth->getRefCount(), 2u);

    fb->drop();
    EXPECT_EQ(depth->getRefCount(), 1u);
    depth->drop();
    EXPECT_EQ(DepthStencilTarget::find("depth"), nullptr);
}

TEST_F(FrameBufferTest, IncompleteAttachmentIsFatal)
{
    EXPECT_EXIT(
        {
            FrameBuffer* fb = FrameBuffer::create("broken");
            RenderTarget* empty = RenderTarget::create("empty", 0, 0);
            fb->setRenderTarget(empty, 0);
        },
        ::testing::ExitedWithCode(testsupport::fatalExitStatus),
        "^engine::FrameBuffer::setRenderTarget -- Framebuffer status incomplete: 0x8cd6\n$");
}

} // namespace
