// The GUI font end to end on real OpenGL (Mesa under Xvfb): a real font file
// through the real loader, glyphs uploaded into the mirror texture and drawn
// through the sprite batch, then read back from the frame buffer.
#include "gui/GUIFont.h"

#include "framework/FileSystem.h"
#include "framework/RenderState.h"
#include "framework/Texture.h"
#include "gui/FontRender.h"
#include "gui/GUITexture.h"
#include "gui/GlyphCache.h"
#include "tests/support/GLContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Ink
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN, count = 0;
    float centreX() const { return (left + right + 1) / 2.0f; }
    float centreY() const { return (top + bottom + 1) / 2.0f; }
};

struct FontGL : ::testing::Test
{
    testsupport::GLContext ctx{1280, 720};
    std::shared_ptr<GUIFont> font;

    void SetUp() override
    {
        ASSERT_TRUE(ctx.valid()) << ctx.error();
        engine::FileSystem::setResourcePath(DRAWDRILL_SOURCE_DIR "/data/program/");
        // The render-state record as the game's start-up makes it.
        engine::RenderState::createDefaultState();
        font = GUIFont::create("Font", kSans);
        ASSERT_TRUE(font);
        glDisable(GL_DEPTH_TEST);
        clear();
    }
    void TearDown() override
    {
        font.reset();
        engine::RenderState::releaseDefaultState();
        engine::FileSystem::setResourcePath("");
    }

    void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Bounds of every pixel whose red channel is lit above the threshold.
    Ink ink(int threshold = 100)
    {
        std::vector<testsupport::RGBA> px = ctx.pixels(1280, 720);
        Ink r;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
                if (px[y * 1280 + x][0] > threshold)
                {
                    r.left = std::min(r.left, x);
                    r.right = std::max(r.right, x);
                    r.top = std::min(r.top, y);
                    r.bottom = std::max(r.bottom, y);
                    ++r.count;
                }
        return r;
    }
};

const engine::Vector4 kRed(1, 0, 0, 1);

// The 1280 x 720 window shows exactly the expected picture, and that picture
// holds at least the given number of text pixels (so an empty pair of
// pictures cannot pass), the background being the tests' clear colour.
void expectSamePicture(const std::vector<testsupport::RGBA>& shown,
                       const std::vector<testsupport::RGBA>& expected, int minTextPixels)
{
    ASSERT_EQ(shown.size(), expected.size());
    const testsupport::RGBA background{77, 102, 128, 255};
    int differing = 0, textPixels = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        if (shown[i] != expected[i] && differing++ < 5)
            ADD_FAILURE() << "pixel " << i % 1280 << "," << i / 1280 << ": " << shown[i] << " against "
                          << expected[i];
        textPixels += !testsupport::near(expected[i], background, 1);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(textPixels, minTextPixels);
}

} // namespace

TEST_F(FontGL, TextAppearsAtTheAnchorItsAlignmentNames)
{
    float asc = 0, desc = 0;
    ASSERT_TRUE(font->getRender()->cache()->verticalMetrics(0, &asc, &desc, nullptr));
    const float size = 80;
    struct Case
    {
        const char* what;
        unsigned flags;
        float x, y;
        // Where the ink of an "H" must lie, from the anchor and the metrics.
        float left, right, top, bottom, tolerance;
    };
    const float capGap = 20; // the gap above a capital under top alignment, at most
    Case cases[] = {
        {"left top", GUI_ALIGN_LEFT | GUI_ALIGN_TOP, 200, 150, 200, -1, 150, -1, capGap},
        {"no bits is left top", 0, 200, 150, 200, -1, 150, -1, capGap},
        {"centre middle", GUI_ALIGN_CENTER | GUI_ALIGN_MIDDLE, 640, 360, -1, -1, -1, -1, 4},
        {"right bottom", GUI_ALIGN_RIGHT | GUI_ALIGN_BOTTOM, 1100, 600, -1, 1100, -1, 600 + desc * size, 8},
        {"right alone sits on the baseline", GUI_ALIGN_RIGHT, 1100, 600, -1, 1100, -1, 600, 8},
    };
    for (const Case& c : cases)
    {
        clear();
        font->drawText(c.x, c.y, "H", kRed, size, c.flags);
        Ink r = ink();
        ASSERT_GT(r.count, 500) << c.what << ": no text in the frame buffer";
        if (c.left >= 0)
        {
            EXPECT_GE(r.left, c.left) << c.what;
            EXPECT_LE(r.left, c.left + 12) << c.what;
        }
        if (c.top >= 0)
        {
            EXPECT_GE(r.top, c.top) << c.what;
            EXPECT_LE(r.top, c.top + c.tolerance) << c.what;
        }
        if (c.right >= 0)
        {
            EXPECT_LE(r.right, c.right) << c.what;
            EXPECT_GE(r.right, c.right - c.tolerance) << c.what;
        }
        if (c.bottom >= 0)
        {
            EXPECT_NEAR(r.bottom + 1, c.bottom, c.tolerance) << c.what;
        }
        if (c.flags == (GUI_ALIGN_CENTER | GUI_ALIGN_MIDDLE))
        {
            // "H" is symmetric, and middle alignment centres the em box:
            // the baseline sits (ascender + descender) / 2 below the anchor.
            float baseline = c.y + (asc + desc) / 2 * size - 0.5f;
            EXPECT_NEAR(r.centreX(), c.x, c.tolerance) << c.what;
            EXPECT_NEAR(r.bottom + 1, baseline, c.tolerance) << c.what;
        }
    }
}

TEST_F(FontGL, GlyphsAreUprightAndInTheirColour)
{
    // The bar of a "T" is its top rows: a mirror texture stored the wrong
    // way up would put the bar at the bottom.
    font->drawText(300, 200, "T", engine::Vector4(1, 0, 0, 1), 120);
    Ink r = ink();
    ASSERT_GT(r.count, 500);
    std::vector<testsupport::RGBA> px = ctx.pixels(1280, 720);
    auto rowInk = [&](int y)
    {
        int n = 0;
        for (int x = r.left; x <= r.right; ++x)
            n += px[y * 1280 + x][0] > 100;
        return n;
    };
    int width = r.right - r.left + 1;
    EXPECT_GT(rowInk(r.top + 3), width * 3 / 4) << "the bar is not at the top";
    EXPECT_LT(rowInk(r.bottom - 3), width / 4);
    testsupport::RGBA stem = px[(r.bottom - 3) * 1280 + static_cast<int>(r.centreX())];
    EXPECT_TRUE(testsupport::near(stem, testsupport::RGBA{255, 0, 0, 255}, 8)) << stem;

    // Uncovered parts of a glyph's quad blend away: over blue, the corner
    // under the bar's end stays blue.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    font->drawText(300, 200, "T", engine::Vector4(1, 0, 0, 1), 120);
    testsupport::RGBA corner = ctx.pixel(r.left + 2, r.bottom - 2);
    EXPECT_TRUE(testsupport::near(corner, testsupport::RGBA{0, 0, 255, 255}, 8)) << corner;
}

TEST_F(FontGL, RectangleAnchorsCentreAndMiddle)
{
    engine::FloatRect box(400, 300, 300, 100);
    font->drawText("H", box, kRed, 40, GUI_ALIGN_CENTER | GUI_ALIGN_MIDDLE);
    Ink centred = ink();
    clear();
    font->drawText(550, 350, "H", kRed, 40, GUI_ALIGN_CENTER | GUI_ALIGN_MIDDLE);
    Ink point = ink();
    EXPECT_EQ(centred.left, point.left);
    EXPECT_EQ(centred.top, point.top);
    // Right and bottom keep the rectangle's own corner as the anchor.
    clear();
    font->drawText("H", box, kRed, 40, GUI_ALIGN_RIGHT | GUI_ALIGN_BOTTOM);
    Ink corner = ink();
    EXPECT_LE(corner.right, 400);
    EXPECT_LT(corner.bottom, 300);
}

TEST_F(FontGL, RedrawUploadsNothingAndFirstDrawUploadsOnlyChangedRows)
{
    FontRender* render = font->getRender();
    const FontRender::Stats before = render->stats();
    font->drawText(100, 100, "Shooter 3", kRed, 30);
    const FontRender::Stats first = render->stats();
    EXPECT_EQ(first.uploads, before.uploads + 1);
    EXPECT_EQ(first.draws, before.draws + 1);
    // One row of new glyphs at 30 units is far less than the atlas.
    EXPECT_GT(first.uploadedRows, 20);
    EXPECT_LT(first.uploadedRows, 60);

    Ink a = ink();
    clear();
    font->drawText(100, 100, "Shooter 3", kRed, 30);
    const FontRender::Stats second = render->stats();
    EXPECT_EQ(second.uploads, first.uploads);
    EXPECT_EQ(second.draws, first.draws + 1);
    Ink b = ink();
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.left, b.left);
}

TEST_F(FontGL, MirrorTextureHoldsTheAtlasBottomRowFirst)
{
    font->drawText(100, 100, "Ag", kRed, 50);
    GlyphCache* cache = font->getRender()->cache();
    const CachedGlyph* g = cache->findGlyph(0, 'g', 50);
    ASSERT_NE(g, nullptr);
    const int W = FontRender::kAtlasWidth, H = FontRender::kAtlasHeight;
    // One byte a pixel: the atlas byte itself.
    ASSERT_EQ(font->getRender()->texture()->getTexture()->format(), engine::Texture::INTENSITY);
    std::vector<uint8_t> texels(static_cast<std::size_t>(W) * H);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, font->getRender()->texture()->getTexture()->handle());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, previous);
    const unsigned char* atlas = cache->atlasPixels();
    int compared = 0, inked = 0;
    for (int y = g->y0; y < g->y1; ++y)
        for (int x = g->x0; x < g->x1; ++x)
        {
            uint8_t a = atlas[y * W + x];
            uint8_t t = texels[static_cast<std::size_t>(H - 1 - y) * W + x];
            ASSERT_EQ(t, a) << "texel " << x << "," << y;
            ++compared;
            inked += a > 0;
        }
    EXPECT_GT(inked, 50);
    EXPECT_GT(compared, inked);
}

TEST_F(FontGL, TextLooksAsItDidFromAnRgbaTexture)
{
    // The atlas texture holds one byte a pixel; the text must look exactly
    // as from the RGBA texture with four equal bytes a pixel that it replaced:
    // in colour, half transparent and blended over a background, in several
    // sizes, from a first upload and from later uploads of changed rows.
    struct Case
    {
        float x, y;
        const char* text;
        engine::Vector4 colour;
        float size;
    };
    const Case cases[] = {
        {40, 80, "Shooter 3", kRed, 30},
        {40, 200, "Ag Wy 0.75 s", engine::Vector4(1, 1, 1, 0.5f), 50},
        {40, 260, "time 12.34 s, no time", engine::Vector4(0.2f, 0.9f, 0.4f, 1), 12},
        {600, 120, "\xd0\x81\xd0\xb6 \xd0\xa2\xd0\xb8\xd1\x80", engine::Vector4(0.9f, 0.6f, 0.1f, 0.8f), 24},
        {600, 400, "Shooter 3 Ag", engine::Vector4(0.3f, 0.3f, 1, 1), 80},
    };
    auto drawAll = [&]
    {
        glClearColor(0.3f, 0.4f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (const Case& c : cases)
            font->drawText(c.x, c.y, c.text, c.colour, c.size);
    };
    FontRender* render = font->getRender();
    drawAll();
    const std::vector<testsupport::RGBA> drawn = ctx.pixels(1280, 720);
    const int uploads = render->stats().uploads;
    ASSERT_GE(uploads, static_cast<int>(std::size(cases)));

    // The texture as it was: every atlas byte in all four channels, rows
    // bottom first, written over the same texture object.
    const int W = FontRender::kAtlasWidth, H = FontRender::kAtlasHeight;
    const unsigned char* atlas = render->cache()->atlasPixels();
    std::vector<uint32_t> rgba(static_cast<std::size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            rgba[static_cast<std::size_t>(H - 1 - y) * W + x] = 0x01010101u * atlas[y * W + x];
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, render->texture()->getTexture()->handle());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    drawAll();
    ASSERT_EQ(render->stats().uploads, uploads) << "every glyph was cached by the first pass";
    const std::vector<testsupport::RGBA> reference = ctx.pixels(1280, 720);
    expectSamePicture(drawn, reference, 5000);
}

TEST_F(FontGL, HeldDrawsShowWhatSeparateDrawsShowedInOneDraw)
{
    // Texts drawn while the renderer holds its draws reach the driver as one
    // draw and must look exactly as the same texts drawn one by one: here
    // overlapping shadows and half-transparent text, and glyphs that are new
    // to the atlas in the middle of the held texts.
    struct Case
    {
        float x, y;
        const char* text;
        engine::Vector4 colour;
        float size;
    };
    const Case cases[] = {
        {102, 102, "1.234", engine::Vector4(0, 0, 0, 1), 36},
        {100, 100, "1.234", engine::Vector4(1, 1, 1, 1), 36},
        {112, 110, "0.987", engine::Vector4(0.2f, 0.9f, 0.4f, 0.5f), 36},
        {302, 102, "Xq%", engine::Vector4(0, 0, 0, 1), 44},
        {300, 100, "Xq%", engine::Vector4(1, 0.5f, 0, 0.7f), 44},
    };
    auto drawAll = [&](bool hold)
    {
        glClearColor(0.3f, 0.4f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (hold)
            font->getRender()->holdDraws();
        for (const Case& c : cases)
            font->drawText(c.x, c.y, c.text, c.colour, c.size);
        if (hold)
            font->getRender()->releaseDraws();
    };
    FontRender* render = font->getRender();
    const int batchesBefore = render->stats().batches;
    drawAll(true); // the first pass puts the glyphs into the atlas while held
    ASSERT_EQ(render->stats().batches, batchesBefore + 1);
    const std::vector<testsupport::RGBA> held = ctx.pixels(1280, 720);
    drawAll(false);
    ASSERT_EQ(render->stats().batches, batchesBefore + 1 + static_cast<int>(std::size(cases)));
    const std::vector<testsupport::RGBA> separate = ctx.pixels(1280, 720);
    expectSamePicture(held, separate, 1500);
}

TEST_F(FontGL, SizesBelowOneFifthAndMalformedTailsDrawNothing)
{
    font->drawText(100, 100, "Label", kRed, 0.0f);
    EXPECT_EQ(ink().count, 0) << "size 0 drew";
    font->drawText(100, 100, "\xFFLabel", kRed, 30.0f);
    EXPECT_EQ(ink().count, 0) << "text after a 0xFF byte drew";
    font->drawText(100, 100, "I\xFFIIII", kRed, 60.0f);
    Ink one = ink();
    clear();
    font->drawText(100, 100, "I", kRed, 60.0f);
    EXPECT_EQ(one.count, ink().count);
}

TEST_F(FontGL, MeasuringMatchesTheDrawnInk)
{
    float w = -1, h = -1;
    font->measureText(48, "", w, h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
    font->drawText(100, 100, "Options", kRed, 48);
    Ink r = ink();
    font->measureText(48, "Options", w, h);
    // The quads carry a one-pixel transparent margin around the ink.
    EXPECT_NEAR(w, r.right - 100 + 1, 4);
    EXPECT_GT(h, r.bottom - r.top);
    EXPECT_LT(h, r.bottom - r.top + 30);
}

TEST_F(FontGL, TextLongerThanTheQuadBufferDrawsWhole)
{
    std::string text(700, '|');
    FontRender* render = font->getRender();
    int drawsBefore = render->stats().draws;
    font->drawText(0, 100, text, kRed, 8);
    EXPECT_EQ(render->stats().draws, drawsBefore + 2);
    // The glyphs past the first 512 reach the right part of the canvas.
    EXPECT_GT(ink(20).right, 1100);
}

TEST(GUIFontFiles, LanguageChoosesTheFontFile)
{
    struct Case
    {
        const char* language;
        const char* file;
    } cases[] = {
        {"Russian", "UI/Fonts/UnDotum.ttf"},
        {"Ukrainian", "UI/Fonts/UnDotum.ttf"},
        {"Korean", "UI/Korean.ttf"},
        {"Thai", "UI/Thai.ttf"},
        {"korean", "UI/English.ttf"},
        {"English", "UI/English.ttf"},
        {"", "UI/English.ttf"},
        {"German", "UI/English.ttf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUIFont::fileForLanguage("UI/", c.language), c.file) << c.language;
}

TEST(GUIFontFiles, BrokenOrMissingFontFailsAndLanguageFallsBackToEnglish)
{
    testsupport::GLContext ctx(1280, 720);
    ASSERT_TRUE(ctx.valid()) << ctx.error();
    engine::FileSystem::setResourcePath(DRAWDRILL_SOURCE_DIR "/data/program/");
    engine::RenderState::createDefaultState();
    namespace fs = std::filesystem;
    fs::path dir = fs::path(DRAWDRILL_BINARY_DIR) / "tests" / "gui-font-files";
    fs::remove_all(dir);
    fs::create_directories(dir / "Fonts");
    {
        std::ofstream(dir / "Korean.ttf") << "this is not a font";
        std::ifstream in(kSans, std::ios::binary);
        std::ofstream(dir / "Thai.ttf", std::ios::binary) << in.rdbuf();
        std::ifstream again(kSans, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(again)), {});
        bytes.resize(bytes.size() / 3);
        std::ofstream(dir / "Fonts" / "UnDotum.ttf", std::ios::binary).write(bytes.data(), bytes.size());
    }
    const std::string base = dir.string() + "/";
    EXPECT_FALSE(GUIFont::create("Font", base + "Korean.ttf"));
    EXPECT_FALSE(GUIFont::create("Font", base + "Fonts/UnDotum.ttf"));
    EXPECT_FALSE(GUIFont::create("Font", base + "Missing.ttf"));
    EXPECT_TRUE(GUIFont::create("Font", base + "Thai.ttf"));
    // Without English.ttf a broken language font fails outright ...
    EXPECT_FALSE(GUIFont::createForLanguage(base, "Korean"));
    // ... and with it the English font stands in.
    fs::copy_file(kSans, dir / "English.ttf");
    EXPECT_TRUE(GUIFont::createForLanguage(base, "Korean"));
    EXPECT_TRUE(GUIFont::createForLanguage(base, "Russian"));
    fs::remove_all(dir);
    engine::RenderState::releaseDefaultState();
    engine::FileSystem::setResourcePath("");
}
