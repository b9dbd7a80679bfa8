// The display's per-frame stretch: the 1280 x 720 canvas frame buffer drawn
// over a 1920 x 1080 window with one sprite. glFinish is inside the timing,
// so the figure is what the software rasteriser needs for the full-window
// quad (wall-clock time). Run under Xvfb with a 1920x1080 screen.

#include "framework/DepthStencilTarget.h"
#include "framework/FileSystem.h"
#include "framework/FrameBuffer.h"
#include "framework/RenderState.h"
#include "framework/RenderTarget.h"
#include "framework/SpriteBatch.h"
#include "framework/Texture.h"
#include "tests/support/GLContext.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

void BM_StretchCanvasToWindow(benchmark::State& state)
{
    testsupport::GLContext ctx(1920, 1080);
    if (!ctx.valid())
    {
        state.SkipWithError(ctx.error().c_str());
        return;
    }
    engine::FileSystem::setResourcePath(DRAWDRILL_PROGRAM_DIR "/");
    engine::RenderState::createDefaultState();
    engine::FrameBuffer::createDefault();
    engine::FrameBuffer* canvas = engine::FrameBuffer::create("ScreenShot", 1280, 720);
    engine::SpriteBatch* batch = engine::SpriteBatch::create(canvas->renderTargetAt(0)->colorTexture());

    for (auto _ : state)
    {
        engine::FrameBuffer* previous = canvas->bind();
        glViewport(0, 0, 1280, 720);
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        previous->bind();
        glViewport(0, 0, 1920, 1080);
        batch->beginBatch();
        batch->drawSprite(engine::FloatRect(0, 0, 1920, 1080), engine::FloatRect(0, 0, 1280, 720));
        batch->endBatch();
        glFinish();
    }

    batch->drop();
    canvas->drop();
    engine::FrameBuffer::releaseDefault();
    engine::RenderState::releaseDefaultState();
}

BENCHMARK(BM_StretchCanvasToWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The drill's frame with nothing but its drawing, swap included: the window
// cleared (the application's render hook), the canvas (with its depth
// target) cleared, the backdrop and five target frames drawn into it, the
// window cleared again and the canvas stretched over it. This is the
// least a frame can cost on the driver, whatever the program does besides.
// The argument picks the clears: 0 colour and depth (what the drill did),
// 1 colour, depth and stencil, 2 colour only; on the software renderer a
// depth-only clear of a packed depth/stencil buffer has to keep the stencil
// bits, pixel by pixel. 3: colour, depth and stencil without the first
// clear of the window, which the second one makes unseen; on llvmpipe that
// costs the calling thread more a frame, not less, so the drill keeps it.
void BM_DrillFrameFloor(benchmark::State& state)
{
    testsupport::GLContext ctx(1920, 1080);
    if (!ctx.valid())
    {
        state.SkipWithError(ctx.error().c_str());
        return;
    }
    static const GLbitfield clears[] = {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                                        GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                                        GL_COLOR_BUFFER_BIT,
                                        GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT};
    const GLbitfield clear = clears[state.range(0) == 4 ? 1 : state.range(0)];
    const bool clearWindowFirst = state.range(0) != 3;
    engine::FileSystem::setResourcePath(DRAWDRILL_PROGRAM_DIR "/");
    engine::RenderState::createDefaultState();
    engine::FrameBuffer::createDefault();
    engine::FrameBuffer* canvas = engine::FrameBuffer::create("ScreenShot", 1280, 720);
    engine::DepthStencilTarget* depth =
        engine::DepthStencilTarget::create("ScreenShot", engine::DepthStencilTarget::DEPTH, 1280, 720);
    canvas->setDepthStencilTarget(depth);
    depth->drop();
    engine::SpriteBatch* present = engine::SpriteBatch::create(canvas->renderTargetAt(0)->colorTexture());
    engine::Texture* backdrop = engine::Texture::create("res/Textures/Background.png");
    engine::SpriteBatch* backdropBatch = engine::SpriteBatch::create(backdrop);
    backdrop->drop();
    std::vector<unsigned char> frame(284 * 610 * 4, 200);
    engine::Texture* target = engine::Texture::create(engine::Texture::RGBA, 284, 610, frame.data());
    engine::SpriteBatch* targetBatch = engine::SpriteBatch::create(target);
    target->drop();
    // Argument 4: five textures, five batches, as five targets draw.
    std::vector<engine::SpriteBatch*> laneBatches;
    for (int i = 0; i < 5; ++i)
    {
        engine::Texture* lane = engine::Texture::create(engine::Texture::RGBA, 284, 610, frame.data());
        laneBatches.push_back(engine::SpriteBatch::create(lane));
        lane->drop();
    }
    const bool separateLanes = state.range(0) == 4;

    for (auto _ : state)
    {
        if (clearWindowFirst)
            glClear(clear);
        engine::FrameBuffer* previous = canvas->bind();
        glViewport(0, 0, 1280, 720);
        glClear(clear);
        backdropBatch->beginBatch();
        backdropBatch->drawSprite(engine::FloatRect(0, 0, 1280, 720), engine::FloatRect(0, 0, 1280, 720));
        backdropBatch->endBatch();
        if (separateLanes)
        {
            for (int i = 0; i < 5; ++i)
            {
                laneBatches[i]->beginBatch();
                laneBatches[i]->drawSprite(engine::FloatRect(20.0f + 250.0f * float(i), 60, 284, 610),
                                           engine::FloatRect(0, 0, 284, 610));
                laneBatches[i]->endBatch();
            }
        }
        else
        {
            targetBatch->beginBatch();
            for (int i = 0; i < 5; ++i)
                targetBatch->drawSprite(engine::FloatRect(20.0f + 250.0f * float(i), 60, 284, 610),
                                        engine::FloatRect(0, 0, 284, 610));
            targetBatch->endBatch();
        }
        previous->bind();
        glViewport(0, 0, 1920, 1080);
        glClear(clear);
        present->beginBatch();
        present->drawSprite(engine::FloatRect(0, 0, 1920, 1080), engine::FloatRect(0, 0, 1280, 720));
        present->endBatch();
        ctx.swap();
    }

    for (engine::SpriteBatch* lane : laneBatches)
        lane->drop();
    targetBatch->drop();
    backdropBatch->drop();
    present->drop();
    canvas->drop();
    engine::FrameBuffer::releaseDefault();
    engine::RenderState::releaseDefaultState();
}

// Eight seconds a row at the least: the first few hundred frames of a fresh
// context run slower (the driver's buffers and the X image warming up), and
// a run of a few dozen frames overstated the floor by up to half.
BENCHMARK(BM_DrillFrameFloor)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(8.0)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
