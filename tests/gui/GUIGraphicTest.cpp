// Atlas files, GUI textures and sprites on real OpenGL (Mesa under Xvfb):
// real XML files and PNG pictures in a scratch folder, drawn and read back.
#include "gui/GUIGraphic.h"

#include "framework/FileSystem.h"
#include "framework/RenderState.h"
#include "framework/SpriteBatch.h"
#include "framework/Texture.h"
#include "gui/GUISprite.h"
#include "gui/GUITexture.h"
#include "log/Log.h"
#include "tests/support/GLContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// A 64 x 64 picture of four 32 x 32 quadrants: red top left, green top
// right, blue bottom left, white bottom right.
void writeQuadrants(const fs::path& path)
{
    std::vector<uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t* p = &px[(y * 64 + x) * 4];
            bool right = x >= 32, bottom = y >= 32;
            p[0] = (!right && !bottom) || (right && bottom) ? 255 : 0;
            p[1] = (right && !bottom) || (right && bottom) ? 255 : 0;
            p[2] = (!right && bottom) || (right && bottom) ? 255 : 0;
            p[3] = 255;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 64;
    image.height = 64;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_NE(png_image_write_to_file(&image, path.string().c_str(), 0, px.data(), 0, nullptr), 0) << path;
}

struct AtlasGL : ::testing::Test
{
    testsupport::GLContext ctx{1280, 720};
    fs::path dir;
    std::string base;

    void SetUp() override
    {
        ASSERT_TRUE(ctx.valid()) << ctx.error();
        engine::FileSystem::setResourcePath(DRAWDRILL_SOURCE_DIR "/data/program/");
        engine::RenderState::createDefaultState();
        dir = fs::path(DRAWDRILL_BINARY_DIR) / "tests" /
              (std::string("gui-atlas-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        base = dir.string() + "/";
        writeQuadrants(dir / "Skin.png");
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        engine::RenderState::releaseDefaultState();
        engine::FileSystem::setResourcePath("");
    }

    std::string write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name) << text;
        return base + name;
    }
};

} // namespace

TEST_F(AtlasGL, LoadsSpritesAfterDeclarationAndComments)
{
    std::string file = write("Buttons.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<!-- skin of the buttons -->
<TextureAtlas imagePath="Skin.png">
  <sprite n="Button" x="0" y="0" w="32" h="32"/>
  <frame n="Ignored" x="1" y="1" w="1" h="1"/>
  <!-- a comment among the sprites -->
  <sprite n="Toggle" x="32.5" y="0" w="31.5" h="32"/>
  <sprite n="Button" x="9" y="9" w="9" h="9"/>
</TextureAtlas>
<TextureAtlas imagePath="Missing.png"><sprite n="Late"/></TextureAtlas>
)");
    auto atlas = GUIGraphic::create(file, base);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getSprites().size(), 2u);
    const engine::FloatRect* button = atlas->lookup("Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(*button, engine::FloatRect(0, 0, 32, 32)) << "a repeated name must keep its first rectangle";
    ASSERT_NE(atlas->lookup("Toggle"), nullptr);
    EXPECT_EQ(*atlas->lookup("Toggle"), engine::FloatRect(32.5f, 0, 31.5f, 32));
    EXPECT_EQ(atlas->lookup("Ignored"), nullptr);
    EXPECT_EQ(atlas->lookup("Late"), nullptr);
    EXPECT_EQ(atlas->getX("Toggle"), 32.5f);
    EXPECT_EQ(atlas->getX("Missing"), -1.0f);
    EXPECT_EQ(atlas->getTexture()->getWidth(), 64u);
    EXPECT_EQ(atlas->getBaseFolder(), base);
}

TEST_F(AtlasGL, AnyBrokenPartFailsTheWholeAtlas)
{
    struct Case
    {
        const char* what;
        const char* xml;
    } cases[] = {
        {"not well formed", R"(<TextureAtlas imagePath="Skin.png"><sprite n="A" x="0" y="0" w="1" h="1">)"},
        {"no TextureAtlas", R"(<Atlas imagePath="Skin.png"><sprite n="A" x="0" y="0" w="1" h="1"/></Atlas>)"},
        {"TextureAtlas only nested", R"(<Root><TextureAtlas imagePath="Skin.png"/></Root>)"},
        {"no imagePath", R"(<TextureAtlas><sprite n="A" x="0" y="0" w="1" h="1"/></TextureAtlas>)"},
        {"image missing", R"(<TextureAtlas imagePath="Gone.png"/>)"},
        {"image is a folder", R"(<TextureAtlas imagePath="."/>)"},
        {"image of another kind", R"(<TextureAtlas imagePath="Broken.xml"/>)"},
        {"sprite without n",
         R"(<TextureAtlas imagePath="Skin.png"><sprite x="0" y="0" w="1" h="1"/></TextureAtlas>)"},
        {"w not a number",
         R"(<TextureAtlas imagePath="Skin.png"><sprite n="A" x="0" y="0" w="wide" h="1"/></TextureAtlas>)"},
        {"h missing",
         R"(<TextureAtlas imagePath="Skin.png"><sprite n="A" x="0" y="0" w="1"/></TextureAtlas>)"},
        {"x not finite",
         R"(<TextureAtlas imagePath="Skin.png"><sprite n="A" x="nan" y="0" w="1" h="1"/></TextureAtlas>)"},
        {"bad sprite after good ones",
         R"(<TextureAtlas imagePath="Skin.png"><sprite n="A" x="0" y="0" w="1" h="1"/>
             <sprite n="B" x="0" y="" w="1" h="1"/></TextureAtlas>)"},
        {"empty file", ""},
    };
    for (const Case& c : cases)
    {
        std::string file = write("Broken.xml", c.xml);
        EXPECT_FALSE(GUIGraphic::create(file, base)) << c.what;
        GUIGraphic::Description d;
        if (std::string(c.what).rfind("image", 0) != 0)
        {
            EXPECT_FALSE(GUIGraphic::parse(c.xml, std::strlen(c.xml), d)) << c.what;
        }
    }
    EXPECT_FALSE(GUIGraphic::create(base + "NoSuchFile.xml", base));
}

TEST_F(AtlasGL, SpriteDrawsItsSourceRectangleWithYFromTheTop)
{
    std::string file = write("Edit.xml", R"(<TextureAtlas imagePath="Skin.png">
  <sprite n="TopLeft" x="0" y="0" w="32" h="32"/>
  <sprite n="BottomLeft" x="0" y="32" w="32" h="32"/>
</TextureAtlas>)");
    auto atlas = GUIGraphic::create(file, base);
    ASSERT_TRUE(atlas);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GUISprite& sprite = *atlas->getSprite();
    sprite.beginBatch();
    sprite.draw(engine::FloatRect(100, 100, 64, 64), *atlas->lookup("TopLeft"));
    sprite.draw(engine::FloatRect(300, 100, 64, 64), *atlas->lookup("BottomLeft"));
    sprite.draw(engine::FloatRect(500, 100, 64, 64), *atlas->lookup("TopLeft"),
                engine::Vector4(1, 1, 1, 0.5f));
    sprite.endBatch();
    using testsupport::RGBA;
    EXPECT_TRUE(testsupport::near(ctx.pixel(132, 132), RGBA{255, 0, 0, 255})) << ctx.pixel(132, 132);
    EXPECT_TRUE(testsupport::near(ctx.pixel(332, 132), RGBA{0, 0, 255, 255})) << ctx.pixel(332, 132);
    RGBA faded = ctx.pixel(532, 132);
    EXPECT_NEAR(faded[0], 128, 3) << faded;
    EXPECT_EQ(ctx.pixel(90, 90), (RGBA{0, 0, 0, 255}));
}

TEST_F(AtlasGL, TextureFromMemoryReportsMissingPixelsWithItsSourceLine)
{
    std::vector<unsigned char> pixels(16 * 8 * 4, 0xFF);
    auto texture = GUITexture::create(16, 8, pixels.data());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getWidth(), 16u);
    EXPECT_EQ(texture->getHeight(), 8u);
    EXPECT_EQ(texture->getTexture()->format(), engine::Texture::RGBA);
    EXPECT_FALSE(texture->getTexture()->isMipmapped());

    auto log = Log::instance();
    std::size_t before = log->pieces().size();
    auto undefined = GUITexture::create(16, 8, nullptr);
    EXPECT_TRUE(undefined) << "a texture without pixels is still made";
    std::string written;
    for (std::size_t i = before; i < log->pieces().size(); ++i)
        written += log->pieces()[i];
    EXPECT_NE(written.find("GUITexture.cpp:"), std::string::npos) << written;
    EXPECT_NE(written.find(" Texture buffer must not be NULL."), std::string::npos) << written;

    EXPECT_FALSE(GUITexture::create(0, 8, pixels.data()));
    EXPECT_FALSE(GUISprite::create(nullptr));
}

TEST_F(AtlasGL, WrappersReleaseTheirEngineObjects)
{
    auto texture = GUITexture::create(base + "Skin.png");
    ASSERT_TRUE(texture);
    engine::Texture* engineTexture = texture->getTexture();
    EXPECT_EQ(engineTexture->getRefCount(), 1u);
    auto sprite = GUISprite::create(texture);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(engineTexture->getRefCount(), 2u) << "the batch holds the texture";
    // A second wrapper over the same file shares the cached engine texture.
    auto again = GUITexture::create(base + "Skin.png");
    EXPECT_EQ(again->getTexture(), engineTexture);
    EXPECT_EQ(engineTexture->getRefCount(), 3u);
    again.reset();
    sprite.reset();
    EXPECT_EQ(engineTexture->getRefCount(), 1u);
}
