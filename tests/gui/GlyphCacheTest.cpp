// The glyph cache without OpenGL: skyline placement, glyph reuse, layout,
// alignment and measuring with a real font, the strict UTF-8 decoder, and
// font files that must be refused.
#include "gui/GlyphCache.h"
#include "gui/TrueTypeCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<unsigned char> readFile(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Records what the cache hands to its hooks.
struct Recorder
{
    int created = 0, updates = 0, draws = 0, deleted = 0;
    std::vector<std::array<int, 4>> updateRects;
    std::vector<GlyphQuad> quads;
    std::vector<int> drawCounts;

    GlyphCacheHooks hooks()
    {
        GlyphCacheHooks h;
        h.created = [this](int, int)
        {
            ++created;
            return true;
        };
        h.updated = [this](const int r[4], const unsigned char*)
        {
            ++updates;
            updateRects.push_back({r[0], r[1], r[2], r[3]});
        };
        h.draw = [this](const GlyphQuad* q, int n)
        {
            ++draws;
            drawCounts.push_back(n);
            quads.insert(quads.end(), q, q + n);
        };
        h.deleted = [this] { ++deleted; };
        return h;
    }
    void clear()
    {
        updates = draws = 0;
        updateRects.clear();
        quads.clear();
        drawCounts.clear();
    }
};

struct CacheFixture : ::testing::Test
{
    Recorder rec;
    std::unique_ptr<GlyphCache> cache;
    int face = -1;

    void SetUp() override
    {
        cache = GlyphCache::create(1024, 1024, rec.hooks());
        ASSERT_TRUE(cache);
        face = cache->addFont("Font", kSans);
        ASSERT_EQ(face, 0);
        cache->state().face = face;
    }

    std::vector<GlyphQuad> draw(const std::string& text, float x, float y, float size, int align)
    {
        rec.clear();
        cache->state().size = size;
        cache->state().align = align;
        cache->drawText(x, y, text.data(), text.data() + text.size());
        return rec.quads;
    }
};

void expectSameQuads(const std::vector<GlyphQuad>& a, const std::vector<GlyphQuad>& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].x0, b[i].x0) << what << " quad " << i;
        EXPECT_EQ(a[i].y0, b[i].y0) << what << " quad " << i;
        EXPECT_EQ(a[i].x1, b[i].x1) << what << " quad " << i;
        EXPECT_EQ(a[i].y1, b[i].y1) << what << " quad " << i;
        EXPECT_EQ(a[i].s0, b[i].s0) << what << " quad " << i;
    }
}

} // namespace

// --- Skyline placement ---------------------------------------------------------

TEST(GlyphAtlas, PlacesBottomLeftAndPrefersNarrowerNodeOnTies)
{
    // Worked through by hand on a 10 x 10 atlas; the last placement is a tie
    // between node (0, 2, w 6) and node (8, 2, w 2) and must take the narrower.
    GlyphAtlas atlas(10, 10);
    struct Step
    {
        int w, h, x, y;
    } steps[] = {{3, 2, 0, 0}, {3, 2, 3, 0}, {2, 3, 6, 0}, {2, 2, 8, 0}, {2, 1, 8, 2}};
    for (const Step& s : steps)
    {
        int x = -1, y = -1;
        ASSERT_TRUE(atlas.addRect(s.w, s.h, &x, &y)) << s.w << "x" << s.h;
        EXPECT_EQ(x, s.x) << s.w << "x" << s.h;
        EXPECT_EQ(y, s.y) << s.w << "x" << s.h;
    }
    // Skyline after the steps: (0,2,6) (6,3,2) (8,3,2) merge into (6,3,4).
    ASSERT_EQ(atlas.nodes().size(), 2u);
    EXPECT_EQ(atlas.nodes()[0].x, 0);
    EXPECT_EQ(atlas.nodes()[0].y, 2);
    EXPECT_EQ(atlas.nodes()[0].width, 6);
    EXPECT_EQ(atlas.nodes()[1].x, 6);
    EXPECT_EQ(atlas.nodes()[1].y, 3);
    EXPECT_EQ(atlas.nodes()[1].width, 4);
}

TEST(GlyphAtlas, OverhangingLevelShortensAndRemovesCoveredNodes)
{
    GlyphAtlas atlas(10, 10);
    int x, y;
    ASSERT_TRUE(atlas.addRect(4, 4, &x, &y)); // (0,0) -> (0,4,4) (4,0,6)
    ASSERT_TRUE(atlas.addRect(3, 2, &x, &y)); // (4,0) -> (0,4,4) (4,2,3) (7,0,3)
    ASSERT_TRUE(atlas.addRect(5, 1, &x, &y)); // spans two nodes, lands on the higher
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 2);
    ASSERT_EQ(atlas.nodes().size(), 3u);
    EXPECT_EQ(atlas.nodes()[1].x, 4);
    EXPECT_EQ(atlas.nodes()[1].y, 3);
    EXPECT_EQ(atlas.nodes()[1].width, 5);
    EXPECT_EQ(atlas.nodes()[2].x, 9);
    EXPECT_EQ(atlas.nodes()[2].width, 1);
}

TEST(GlyphAtlas, RandomRectanglesNeverOverlapAndFullAtlasRefuses)
{
    const int W = 128, H = 128;
    GlyphAtlas atlas(W, H);
    std::vector<int> owner(W * H, -1);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> size(1, 20);
    int placed = 0, refused = 0;
    for (int i = 0; i < 2000; ++i)
    {
        int w = size(rng), h = size(rng), x = -1, y = -1;
        if (!atlas.addRect(w, h, &x, &y))
        {
            ++refused;
            continue;
        }
        ++placed;
        ASSERT_GE(x, 0);
        ASSERT_GE(y, 0);
        ASSERT_LE(x + w, W);
        ASSERT_LE(y + h, H);
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
            {
                ASSERT_EQ(owner[yy * W + xx], -1) << "rectangle " << i << " overlaps " << owner[yy * W + xx];
                owner[yy * W + xx] = i;
            }
    }
    EXPECT_GT(placed, 40);
    EXPECT_GT(refused, 0);
    int x, y;
    EXPECT_FALSE(atlas.addRect(W + 1, 1, &x, &y));
    EXPECT_FALSE(atlas.addRect(1, H + 1, &x, &y));
}

TEST(GlyphCache, CreationPlacesSolidBlockFirstAndReportsIt)
{
    Recorder rec;
    auto cache = GlyphCache::create(1024, 1024, rec.hooks());
    ASSERT_TRUE(cache);
    EXPECT_EQ(rec.created, 1);
    const unsigned char* px = cache->atlasPixels();
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[1024], 255);
    EXPECT_EQ(px[1025], 255);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[2048], 0);
    // The block is waiting to be uploaded.
    EXPECT_EQ(cache->dirtyRect()[0], 0);
    EXPECT_EQ(cache->dirtyRect()[2], 2);
    cache->flush();
    ASSERT_EQ(rec.updateRects.size(), 1u);
    EXPECT_EQ(rec.updateRects[0], (std::array<int, 4>{0, 0, 2, 2}));
    EXPECT_EQ(cache->dirtyRect()[0], 1024);
    EXPECT_EQ(cache->dirtyRect()[2], 0);
    cache.reset();
    EXPECT_EQ(rec.deleted, 1);
}

TEST(GlyphCache, RefusingCreatedHookFailsCreation)
{
    GlyphCacheHooks hooks;
    int deleted = 0;
    hooks.created = [](int, int) { return false; };
    hooks.deleted = [&] { ++deleted; };
    EXPECT_FALSE(GlyphCache::create(1024, 1024, hooks));
    EXPECT_EQ(deleted, 0);
}

// --- Glyph reuse -------------------------------------------------------------------

TEST_F(CacheFixture, SecondDrawOfSameTextRasterisesAndUploadsNothing)
{
    cache->flush();
    auto first = draw("Range 7: ready?", 100, 200, 24, GLYPH_ALIGN_LEFT | GLYPH_ALIGN_TOP);
    EXPECT_EQ(rec.updates, 1);
    EXPECT_EQ(rec.draws, 1);
    int glyphs = cache->glyphCount(face);
    EXPECT_EQ(glyphs, 12); // distinct characters, the blank included
    auto second = draw("Range 7: ready?", 100, 200, 24, GLYPH_ALIGN_LEFT | GLYPH_ALIGN_TOP);
    EXPECT_EQ(rec.updates, 0);
    EXPECT_EQ(rec.draws, 1);
    EXPECT_EQ(cache->glyphCount(face), glyphs);
    expectSameQuads(first, second, "redraw");

    // Another size is another set of glyphs.
    draw("Range", 100, 200, 25, GLYPH_ALIGN_LEFT);
    EXPECT_EQ(rec.updates, 1);
    EXPECT_EQ(cache->glyphCount(face), glyphs + 5);
}

TEST_F(CacheFixture, HashChainsKeepEveryGlyphFindable)
{
    // 400 code points over 256 slots: chains must hold several glyphs each.
    std::string text;
    auto append = [&](uint32_t c)
    {
        if (c < 0x800)
        {
            text += char(0xC0 | (c >> 6));
            text += char(0x80 | (c & 0x3F));
        }
        else
        {
            text += char(0xE0 | (c >> 12));
            text += char(0x80 | ((c >> 6) & 0x3F));
            text += char(0x80 | (c & 0x3F));
        }
    };
    for (uint32_t c = 0x100; c < 0x17F; ++c) // Latin Extended-A
        append(c);
    for (uint32_t c = 0x391; c < 0x3CA; ++c) // Greek
        append(c);
    for (uint32_t c = 0x400; c < 0x4A0; ++c) // Cyrillic
        append(c);
    for (uint32_t c = 0x2190; c < 0x2200; ++c) // arrows and maths
        append(c);
    draw(text, 0, 0, 12, GLYPH_ALIGN_LEFT);
    int glyphs = cache->glyphCount(face);
    EXPECT_GT(glyphs, 400);
    draw(text, 0, 0, 12, GLYPH_ALIGN_LEFT);
    EXPECT_EQ(rec.updates, 0);
    EXPECT_EQ(cache->glyphCount(face), glyphs);
    EXPECT_NE(cache->findGlyph(face, 0x416, 12), nullptr);
    EXPECT_EQ(cache->findGlyph(face, 0x416, 13), nullptr);
}

TEST_F(CacheFixture, GlyphsOccupyTheirPaddedBoxWithEmptyBorder)
{
    draw("W", 0, 0, 40, GLYPH_ALIGN_LEFT);
    const CachedGlyph* g = cache->findGlyph(face, 'W', 40);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->size, 400);
    const unsigned char* px = cache->atlasPixels();
    int inked = 0;
    for (int y = g->y0; y < g->y1; ++y)
        for (int x = g->x0; x < g->x1; ++x)
        {
            bool border = y == g->y0 || y == g->y1 - 1 || x == g->x0 || x == g->x1 - 1;
            if (border)
            {
                ASSERT_EQ(px[y * 1024 + x], 0) << "border pixel " << x << "," << y;
            }
            inked += px[y * 1024 + x] > 128;
        }
    EXPECT_GT(inked, 100);
    // The glyph is not on top of the solid block.
    EXPECT_TRUE(g->x0 >= 2 || g->y0 >= 2);
}

TEST_F(CacheFixture, SizesBelowOneFifthDrawNothing)
{
    struct Case
    {
        float size;
        bool draws;
    } cases[] = {{0.0f, false}, {0.19f, false}, {0.2f, true}, {-5.0f, false}, {1e9f, false}, {12.0f, true}};
    for (const Case& c : cases)
    {
        auto quads = draw("A", 10, 10, c.size, GLYPH_ALIGN_LEFT);
        EXPECT_EQ(!quads.empty(), c.draws) << "size " << c.size;
    }
}

TEST_F(CacheFixture, LongTextFlushesFullQuadBufferFirst)
{
    std::string text(600, 'x');
    auto quads = draw(text, 0, 50, 8, GLYPH_ALIGN_LEFT);
    EXPECT_EQ(quads.size(), 600u);
    ASSERT_EQ(rec.drawCounts.size(), 2u);
    EXPECT_EQ(rec.drawCounts[0], 512);
    EXPECT_EQ(rec.drawCounts[1], 88);
    // Pen positions advance monotonically across the flush.
    EXPECT_LT(quads[511].x0, quads[512].x0);
}

// --- Layout, alignment and measuring ------------------------------------------------

TEST_F(CacheFixture, HorizontalAlignmentShiftsByTheTextAdvance)
{
    const std::string text = "Time 1.234";
    cache->state().size = 30;
    cache->state().align = GLYPH_ALIGN_LEFT | GLYPH_ALIGN_BASELINE;
    float w = cache->textAdvance(text.data(), text.data() + text.size());
    EXPECT_GT(w, 100.0f);

    auto left = draw(text, 640 - w, 300, 30, GLYPH_ALIGN_LEFT | GLYPH_ALIGN_BASELINE);
    auto right = draw(text, 640, 300, 30, GLYPH_ALIGN_RIGHT | GLYPH_ALIGN_BASELINE);
    expectSameQuads(left, right, "right");

    auto leftOfCentre = draw(text, 640 - w / 2 + 0.5f, 300, 30, GLYPH_ALIGN_LEFT | GLYPH_ALIGN_BASELINE);
    auto centre = draw(text, 640, 300, 30, GLYPH_ALIGN_CENTER | GLYPH_ALIGN_BASELINE);
    expectSameQuads(leftOfCentre, centre, "centre");

    // The string's ink ends near the right anchor and straddles the centre.
    EXPECT_NEAR(right.back().x1, 640, 6);
    EXPECT_LT(centre.front().x0, 640);
    EXPECT_GT(centre.back().x1, 640);
}

TEST_F(CacheFixture, VerticalAlignmentOffsetsFromFaceMetrics)
{
    float asc = 0, desc = 0, lineh = 0;
    ASSERT_TRUE(cache->verticalMetrics(face, &asc, &desc, &lineh));
    EXPECT_GT(asc, 0.5f);
    EXPECT_LT(desc, 0.0f);
    EXPECT_NEAR(asc - desc, 1.0f, 1e-6);
    EXPECT_GE(lineh, 1.0f);

    struct Case
    {
        int align;
        float offset;
    } cases[] = {{GLYPH_ALIGN_TOP, asc * 20.0f},
                 {GLYPH_ALIGN_MIDDLE, (asc + desc) / 2 * 20.0f - 0.5f},
                 {GLYPH_ALIGN_BOTTOM, desc * 20.0f}};
    for (const Case& c : cases)
    {
        auto aligned = draw("Hg", 50, 100, 20, GLYPH_ALIGN_LEFT | c.align);
        auto baseline = draw("Hg", 50, 100 + c.offset, 20, GLYPH_ALIGN_LEFT | GLYPH_ALIGN_BASELINE);
        expectSameQuads(aligned, baseline, "vertical");
    }
    // Top alignment puts the capital's top just below the anchor.
    auto top = draw("H", 50, 100, 20, GLYPH_ALIGN_LEFT | GLYPH_ALIGN_TOP);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_GE(top[0].y0, 100 - 2);
    EXPECT_LE(top[0].y0, 100 + 6);
}

TEST_F(CacheFixture, KerningPullsPairsTogether)
{
    // DejaVu kerns "AV"; the pair is narrower than its glyphs' advances.
    cache->state().size = 40;
    cache->state().align = GLYPH_ALIGN_LEFT;
    auto adv = [&](const char* s) { return cache->textAdvance(s, s + std::strlen(s)); };
    EXPECT_LT(adv("AV"), adv("A") + adv("V"));
    EXPECT_FLOAT_EQ(adv("HH"), 2 * adv("H"));
}

TEST_F(CacheFixture, MeasuringCoversTheQuads)
{
    float w = -1, h = -1;
    cache->state().size = 20;
    cache->state().align = GLYPH_ALIGN_LEFT | GLYPH_ALIGN_TOP;
    cache->measureText("", static_cast<const char*>("") + 0, &w, &h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);

    // One character: from the anchor (or the quad's left edge, when that lies
    // further left) to the quad's right edge.
    for (const char* s : {"M", "j"})
    {
        cache->state().align = GLYPH_ALIGN_LEFT | GLYPH_ALIGN_TOP;
        cache->measureText(s, s + 1, &w, &h);
        auto q = draw(s, 0, 0, 20, GLYPH_ALIGN_LEFT | GLYPH_ALIGN_TOP);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(w, q[0].x1 - std::min(0.0f, q[0].x0)) << s;
        float asc = 0;
        cache->verticalMetrics(face, &asc, nullptr, nullptr);
        float top = std::min(asc * 20, q[0].y0), bottom = std::max(asc * 20, q[0].y1);
        EXPECT_EQ(h, bottom - top) << s;
    }
    // Longer text measures wider, and nothing is drawn by measuring.
    rec.clear();
    float w2 = 0;
    cache->measureText("MMMM", static_cast<const char*>("MMMM") + 4, &w2, &h);
    EXPECT_GT(w2, 3 * w);
    EXPECT_EQ(rec.draws, 0);
}

TEST_F(CacheFixture, NoLoadedFaceDrawsAndMeasuresNothing)
{
    cache->state().face = 3;
    auto quads = draw("abc", 0, 0, 20, GLYPH_ALIGN_LEFT);
    EXPECT_TRUE(quads.empty());
    float w = -1, h = -1;
    cache->measureText("abc", static_cast<const char*>("abc") + 3, &w, &h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
}

TEST_F(CacheFixture, FullAtlasSkipsNewCharactersButDrawsCachedOnes)
{
    draw("A", 0, 0, 30, GLYPH_ALIGN_LEFT);
    // Glyphs of 300 pixels fill the atlas after a dozen or so sizes.
    for (int s = 0; s < 40; ++s)
        draw("W", 0, 0, 300.0f + s, GLYPH_ALIGN_LEFT);
    auto quads = draw("W", 0, 0, 400, GLYPH_ALIGN_LEFT);
    EXPECT_TRUE(quads.empty()) << "a new glyph found room in a full atlas";
    quads = draw("AW", 0, 0, 30, GLYPH_ALIGN_LEFT);
    EXPECT_GE(quads.size(), 1u);
}

// --- UTF-8 ---------------------------------------------------------------------------

namespace
{

// A plainly written strict decoder to hold the automaton against: the whole
// sequence must be valid or the result is -1.
long referenceDecode(const std::vector<uint8_t>& b)
{
    if (b.empty())
        return -1;
    uint8_t lead = b[0];
    std::size_t n;
    uint32_t cp;
    if (lead < 0x80)
        return b.size() == 1 ? lead : -1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        n = 2, cp = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3, cp = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4, cp = lead & 0x07;
    else
        return -1;
    if (b.size() != n)
        return -1;
    for (std::size_t i = 1; i < n; ++i)
    {
        if ((b[i] & 0xC0) != 0x80)
            return -1;
        cp = cp << 6 | (b[i] & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return cp;
}

long automatonDecode(const std::vector<uint8_t>& b)
{
    uint32_t state = kUtf8Accept, cp = 0;
    for (std::size_t i = 0; i < b.size(); ++i)
    {
        decodeUtf8(&state, &cp, b[i]);
        if (state == kUtf8Reject)
            return -1;
        if (state == kUtf8Accept && i + 1 != b.size())
            return -1; // finished early: more than one character
    }
    return state == kUtf8Accept ? static_cast<long>(cp) : -1;
}

} // namespace

TEST(Utf8, AutomatonAgreesWithStrictDecoding)
{
    // Every one- and two-byte sequence, every three-byte sequence, and the
    // four-byte sequences over all leads with boundary continuation bytes.
    std::vector<uint8_t> s;
    for (int a = 0; a < 256; ++a)
    {
        s = {uint8_t(a)};
        ASSERT_EQ(automatonDecode(s), referenceDecode(s)) << a;
        for (int b = 0; b < 256; ++b)
        {
            s = {uint8_t(a), uint8_t(b)};
            ASSERT_EQ(automatonDecode(s), referenceDecode(s)) << a << " " << b;
        }
    }
    for (int a = 0xE0; a <= 0xEF; ++a)
        for (int b = 0; b < 256; ++b)
            for (int c = 0; c < 256; ++c)
            {
                s = {uint8_t(a), uint8_t(b), uint8_t(c)};
                ASSERT_EQ(automatonDecode(s), referenceDecode(s)) << a << " " << b << " " << c;
            }
    const int edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (int a = 0xF0; a <= 0xFF; ++a)
        for (int b : edges)
            for (int c : edges)
                for (int d : edges)
                {
                    s = {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
                    ASSERT_EQ(automatonDecode(s), referenceDecode(s))
                        << a << " " << b << " " << c << " " << d;
                }
}

TEST_F(CacheFixture, MalformedSequenceStopsTheRestOfTheString)
{
    struct Case
    {
        const char* text;
        std::size_t quads;
    } cases[] = {
        {"AB\xFF"
         "CD",
         2}, // byte 0xFF
        {"A\xC0\xAF"
         "B",
         1}, // overlong '/'
        {"A\xE0\x80\xAF"
         "B",
         1}, // overlong, three bytes
        {"A\xED\xA0\x80"
         "B",
         1}, // surrogate
        {"A\xF4\x90\x80\x80"
         "B",
         1}, // above U+10FFFF
        {"A\xE2\x82"
         "BC",
         1}, // truncated sequence
        {"A\x80"
         "B",
         1}, // stray continuation byte
        {"\xE2\x82\xAC"
         "A\xD0\x96",
         3}, // valid: euro, A, Cyrillic Zhe
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        auto quads = draw(text, 0, 0, 16, GLYPH_ALIGN_LEFT);
        EXPECT_EQ(quads.size(), c.quads) << "text of " << text.size() << " bytes";
    }
}

// --- Font files -------------------------------------------------------------------------

namespace
{

struct FontBytes
{
    std::vector<unsigned char> d;

    uint16_t u16(std::size_t o) const { return uint16_t(d[o] << 8 | d[o + 1]); }
    uint32_t u32(std::size_t o) const { return uint32_t(u16(o)) << 16 | u16(o + 2); }
    void put16(std::size_t o, uint16_t v)
    {
        d[o] = uint8_t(v >> 8);
        d[o + 1] = uint8_t(v);
    }
    void put32(std::size_t o, uint32_t v)
    {
        put16(o, uint16_t(v >> 16));
        put16(o + 2, uint16_t(v));
    }
    // Directory record offset and table offset for a tag.
    std::size_t record(const char* tag) const
    {
        for (std::size_t i = 0, n = u16(4); i < n; ++i)
            if (std::memcmp(&d[12 + i * 16], tag, 4) == 0)
                return 12 + i * 16;
        return 0;
    }
    std::size_t table(const char* tag) const { return u32(record(tag) + 8); }
    // Offset of the Unicode character map stb_truetype will use.
    std::size_t unicodeCmap() const
    {
        std::size_t cmap = table("cmap"), found = 0;
        for (std::size_t i = 0, n = u16(cmap + 2); i < n; ++i)
        {
            std::size_t rec = cmap + 4 + i * 8;
            if (u16(rec) == 0 || (u16(rec) == 3 && (u16(rec + 2) == 1 || u16(rec + 2) == 10)))
                found = rec;
        }
        return found;
    }
    // First composite glyph and its offset in the file.
    bool firstComposite(int* glyph, std::size_t* offset) const
    {
        std::size_t loca = table("loca"), glyf = table("glyf");
        bool longLoca = u16(table("head") + 50) == 1;
        for (int g = 0, n = u16(table("maxp") + 4); g < n; ++g)
        {
            std::size_t a = longLoca ? u32(loca + g * 4) : std::size_t(u16(loca + g * 2)) * 2;
            std::size_t b = longLoca ? u32(loca + g * 4 + 4) : std::size_t(u16(loca + g * 2 + 2)) * 2;
            if (b > a && int16_t(u16(glyf + a)) < 0)
            {
                *glyph = g;
                *offset = glyf + a;
                return true;
            }
        }
        return false;
    }
};

} // namespace

TEST(FontLoad, BrokenFilesAreRefusedWithoutCrashing)
{
    const FontBytes good{readFile(kSans)};
    ASSERT_GT(good.d.size(), 100000u);
    ASSERT_TRUE(checkTrueTypeFont(good.d.data(), good.d.size()).ok);

    struct Case
    {
        const char* what;
        std::function<void(FontBytes&)> damage;
    } cases[] = {
        {"empty file", [](FontBytes& f) { f.d.clear(); }},
        {"text file",
         [](FontBytes& f) {
             f.d.assign({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
         }},
        {"cut in half", [](FontBytes& f) { f.d.resize(f.d.size() / 2); }},
        {"OpenType CFF tag", [](FontBytes& f) { f.put32(0, 0x4F54544F); }},
        {"table count past the end", [](FontBytes& f) { f.put16(4, 0xFFFF); }},
        {"table offset past the end",
         [](FontBytes& f) { f.put32(f.record("glyf") + 8, uint32_t(f.d.size())); }},
        {"glyf missing", [](FontBytes& f) { std::memcpy(&f.d[f.record("glyf")], "gly_", 4); }},
        {"no glyphs", [](FontBytes& f) { f.put16(f.table("maxp") + 4, 0); }},
        {"glyph count beyond loca", [](FontBytes& f) { f.put16(f.table("maxp") + 4, 0xFFFF); }},
        {"no long metrics", [](FontBytes& f) { f.put16(f.table("hhea") + 34, 0); }},
        {"bad loca format", [](FontBytes& f) { f.put16(f.table("head") + 50, 2); }},
        {"loca beyond glyf",
         [](FontBytes& f)
         {
             bool longLoca = f.u16(f.table("head") + 50) == 1;
             std::size_t loca = f.table("loca") + (longLoca ? 40 : 20);
             longLoca ? f.put32(loca, 0x7FFFFFF0) : f.put16(loca, 0xFFF0);
         }},
        {"character map offset past the table",
         [](FontBytes& f) { f.put32(f.unicodeCmap() + 4, 0x00FFFFFF); }},
        {"character map format 2",
         [](FontBytes& f) { f.put16(f.table("cmap") + f.u32(f.unicodeCmap() + 4), 2); }},
        {"character map search header",
         [](FontBytes& f)
         {
             std::size_t sub = f.table("cmap") + f.u32(f.unicodeCmap() + 4);
             if (f.u16(sub) == 4)
                 f.put16(sub + 12, 0x7FFE);
             else
                 f.put32(sub + 12, 0x7FFFFFFF);
         }},
        {"composite glyph made of itself",
         [](FontBytes& f)
         {
             int g = 0;
             std::size_t at = 0;
             if (f.firstComposite(&g, &at))
                 f.put16(at + 12, uint16_t(g));
             else
                 f.d.clear();
         }},
        {"composite made of itself behind matching-point arguments",
         [](FontBytes& f)
         {
             // Without bit 1 the reader takes no argument bytes, so the next
             // component starts right after the first one's index.
             int g = 0;
             std::size_t at = 0;
             if (!f.firstComposite(&g, &at))
                 return f.d.clear();
             f.put16(at + 10, 0x0020);
             f.put16(at + 14, 0x0000);
             f.put16(at + 16, uint16_t(g));
         }},
        {"component moved outside the coordinate range",
         [](FontBytes& f)
         {
             int g = 0;
             std::size_t at = 0;
             if (!f.firstComposite(&g, &at))
                 return f.d.clear();
             f.put16(at + 10, uint16_t((f.u16(at + 10) & 0x0020) | 0x0003)); // word offsets
             f.put16(at + 14, 0x7FFF);
         }},
        {"component index out of range",
         [](FontBytes& f)
         {
             int g = 0;
             std::size_t at = 0;
             if (f.firstComposite(&g, &at))
                 f.put16(at + 12, 0x9000);
             else
                 f.d.clear();
         }},
        {"vertical metrics collapsed",
         [](FontBytes& f)
         {
             f.put16(f.table("hhea") + 4, 0);
             f.put16(f.table("hhea") + 6, 0);
         }},
    };
    for (const Case& c : cases)
    {
        FontBytes f = good;
        c.damage(f);
        GlyphCacheHooks none;
        auto cache = GlyphCache::create(1024, 1024, none);
        ASSERT_TRUE(cache);
        EXPECT_EQ(cache->addFontMemory("Font", f.d), -1)
            << c.what << ": " << checkTrueTypeFont(f.d.data(), f.d.size()).reason;
        EXPECT_EQ(cache->faceCount(), 0) << c.what;
    }
}

TEST(FontLoad, RandomDamageIsRefusedOrDrawsWithinBounds)
{
    // A fixed-seed sweep of damaged fonts through load, draw and measure; the
    // sanitizers of the test build catch any read outside the file. Damage
    // lands in the first kilobytes (directory, headers, character maps) as
    // often as anywhere else.
    const char* text = "AVAWAV To 1.234 \xD0\x96 \xE0\xB8\x81\xE0\xB8\xB4 \xC3\x85";
    std::mt19937 rng(20261224);
    int loaded = 0, refused = 0;
    for (const char* path : {"/usr/share/fonts/truetype/tlwg/Garuda.ttf", kSans})
    {
        const std::vector<unsigned char> good = readFile(path);
        ASSERT_FALSE(good.empty()) << path;
        for (int round = 0; round < 120; ++round)
        {
            std::vector<unsigned char> font = good;
            int changes = 1 + static_cast<int>(rng() % 8);
            for (int c = 0; c < changes; ++c)
            {
                std::size_t span = (rng() & 1) ? std::min<std::size_t>(4096, font.size()) : font.size();
                font[rng() % span] = static_cast<unsigned char>(rng());
            }
            GlyphCacheHooks none;
            auto cache = GlyphCache::create(512, 512, none);
            int face = cache->addFontMemory("Font", std::move(font));
            if (face < 0)
            {
                ++refused;
                continue;
            }
            ++loaded;
            cache->state().face = face;
            for (float size : {11.0f, 48.0f})
            {
                cache->state().size = size;
                cache->drawText(10, 10, text, text + std::strlen(text));
                float w = 0, h = 0;
                cache->measureText(text, text + std::strlen(text), &w, &h);
                EXPECT_GE(w, 0.0f);
                EXPECT_GE(h, 0.0f);
            }
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

TEST(FontLoad, MissingFileAndDirectoryAreRefused)
{
    GlyphCacheHooks none;
    auto cache = GlyphCache::create(1024, 1024, none);
    EXPECT_EQ(cache->addFont("Font", "/nonexistent/English.ttf"), -1);
    EXPECT_EQ(cache->addFont("Font", "/usr/share/fonts"), -1);
    EXPECT_EQ(cache->faceCount(), 0);
}

TEST(FontLoad, BrokenKerningIsHiddenAndTheFontStillDraws)
{
    FontBytes f{readFile(kSans)};
    ASSERT_NE(f.record("kern"), 0u);
    ASSERT_NE(f.record("GPOS"), 0u);
    // Pair counts far past the tables' ends.
    std::size_t kern = f.table("kern");
    f.put16(kern + 10, 0xFFFF);
    std::size_t gpos = f.table("GPOS");
    f.put16(gpos + 8, 0xFFF0);
    TrueTypeCheck check = checkTrueTypeFont(f.d.data(), f.d.size());
    EXPECT_TRUE(check.ok);
    EXPECT_FALSE(check.kernUsable);
    EXPECT_FALSE(check.gposUsable);

    Recorder rec;
    auto cache = GlyphCache::create(1024, 1024, rec.hooks());
    int face = cache->addFontMemory("Font", f.d);
    ASSERT_EQ(face, 0);
    cache->state().face = face;
    cache->state().size = 40;
    const char* text = "AVAV";
    cache->drawText(0, 100, text, text + 4);
    EXPECT_EQ(rec.quads.size(), 4u);
    // Without kerning "AV" is exactly the sum of its advances.
    EXPECT_FLOAT_EQ(cache->textAdvance("AV", static_cast<const char*>("AV") + 2),
                    cache->textAdvance("A", static_cast<const char*>("A") + 1) +
                        cache->textAdvance("V", static_cast<const char*>("V") + 1));
}

TEST(FontLoad, InstalledUiFontsCoverTheirLanguages)
{
    // The fonts the build copies into the program folder, each with a text of
    // the languages it is chosen for: every character must have a real glyph
    // (index 0 is the missing-glyph box).
    struct Case
    {
        const char* file;
        const char* text;
    } cases[] = {
        {"UI/English.ttf", "Range \xCE\xA3\xCF\x84\xCF\x8C\xCF\x87\xCE\xBF\xCF\x82 \xD0\x96\xD0\xB4"},
        {"UI/Fonts/UnDotum.ttf", "\xD0\x9E\xD0\xBF\xD1\x86\xD0\xB8\xD0\xB8 \xD0\x87\xD1\x97"},
        {"UI/Korean.ttf", "\xEC\x82\xAC\xEA\xB2\xA9 \xEC\x8B\x9C\xEC\x9E\x91"},
        {"UI/Thai.ttf", "\xE0\xB8\x81\xE0\xB8\xB2\xE0\xB8\xA3\xE0\xB8\xA2\xE0\xB8\xB4\xE0\xB8\x87"},
    };
    for (const Case& c : cases)
    {
        const std::string path = std::string(DRAWDRILL_PROGRAM_DIR) + "/" + c.file;
        GlyphCacheHooks none;
        auto cache = GlyphCache::create(1024, 1024, none);
        int face = cache->addFont("Font", path);
        ASSERT_EQ(face, 0) << path << " did not load (is the program folder built?)";
        cache->state().face = face;
        cache->state().size = 20;
        const std::string text = c.text;
        cache->drawText(0, 0, text.data(), text.data() + text.size());
        uint32_t state = kUtf8Accept, cp = 0;
        for (unsigned char byte : text)
        {
            if (decodeUtf8(&state, &cp, byte) != kUtf8Accept || cp == ' ')
                continue;
            const CachedGlyph* g = cache->findGlyph(face, cp, 20);
            ASSERT_NE(g, nullptr) << c.file << " U+" << std::hex << cp;
            EXPECT_NE(g->index, 0) << c.file << " has no glyph for U+" << std::hex << cp;
        }
    }
}
