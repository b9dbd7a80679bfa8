#include "framework/Image.h"
#include "framework/FileSystem.h"
#include "tests/support/FatalExit.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using engine::Image;

namespace
{

namespace fs = std::filesystem;

// Fixed, so a death test's fresh process finds the same files.
fs::path imageDir()
{
    return fs::path(DRAWDRILL_BINARY_DIR) / "tests" / "image-files";
}

struct PngLayout
{
    int colorType;
    int bitDepth;
    unsigned width, height;
    std::vector<unsigned char> rows; // top row first, as PNG stores them
    std::vector<png_color> palette;
    std::vector<unsigned char> trns;
};

void writePng(const fs::path& path, const PngLayout& layout)
{
    fs::create_directories(path.parent_path());
    FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.trns.empty())
        png_set_tRNS(png, info, layout.trns.data(), static_cast<int>(layout.trns.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = layout.rows.size() / layout.height;
    for (unsigned y = 0; y < layout.height; ++y)
        png_write_row(png, layout.rows.data() + y * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

std::vector<unsigned char> pixelAt(Image* image, unsigned x, unsigned rowFromBottom)
{
    const unsigned bpp = image->bytesPerPixel();
    const unsigned char* p = image->data() + (rowFromBottom * image->width() + x) * bpp;
    return std::vector<unsigned char>(p, p + bpp);
}

struct ImageTest : ::testing::Test
{
    void SetUp() override
    {
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
        engine::FileSystem::setResourcePath("");
    }
    std::string path(const char* name) { return (imageDir() / name).generic_string(); }
};

TEST_F(ImageTest, RowsAreStoredBottomFirst)
{
    // 1 x 2 RGB: top red, bottom blue.
    writePng(imageDir() / "rows.png", {PNG_COLOR_TYPE_RGB, 8, 1, 2, {255, 0, 0, 0, 0, 255}, {}, {}});
    Image* image = Image::create(path("rows.png").c_str());
    ASSERT_EQ(image->format(), Image::RGB);
    EXPECT_EQ(image->width(), 1u);
    EXPECT_EQ(image->height(), 2u);
    EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<unsigned char>{0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 0, 1), (std::vector<unsigned char>{255, 0, 0}));
    image->drop();
}

TEST_F(ImageTest, TransformsGiveEightBitRgbOrRgba)
{
    struct Case
    {
        const char* name;
        PngLayout layout;
        Image::Format format;
        std::vector<unsigned char> firstPixelOfTopRow;
    } cases[] = {
        {"grey.png", {PNG_COLOR_TYPE_GRAY, 8, 2, 1, {10, 200}, {}, {}}, Image::RGB, {10, 10, 10}},
        // 1-bit grey: two pixels 1, 0 packed in one byte.
        {"grey1.png", {PNG_COLOR_TYPE_GRAY, 1, 2, 1, {0x80}, {}, {}}, Image::RGB, {255, 255, 255}},
        {"greyalpha.png",
         {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 1, 1, {50, 128}, {}, {}},
         Image::RGBA,
         {50, 50, 50, 128}},
        {"palette.png",
         {PNG_COLOR_TYPE_PALETTE, 8, 2, 1, {1, 0}, {{0, 0, 0}, {9, 99, 199}}, {}},
         Image::RGB,
         {9, 99, 199}},
        {"palettetrns.png",
         {PNG_COLOR_TYPE_PALETTE, 8, 2, 1, {1, 0}, {{0, 0, 0}, {9, 99, 199}}, {255, 40}},
         Image::RGBA,
         {9, 99, 199, 40}},
        // 16-bit RGB is cut to its high bytes.
        {"rgb16.png",
         {PNG_COLOR_TYPE_RGB, 16, 1, 1, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {}, {}},
         Image::RGB,
         {0x12, 0x56, 0x9A}},
        {"rgba.png", {PNG_COLOR_TYPE_RGBA, 8, 1, 1, {1, 2, 3, 4}, {}, {}}, Image::RGBA, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        writePng(imageDir() / c.name, c.layout);
        Image* image = Image::create(path(c.name).c_str());
        EXPECT_EQ(image->format(), c.format) << c.name;
        EXPECT_EQ(pixelAt(image, 0, image->height() - 1), c.firstPixelOfTopRow) << c.name;
        image->drop();
    }
}

TEST_F(ImageTest, BrokenFilesAreFatalNamingTheFile)
{
    writePng(imageDir() / "whole.png",
             {PNG_COLOR_TYPE_RGB, 8, 4, 4, std::vector<unsigned char>(48, 7), {}, {}});
    std::ifstream in(imageDir() / "whole.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(imageDir() / "truncated.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(imageDir() / "short.png", std::ios::binary) << bytes.substr(0, 5);
    std::ofstream(imageDir() / "text.png", std::ios::binary) << "not a picture at all";

    struct Case
    {
        const char* name;
        std::string message;
    } cases[] = {
        {"absent.png", "Failed to open image file '" + path("absent.png") + "'\\."},
        {"short.png", "Failed to load file '" + path("short.png") + "'; not a valid PNG\\."},
        {"text.png", "Failed to load file '" + path("text.png") + "'; not a valid PNG\\."},
        {"truncated.png", "Failed to set up error handling for reading PNG file '" + path("truncated.png") +
                              "': Error reading PNG\\."},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(Image::create(path(c.name).c_str()),
                    ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                    "engine::Image::create -- " + c.message + "\n$")
            << c.name;
}

TEST_F(ImageTest, ImageFromBytesCopiesThem)
{
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    Image* image = Image::create(2, 1, Image::RGBA, bytes);
    EXPECT_EQ(pixelAt(image, 1, 0), (std::vector<unsigned char>{5, 6, 7, 8}));
    image->drop();
    Image* blank = Image::create(1, 1, Image::RGB);
    EXPECT_EQ(pixelAt(blank, 0, 0), (std::vector<unsigned char>{0, 0, 0}));
    blank->drop();
}

} // namespace
