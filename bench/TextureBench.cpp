// Replacing the whole content of a 284 x 610 RGBA texture, the size of one
// target animation frame that is uploaded each time the frame changes. Run
// under Xvfb.

#include "framework/RenderState.h"
#include "framework/Texture.h"
#include "tests/support/GLContext.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

void BM_ReplacePixels284x610(benchmark::State& state)
{
    testsupport::GLContext ctx(64, 64);
    if (!ctx.valid())
    {
        state.SkipWithError(ctx.error().c_str());
        return;
    }
    const unsigned w = 284, h = 610;
    std::vector<unsigned char> a(w * h * 4, 10), b(w * h * 4, 240);
    engine::Texture* texture = engine::Texture::create(engine::Texture::RGBA, w, h, a.data());
    bool flip = false;
    for (auto _ : state)
    {
        texture->replacePixels(flip ? a.data() : b.data());
        flip = !flip;
    }
    glFinish();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.size()));
    texture->drop();
}

BENCHMARK(BM_ReplacePixels284x610)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
