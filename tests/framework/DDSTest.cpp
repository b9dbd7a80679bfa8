#include "framework/Texture.h"
#include "tests/support/FatalExit.h"
#include "tests/support/RenderFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using engine::Texture;

namespace
{

namespace fs = std::filesystem;

fs::path ddsDir()
{
    return fs::path(DRAWDRILL_BINARY_DIR) / "tests" / "dds-files";
}

void put32(std::vector<unsigned char>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

struct Dds
{
    uint32_t width = 4, height = 4, mipCount = 0;
    uint32_t pfFlags = 0x4; // four-character code
    std::string code = "DXT1";
    uint32_t bitCount = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    uint32_t caps2 = 0;
    std::vector<unsigned char> data;

    std::vector<unsigned char> bytes() const
    {
        // Sized once: growing it with insert trips a false array-bounds
        // warning of the optimiser.
        std::vector<unsigned char> b(4 + 124 + data.size(), 0);
        b[0] = 'D', b[1] = 'D', b[2] = 'S', b[3] = ' ';
        const size_t h = 4;
        put32(b, h + 0, 124);
        put32(b, h + 4, 0x1007 | (mipCount ? 0x20000 : 0));
        put32(b, h + 8, height);
        put32(b, h + 12, width);
        put32(b, h + 24, mipCount);
        put32(b, h + 72, 32);
        put32(b, h + 76, pfFlags);
        for (size_t i = 0; i < 4 && i < code.size(); ++i)
            b[h + 80 + i] = static_cast<unsigned char>(code[i]);
        put32(b, h + 84, bitCount);
        for (int i = 0; i < 4; ++i)
            put32(b, h + 88 + 4 * i, masks[i]);
        put32(b, h + 108, caps2);
        for (size_t i = 0; i < data.size(); ++i)
            b[4 + 124 + i] = data[i];
        return b;
    }
};

// One DXT1 block of a single colour (RGB565), every texel using colour 0.
std::vector<unsigned char> dxt1Block(uint16_t rgb565)
{
    return {
        static_cast<unsigned char>(rgb565 & 0xFF), static_cast<unsigned char>(rgb565 >> 8), 0, 0, 0, 0, 0, 0};
}

std::string writeDds(const std::string& name, const std::vector<unsigned char>& bytes)
{
    fs::create_directories(ddsDir());
    fs::path path = ddsDir() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.generic_string();
}

std::vector<unsigned char> level0(const Texture* t, GLenum target, GLenum face, GLenum format, unsigned bpp)
{
    std::vector<unsigned char> out(t->width() * t->height() * bpp);
    glBindTexture(target, t->handle());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(face, 0, format, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(target, 0);
    return out;
}

struct DDSTest : testsupport::RenderFixture
{
    void SetUp() override
    {
        testsupport::RenderFixture::SetUp();
        engine::FileSystem::setResourcePath("");
    }
};

// The broken files end the program while the loader reads them, before any
// GL call, so these cases open no GL window: each case's child process runs
// the test again from its start (always so on Windows, which has no fork),
// and under Wine a window is most of that start.
struct DDSDeathTest : ::testing::Test
{
    void SetUp() override { engine::FileSystem::setResourcePath(""); }
};

TEST_F(DDSTest, Dxt1DecodesToItsColour)
{
    Dds dds;
    dds.data = dxt1Block(0xF800); // pure red
    std::string path = writeDds("red.dds", dds.bytes());
    Texture* texture = Texture::create(path.c_str());
    EXPECT_TRUE(texture->isCompressed());
    EXPECT_FALSE(texture->isMipmapped());
    EXPECT_EQ(texture->type(), Texture::TEXTURE_2D);
    EXPECT_EQ(texture->width(), 4u);
    EXPECT_EQ(texture->height(), 4u);
    std::vector<unsigned char> pixels = level0(texture, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_RGBA, 4);
    EXPECT_EQ(std::vector<unsigned char>(pixels.begin(), pixels.begin() + 4),
              (std::vector<unsigned char>{255, 0, 0, 255}));
    texture->drop();
}

TEST_F(DDSTest, MipmapLevelsAreUploadedAndTheFilterFollows)
{
    Dds dds;
    dds.width = 8;
    dds.height = 4;
    dds.mipCount = 4; // 8x4 (2 blocks), 4x2, 2x1, 1x1 (1 block each)
    for (int i = 0; i < 5; ++i)
        for (unsigned char b : dxt1Block(0x07E0))
            dds.data.push_back(b);
    Texture* texture = Texture::create(writeDds("mips.dds", dds.bytes()).c_str());
    EXPECT_TRUE(texture->isMipmapped());
    glBindTexture(GL_TEXTURE_2D, texture->handle());
    GLint minFilter = 0, lastWidth = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &lastWidth);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(lastWidth, 1);
    texture->drop();
}

TEST_F(DDSTest, UncompressedLayoutsArriveInRgbOrder)
{
    struct Case
    {
        const char* name;
        uint32_t bitCount;
        uint32_t masks[4];
        std::vector<unsigned char> filePixel;
        GLenum format;
        std::vector<unsigned char> expected;
    } cases[] = {
        {"r8g8b8.dds", 24, {0xFF0000, 0xFF00, 0xFF, 0}, {3, 2, 1}, GL_RGB, {1, 2, 3}},
        {"b8g8r8.dds", 24, {0xFF, 0xFF00, 0xFF0000, 0}, {1, 2, 3}, GL_RGB, {1, 2, 3}},
        {"a8r8g8b8.dds", 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {3, 2, 1, 9}, GL_RGBA, {1, 2, 3, 9}},
        {"a8b8g8r8.dds", 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {1, 2, 3, 9}, GL_RGBA, {1, 2, 3, 9}},
        // A filler byte is no alpha: the picture is opaque.
        {"x8r8g8b8.dds", 32, {0xFF0000, 0xFF00, 0xFF, 0}, {3, 2, 1, 0}, GL_RGBA, {1, 2, 3, 255}},
    };
    for (const Case& c : cases)
    {
        Dds dds;
        dds.width = dds.height = 1;
        dds.pfFlags = 0x40;
        dds.code = "";
        dds.bitCount = c.bitCount;
        std::copy(c.masks, c.masks + 4, dds.masks);
        dds.data = c.filePixel;
        Texture* texture = Texture::create(writeDds(c.name, dds.bytes()).c_str());
        EXPECT_FALSE(texture->isCompressed()) << c.name;
        EXPECT_EQ(texture->format(), c.bitCount == 24 ? Texture::RGB : Texture::RGBA) << c.name;
        EXPECT_EQ(level0(texture, GL_TEXTURE_2D, GL_TEXTURE_2D, c.format, c.bitCount / 8), c.expected)
            << c.name;
        texture->drop();
    }
}

TEST_F(DDSTest, CubeMapHasAFacePerFaceBit)
{
    Dds dds;
    dds.width = dds.height = 1;
    dds.pfFlags = 0x40;
    dds.code = "";
    dds.bitCount = 24;
    dds.masks[0] = 0xFF, dds.masks[1] = 0xFF00, dds.masks[2] = 0xFF0000;
    dds.caps2 = 0x200 | 0x400 | 0x8000; // cube map: positive x and negative z
    dds.data = {10, 20, 30, 40, 50, 60};
    Texture* texture = Texture::create(writeDds("cube.dds", dds.bytes()).c_str());
    EXPECT_EQ(texture->type(), Texture::TEXTURE_CUBE);
    EXPECT_EQ(level0(texture, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_RGB, 3),
              (std::vector<unsigned char>{10, 20, 30}));
    EXPECT_EQ(level0(texture, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, GL_RGB, 3),
              (std::vector<unsigned char>{40, 50, 60}));
    texture->drop();
}

TEST_F(DDSDeathTest, BrokenFilesAreFatal)
{
    Dds good;
    good.data = dxt1Block(0xF800);
    std::vector<unsigned char> whole = good.bytes();

    Dds volume = good;
    volume.caps2 = 0x200000;
    Dds unknownCode = good;
    unknownCode.code = "ABCD";
    Dds shortBlocks = good;
    shortBlocks.data.resize(7);
    Dds rgbShort = good;
    rgbShort.pfFlags = 0x40;
    rgbShort.bitCount = 24;
    rgbShort.masks[0] = 0xFF, rgbShort.masks[1] = 0xFF00, rgbShort.masks[2] = 0xFF0000;
    rgbShort.data.assign(4 * 4 * 3 - 1, 0);
    Dds halfByteMasks = rgbShort;
    halfByteMasks.masks[0] = 0xF0, halfByteMasks.masks[1] = 0xF00, halfByteMasks.masks[2] = 0xF000;
    Dds alphaFirst = rgbShort;
    alphaFirst.bitCount = 32;
    alphaFirst.masks[0] = 0xFF00, alphaFirst.masks[1] = 0xFF0000, alphaFirst.masks[2] = 0xFF000000;
    alphaFirst.masks[3] = 0xFF;
    Dds sixteenBits = rgbShort;
    sixteenBits.bitCount = 16;
    Dds noFlags = good;
    noFlags.pfFlags = 0x2;

    const std::string formats =
        "Unsupported color format \\(must be one of R8G8B8, A8R8G8B8, A8B8G8R8, X8R8G8B8, "
        "X8B8G8R8\\.";
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        std::string message; // %s is the path
    } cases[] = {
        {"magic.dds",
         {'D', 'D', 'X', ' ', 0, 0},
         "Failed to read DDS file '%s': invalid DDS magic number\\."},
        {"tiny.dds", {'D', 'D'}, "Failed to read DDS file '%s': invalid DDS magic number\\."},
        {"header.dds", std::vector<unsigned char>(whole.begin(), whole.begin() + 100),
         "Failed to read header for DDS file '%s'\\."},
        {"volume.dds", volume.bytes(),
         "Failed to create texture from DDS file '%s': volume textures are unsupported\\."},
        {"code.dds", unknownCode.bytes(),
         "Unsupported compressed texture format \\(1145258561\\) for DDS file '%s'\\."},
        {"blocks.dds", shortBlocks.bytes(), "Failed to load dds compressed texture bytes for texture: %s"},
        {"rgbshort.dds", rgbShort.bytes(), "Failed to load bytes for RGB dds texture: %s"},
        {"halfbyte.dds", halfByteMasks.bytes(),
         "Failed to create texture from uncompressed DDS file '%s': " + formats},
        {"alphafirst.dds", alphaFirst.bytes(),
         "Failed to create texture from uncompressed DDS file '%s': " + formats},
        {"sixteen.dds", sixteenBits.bytes(),
         "Failed to create texture from uncompressed DDS file '%s': " + formats},
        {"flags.dds", noFlags.bytes(),
         "Failed to create texture from DDS file '%s': unsupported flags \\(2\\)\\."},
    };
    for (const Case& c : cases)
    {
        std::string path = writeDds(c.name, c.bytes);
        std::string message = c.message;
        message.replace(message.find("%s"), 2, path);
        EXPECT_EXIT(Texture::create(path.c_str()), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                    "^engine::Texture::createCompressedDDS -- " + message + "\n$")
            << c.name;
    }
    std::string absent = (ddsDir() / "absent.dds").generic_string();
    EXPECT_EXIT(Texture::create(absent.c_str()), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                "^engine::Texture::createCompressedDDS -- Failed to open file '" + absent + "'\\.\n$");
}

} // namespace
