// Appending and drawing 10 000 sprites in one batch, as a busy frame of the
// drill would: one texture, one batch, begin / draw / end. Tiny sprites keep
// the software rasteriser's share small, so the figure is the batch's own CPU
// work plus the submission. Run under Xvfb.

#include "framework/FileSystem.h"
#include "framework/FrameBuffer.h"
#include "framework/MeshBatch.h"
#include "framework/RenderState.h"
#include "framework/SpriteBatch.h"
#include "framework/Texture.h"
#include "tests/support/GLContext.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// drawOnce: 0 collects only (the batch's own work), 1 also draws.
void BM_SpriteBatch10000(benchmark::State& state)
{
    testsupport::GLContext ctx(256, 256);
    if (!ctx.valid())
    {
        state.SkipWithError(ctx.error().c_str());
        return;
    }
    engine::FileSystem::setResourcePath(DRAWDRILL_PROGRAM_DIR "/");
    engine::RenderState::createDefaultState();
    engine::FrameBuffer::createDefault();
    std::vector<unsigned char> pixels(64 * 64 * 4, 200);
    engine::Texture* texture = engine::Texture::create(engine::Texture::RGBA, 64, 64, pixels.data());
    engine::SpriteBatch* batch = engine::SpriteBatch::create(texture);
    const int count = static_cast<int>(state.range(0));
    const bool draw = state.range(1) != 0;

    for (auto _ : state)
    {
        batch->beginBatch();
        for (int i = 0; i < count; ++i)
            batch->drawSprite(engine::FloatRect(float(i % 250), float((i / 250) % 250), 1, 1),
                              engine::FloatRect(float(i % 64), 0, 1, 1), engine::Vector4(1, 1, 1, 0.5f));
        if (draw)
            batch->endBatch();
        else
            batch->meshBatch()->finish();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);

    batch->drop();
    texture->drop();
    engine::FrameBuffer::releaseDefault();
    engine::RenderState::releaseDefaultState();
}

BENCHMARK(BM_SpriteBatch10000)
    ->ArgNames({"sprites", "draw"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// The price of one more draw: sprite batches of one sprite each, every batch
// with its own texture (as the five targets, the labels and the GUI's pieces
// are drawn), begin / one sprite / end. The rasteriser's share is kept out by
// 1-pixel sprites and a glFinish outside the timing, so the CPU time is the
// engine's state setting plus the driver's front end for each draw.
void BM_SmallBatches(benchmark::State& state)
{
    testsupport::GLContext ctx(256, 256);
    if (!ctx.valid())
    {
        state.SkipWithError(ctx.error().c_str());
        return;
    }
    engine::FileSystem::setResourcePath(DRAWDRILL_PROGRAM_DIR "/");
    engine::RenderState::createDefaultState();
    engine::FrameBuffer::createDefault();
    std::vector<unsigned char> pixels(64 * 64 * 4, 200);
    const int count = static_cast<int>(state.range(0));
    std::vector<engine::SpriteBatch*> batches;
    for (int i = 0; i < count; ++i)
    {
        engine::Texture* texture = engine::Texture::create(engine::Texture::RGBA, 64, 64, pixels.data());
        batches.push_back(engine::SpriteBatch::create(texture));
        texture->drop();
    }

    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            batches[i]->beginBatch();
            batches[i]->drawSprite(engine::FloatRect(float(i), float(i), 1, 1), engine::FloatRect(0, 0, 1, 1),
                                   engine::Vector4(1, 1, 1, 0.5f));
            batches[i]->endBatch();
        }
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);

    for (engine::SpriteBatch* batch : batches)
        batch->drop();
    engine::FrameBuffer::releaseDefault();
    engine::RenderState::releaseDefaultState();
}

BENCHMARK(BM_SmallBatches)->ArgName("batches")->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
