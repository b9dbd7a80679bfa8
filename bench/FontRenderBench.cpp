// Text drawing costs: a 40-character label whose glyphs are already cached
// (the per-frame cost of every caption), with and without the GL work, and a
// full new 40-glyph string at a size not drawn before (rasterising, atlas
// placement and, with GL, the row-limited upload).
#include "framework/FileSystem.h"
#include "framework/RenderState.h"
#include "gui/FontRender.h"
#include "gui/GUIFont.h"
#include "gui/GlyphCache.h"
#include "tests/support/GLContext.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::string kLabel = "Shooter 4: 1.234 s  Practice round 12/20"; // 40 characters

struct GL
{
    testsupport::GLContext ctx{1280, 720};
    GL()
    {
        engine::FileSystem::setResourcePath(DRAWDRILL_SOURCE_DIR "/data/program/");
        engine::RenderState::createDefaultState();
    }
};

GL& gl()
{
    static GL instance;
    return instance;
}

void BM_DrawCachedLabel(benchmark::State& state)
{
    gl();
    auto font = GUIFont::create("Font", kFont);
    if (!font)
    {
        state.SkipWithError("font did not load");
        return;
    }
    const engine::Vector4 white(1, 1, 1, 1);
    font->drawText(640, 360, kLabel, white, 24, GUI_ALIGN_CENTER | GUI_ALIGN_MIDDLE);
    for (auto _ : state)
        font->drawText(640, 360, kLabel, white, 24, GUI_ALIGN_CENTER | GUI_ALIGN_MIDDLE);
    glFinish();
    state.counters["uploads"] = font->getRender()->stats().uploads;
}
BENCHMARK(BM_DrawCachedLabel);

// The same label through the glyph cache alone: hash lookups, kerning and
// quad layout, with a draw hook that only takes the quads.
void BM_LayoutCachedLabel(benchmark::State& state)
{
    GlyphCacheHooks hooks;
    int quads = 0;
    hooks.draw = [&](const GlyphQuad*, int count) { quads += count; };
    auto cache = GlyphCache::create(1024, 1024, hooks);
    cache->state().face = cache->addFont("Font", kFont);
    cache->state().size = 24;
    cache->state().align = GLYPH_ALIGN_CENTER | GLYPH_ALIGN_MIDDLE;
    const char* begin = kLabel.data();
    const char* end = begin + kLabel.size();
    cache->drawText(640, 360, begin, end);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache->drawText(640, 360, begin, end));
    benchmark::DoNotOptimize(quads);
}
BENCHMARK(BM_LayoutCachedLabel);

// 40 distinct glyphs at a size never drawn before. The cache is renewed
// (outside the timing) before the atlas could fill.
const std::string kFortyGlyphs = "ABCDEFGHIJKLMNOPQRSTabcdefghijklmnopqrst";

void BM_RasteriseNewString(benchmark::State& state)
{
    GlyphCacheHooks hooks;
    std::unique_ptr<GlyphCache> cache;
    int face = -1;
    float size = 24;
    int uses = 0;
    const char* begin = kFortyGlyphs.data();
    const char* end = begin + kFortyGlyphs.size();
    for (auto _ : state)
    {
        if (!cache || uses == 20)
        {
            state.PauseTiming();
            cache = GlyphCache::create(1024, 1024, hooks);
            face = cache->addFont("Font", kFont);
            uses = 0;
            state.ResumeTiming();
        }
        cache->state().face = face;
        cache->state().size = size;
        size += 0.1f; // a new size x 10 key every time
        if (size > 26)
            size = 24;
        ++uses;
        cache->drawText(10, 100, begin, end);
    }
    state.counters["glyphs"] = benchmark::Counter(40.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RasteriseNewString);

void BM_RasteriseNewStringWithUpload(benchmark::State& state)
{
    gl();
    std::shared_ptr<GUIFont> font;
    float size = 24;
    int uses = 0;
    const engine::Vector4 white(1, 1, 1, 1);
    for (auto _ : state)
    {
        if (!font || uses == 20)
        {
            state.PauseTiming();
            font.reset();
            font = GUIFont::create("Font", kFont);
            font->drawText(0, 0, " ", white, 1); // the creation upload
            glFinish();
            uses = 0;
            state.ResumeTiming();
        }
        size += 0.1f;
        if (size > 26)
            size = 24;
        ++uses;
        font->drawText(10, 100, kFortyGlyphs, white, size);
    }
    glFinish();
}
BENCHMARK(BM_RasteriseNewStringWithUpload);

} // namespace

BENCHMARK_MAIN();
