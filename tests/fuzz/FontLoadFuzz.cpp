// The font load path meets damaged and hostile font files. The first byte
// picks the base: 0 takes the rest of the input as the whole file; 1 and 2
// take a real font (a small Thai one, or a large Latin one with kerning and
// composite glyphs) and apply the rest as patches of (offset: 3 bytes,
// length: 1 byte, bytes), so mutations reach deep tables instead of dying in
// the table directory. Whatever loads is then drawn and measured in several
// sizes and alignments, which rasterises glyphs and walks the kerning tables.
#include "gui/GlyphCache.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

std::vector<unsigned char> readFont(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

const std::vector<unsigned char>& base(int which)
{
    static const std::vector<unsigned char> thai = readFont("/usr/share/fonts/truetype/tlwg/Garuda.ttf");
    static const std::vector<unsigned char> latin =
        readFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return which == 1 ? thai : latin;
}

const char* const kTexts[] = {
    "Shooter 1: 0.532",
    "AVAWAV To Ty",
    "\xD0\x93\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2\xD0\xBE",                         // Cyrillic
    "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5", // Thai
    "\xC3\x85\xC3\xA9\xC3\xB1\xC3\xBC\xEF\xAC\x81 \xF0\x9F\x8E\xAF",            // composites, ligature, emoji
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<unsigned char> font;
    const int mode = data[0] % 3;
    if (mode == 0)
    {
        font.assign(data + 1, data + size);
    }
    else
    {
        font = base(mode);
        if (font.empty())
            return 0;
        for (size_t p = 1; p + 4 <= size;)
        {
            size_t offset = (size_t(data[p]) << 16 | size_t(data[p + 1]) << 8 | data[p + 2]) % font.size();
            size_t length = data[p + 3];
            p += 4;
            for (size_t i = 0; i < length && p < size; ++i, ++p)
                font[(offset + i) % font.size()] = data[p];
        }
    }

    GlyphCacheHooks hooks;
    hooks.draw = [](const GlyphQuad* quads, int count)
    {
        // Touch every quad so that a bad one shows up under the sanitizers.
        volatile float sum = 0;
        for (int i = 0; i < count; ++i)
            sum = sum + quads[i].x0 + quads[i].s1;
    };
    auto cache = GlyphCache::create(512, 512, hooks);
    int face = cache->addFontMemory("Font", std::move(font));
    if (face < 0)
        return 0;
    cache->state().face = face;
    // Few, small sizes keep each run short.
    const float sizes[] = {0.2f, 12.0f, 40.0f};
    const int aligns[] = {GLYPH_ALIGN_LEFT | GLYPH_ALIGN_TOP, GLYPH_ALIGN_CENTER | GLYPH_ALIGN_MIDDLE,
                          GLYPH_ALIGN_RIGHT | GLYPH_ALIGN_BOTTOM};
    for (int i = 0; i < 3; ++i)
    {
        cache->state().size = sizes[i];
        cache->state().align = aligns[i];
        for (const char* text : kTexts)
        {
            const char* end = text + std::strlen(text);
            cache->drawText(100, 100, text, end);
            float w = 0, h = 0;
            cache->measureText(text, end, &w, &h);
        }
    }
    return 0;
}
