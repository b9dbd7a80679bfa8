// bench-deps: drawdrill_framework
// The display's per-frame stretch: the 1280 x 720 canvas frame buffer drawn
// over a 1920 x 1080 window with one sprite. glFinish is inside the timing,
// so the figure is what the software rasteriser needs for the full-window
// quad (wall-clock time). Run under Xvfb with a 1920x1080 screen.

#include "framework/FileSystem.h"
#include "framework/FrameBuffer.h"
#include "framework/RenderState.h"
#include "framework/RenderTarget.h"
#include "framework/SpriteBatch.h"
#include "framework/Texture.h"
#include "tests/support/GLContext.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
