#include "framework/Texture.h"
#include "framework/Image.h"
#include "tests/support/FatalExit.h"
#include "tests/support/RenderFixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using engine::GLCalls;
using engine::Texture;

namespace
{

namespace fs = std::filesystem;

// The files of this test case's own: each case runs in a process of its
// own, side by side with the others, and one case writing or moving a file
// that another is reading fails that one.
fs::path textureDir()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return fs::path(DRAWDRILL_BINARY_DIR) / "tests" /
           (std::string("texture-") + (test ? test->name() : "files"));
}

// A small RGBA PNG (top row first in the file).
void writeRgbaPng(const fs::path& path, unsigned w, unsigned h, const std::vector<unsigned char>& rows)
{
    fs::create_directories(path.parent_path());
    FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned y = 0; y < h; ++y)
        png_write_row(png, rows.data() + y * w * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// What OpenGL holds for a texture's level 0, rows bottom first.
std::vector<unsigned char> contents(const Texture* texture, GLenum target, GLenum face, unsigned bpp)
{
    std::vector<unsigned char> bytes(texture->width() * texture->height() * bpp);
    GLint previous = 0;
    glGetIntegerv(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_CUBE_MAP, &previous);
    glBindTexture(target, texture->handle());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(face, 0, bpp == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(target, static_cast<GLuint>(previous));
    return bytes;
}

GLint boundTexture2D()
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return bound;
}

GLint texParameter(const Texture* texture, GLenum name)
{
    GLint previous = boundTexture2D();
    glBindTexture(GL_TEXTURE_2D, texture->handle());
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return value;
}

struct TextureTest : testsupport::RenderFixture
{
    void SetUp() override
    {
        testsupport::RenderFixture::SetUp();
        engine::FileSystem::setResourcePath((textureDir().string() + "/").c_str());
        writeRgbaPng(textureDir() / "res/Textures/Shot.png", 2, 1, {10, 20, 30, 255, 40, 50, 60, 128});
    }

    void TearDown() override
    {
        testsupport::RenderFixture::TearDown();
        std::error_code ignored;
        fs::remove_all(textureDir(), ignored);
    }
};

// An unknown extension and a missing file end the program before any GL
// call, so these cases open no GL window: each case's child process runs the
// test again from its start (always so on Windows, which has no fork), and
// under Wine a window is most of that start.
struct TextureDeathTest : ::testing::Test
{
    void SetUp() override { engine::FileSystem::setResourcePath((textureDir().string() + "/").c_str()); }
};

TEST_F(TextureTest, FileTexturesAreSharedThroughTheCache)
{
    Texture* first = Texture::create("res/Textures/Shot.png");
    EXPECT_TRUE(first->isCached());
    EXPECT_STREQ(first->path(), "res/Textures/Shot.png");
    EXPECT_EQ(first->format(), Texture::RGBA);
    EXPECT_EQ(first->width(), 2u);
    EXPECT_EQ(first->height(), 1u);

    // The second load must not need the file any more.
    fs::rename(textureDir() / "res/Textures/Shot.png", textureDir() / "res/Textures/Moved.png");
    Texture* second = Texture::create("res/Textures/Shot.png");
    fs::rename(textureDir() / "res/Textures/Moved.png", textureDir() / "res/Textures/Shot.png");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getRefCount(), 2u);
    EXPECT_EQ(contents(first, GL_TEXTURE_2D, GL_TEXTURE_2D, 4),
              (std::vector<unsigned char>{10, 20, 30, 255, 40, 50, 60, 128}));
    second->drop();
    first->drop();

    // Once the last reference is gone the texture leaves the cache and the file is read again.
    Texture* again = Texture::create("res/Textures/Shot.png");
    EXPECT_EQ(again->getRefCount(), 1u);
    again->drop();
}

TEST_F(TextureTest, CachedTextureGetsMipmapsWhenAskedLater)
{
    Texture* plain = Texture::create("res/Textures/Shot.png", false);
    EXPECT_FALSE(plain->isMipmapped());
    EXPECT_EQ(texParameter(plain, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    Texture* mipmapped = Texture::create("res/Textures/Shot.png", true);
    EXPECT_EQ(plain, mipmapped);
    EXPECT_TRUE(plain->isMipmapped());
    plain->drop();
    mipmapped->drop();
}

TEST_F(TextureTest, ExtensionIsMatchedWithoutCase)
{
    writeRgbaPng(textureDir() / "upper.PNG", 1, 1, {1, 2, 3, 4});
    Texture* texture = Texture::create("upper.PNG");
    EXPECT_EQ(texture->width(), 1u);
    texture->drop();
}

TEST_F(TextureDeathTest, UnknownOrMissingExtensionIsFatal)
{
    for (const char* name : {"picture.bmp", "picture", "picture.jpeg", "res.d/picture"})
        EXPECT_EXIT(Texture::create(name), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                    std::string("^engine::Texture::create -- Failed to load texture from file '") + name +
                        "'\\.\n$")
            << name;
    EXPECT_EXIT(Texture::create("res/Textures/Absent.png"),
                ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                "engine::Image::create -- Failed to open image file 'res/Textures/Absent.png'\\.\n$");
}

TEST_F(TextureTest, RawDataUploadsWithOddRowLengths)
{
    // 3 x 2 RGB: 9-byte rows, which only arrive intact with unpack alignment 1.
    const std::vector<unsigned char> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    Texture* texture = Texture::create(Texture::RGB, 3, 2, rgb.data());
    EXPECT_EQ(texture->type(), Texture::TEXTURE_2D);
    EXPECT_FALSE(texture->isCached());
    EXPECT_STREQ(texture->path(), "");
    EXPECT_EQ(contents(texture, GL_TEXTURE_2D, GL_TEXTURE_2D, 3), rgb);
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    Texture* mipmapped = Texture::create(Texture::RGB, 3, 2, rgb.data(), true);
    EXPECT_TRUE(mipmapped->isMipmapped());
    EXPECT_EQ(texParameter(mipmapped, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    mipmapped->drop();
    texture->drop();
}

TEST_F(TextureTest, ImageFormatsMapToTextureFormats)
{
    const unsigned char rgb[] = {9, 8, 7};
    engine::Image* image = engine::Image::create(1, 1, engine::Image::RGB, rgb);
    Texture* texture = Texture::create(image);
    EXPECT_EQ(texture->format(), Texture::RGB);
    EXPECT_EQ(contents(texture, GL_TEXTURE_2D, GL_TEXTURE_2D, 3), (std::vector<unsigned char>{9, 8, 7}));
    texture->drop();
    image->drop();
}

TEST_F(TextureTest, ReplacePixelsChangesContentAndRestoresTheBinding)
{
    const std::vector<unsigned char> before(4 * 4 * 4, 10);
    std::vector<unsigned char> after(4 * 4 * 4);
    for (size_t i = 0; i < after.size(); ++i)
        after[i] = static_cast<unsigned char>(i);
    Texture* bound = Texture::create(Texture::RGBA, 1, 1, before.data());
    Texture::Sampler* sampler = Texture::Sampler::create(bound);
    sampler->bind();
    ASSERT_EQ(boundTexture2D(), static_cast<GLint>(bound->handle()));

    Texture* texture = Texture::create(Texture::RGBA, 4, 4, before.data());
    EXPECT_EQ(boundTexture2D(), static_cast<GLint>(bound->handle())) << "creation restores the binding";
    texture->replacePixels(after.data());
    EXPECT_EQ(boundTexture2D(), static_cast<GLint>(bound->handle())) << "replacement restores the binding";
    EXPECT_EQ(contents(texture, GL_TEXTURE_2D, GL_TEXTURE_2D, 4), after);

    sampler->drop();
    bound->drop();
    texture->drop();
}

TEST_F(TextureTest, CubeMapHoldsSixFacesInOrder)
{
    std::vector<unsigned char> faces(6 * 2 * 2 * 4);
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = static_cast<unsigned char>(i / 16 * 40 + 1); // each face one value
    Texture* cube = Texture::create(Texture::RGBA, 2, 2, faces.data(), false, Texture::TEXTURE_CUBE);
    EXPECT_EQ(cube->type(), Texture::TEXTURE_CUBE);
    const GLenum order[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(contents(cube, GL_TEXTURE_CUBE_MAP, order[f], 4)[0], f * 40 + 1) << "face " << f;

    for (unsigned char& b : faces)
        b = static_cast<unsigned char>(255 - b);
    cube->replacePixels(faces.data());
    EXPECT_EQ(contents(cube, GL_TEXTURE_CUBE_MAP, order[5], 4)[0], 255 - (5 * 40 + 1));
    cube->drop();
}

TEST_F(TextureTest, CubeMapOfUnknownFormatWithDataIsFatal)
{
    const unsigned char data[64] = {};
    EXPECT_EXIT(
        Texture::create(Texture::UNKNOWN, 2, 2, data, false, Texture::TEXTURE_CUBE),
        ::testing::ExitedWithCode(testsupport::fatalExitStatus),
        "^engine::Texture::create -- Failed to determine texture size because format is UNKNOWN\\.\n$");
}

TEST_F(TextureTest, SamplerSendsBindingAndParametersOnlyWhenTheyDiffer)
{
    const unsigned char px[4] = {1, 2, 3, 4};
    Texture* a = Texture::create(Texture::RGBA, 1, 1, px);
    Texture* b = Texture::create(Texture::RGBA, 1, 1, px);
    Texture::Sampler* sa = Texture::Sampler::create(a);
    Texture::Sampler* sb = Texture::Sampler::create(b);
    EXPECT_EQ(a->getRefCount(), 2u);

    GLCalls::reset();
    sa->bind();
    EXPECT_EQ(GLCalls::count(GLCalls::BIND_TEXTURE), 1u);
    EXPECT_EQ(GLCalls::count(GLCalls::TEX_PARAMETER), 0u) << "filters were copied from the texture";
    sa->bind();
    EXPECT_EQ(GLCalls::count(GLCalls::BIND_TEXTURE), 1u);

    sa->setFilter(Texture::NEAREST, Texture::NEAREST);
    sa->setWrap(Texture::CLAMP, Texture::REPEAT);
    EXPECT_EQ(GLCalls::count(GLCalls::TEX_PARAMETER), 0u) << "setters only store";
    sa->bind();
    EXPECT_EQ(GLCalls::count(GLCalls::TEX_PARAMETER), 3u) << "min, mag and wrap S differ; wrap T does not";
    EXPECT_EQ(texParameter(a, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texParameter(a, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    sa->bind();
    EXPECT_EQ(GLCalls::count(GLCalls::TEX_PARAMETER), 3u);

    // A second sampler on the same texture with other values sends them.
    Texture::Sampler* sa2 = Texture::Sampler::create(a);
    sa2->setFilter(Texture::LINEAR, Texture::NEAREST);
    GLCalls::reset();
    sa2->bind();
    EXPECT_EQ(GLCalls::count(GLCalls::BIND_TEXTURE), 0u);
    EXPECT_EQ(GLCalls::count(GLCalls::TEX_PARAMETER), 2u) << "min filter and wrap S";

    sb->bind();
    EXPECT_EQ(GLCalls::count(GLCalls::BIND_TEXTURE), 1u);

    sa->drop();
    sa2->drop();
    sb->drop();
    EXPECT_EQ(a->getRefCount(), 1u);
    a->drop();
    b->drop();
}

TEST_F(TextureTest, DeletedTextureIsNoLongerTakenForBound)
{
    const unsigned char px[4] = {1, 2, 3, 4};
    Texture* a = Texture::create(Texture::RGBA, 1, 1, px);
    Texture::Sampler* sa = Texture::Sampler::create(a);
    sa->bind();
    sa->drop();
    a->drop();
    // The driver may hand the same name out again.
    Texture* b = Texture::create(Texture::RGBA, 1, 1, px);
    Texture::Sampler* sb = Texture::Sampler::create(b);
    GLCalls::reset();
    sb->bind();
    EXPECT_EQ(GLCalls::count(GLCalls::BIND_TEXTURE), 1u);
    EXPECT_EQ(boundTexture2D(), static_cast<GLint>(b->handle()));
    sb->drop();
    b->drop();
}

} // namespace
