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

fs::path pvrDir()
{
    return fs::path(DRAWDRILL_BINARY_DIR) / "tests" / "pvr-files";
}

void append32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The version 3 container: 52-byte header, metadata, then the levels.
struct Pvr3
{
    uint32_t formatLow = 3, formatHigh = 0; // PVRTC 4 bits RGBA
    uint32_t width = 8, height = 8, faces = 1, mips = 1;
    std::vector<unsigned char> meta;
    long dataBytes = -1; // -1: exactly what the levels need

    std::vector<unsigned char> bytes() const
    {
        std::vector<unsigned char> b = {'P', 'V', 'R', 3};
        append32(b, 0); // flags
        append32(b, formatLow);
        append32(b, formatHigh);
        append32(b, 0); // colour space
        append32(b, 0); // channel type
        append32(b, height);
        append32(b, width);
        append32(b, 1); // depth
        append32(b, 1); // surfaces
        append32(b, faces);
        append32(b, mips);
        append32(b, static_cast<uint32_t>(meta.size()));
        b.insert(b.end(), meta.begin(), meta.end());
        b.resize(b.size() + static_cast<size_t>(dataBytes >= 0 ? dataBytes : needed()), 0x55);
        return b;
    }

    long needed() const
    {
        long total = 0;
        uint32_t w = width, h = height;
        const bool four = formatLow >= 2;
        for (uint32_t level = 0; level < mips; ++level)
        {
            long size = four ? std::max<long>(2, w / 4) * std::max<long>(2, h / 4) * 8
                             : std::max<long>(2, w / 8) * std::max<long>(2, h / 4) * 8;
            total += size * std::min<uint32_t>(faces, 6);
            w = std::max<uint32_t>(1, w / 2);
            h = std::max<uint32_t>(1, h / 2);
        }
        return total;
    }
};

// The older version 2 layout.
struct Pvr2
{
    uint32_t width = 8, height = 8, mipsBeyondFirst = 0, flags = 0, bpp = 4, alphaMask = 1, surfaces = 1;
    const char* tag = "PVR!";
    long dataBytes = -1;

    std::vector<unsigned char> bytes() const
    {
        const uint32_t faces = (flags & 0x1000) ? surfaces : 1;
        long size = 0;
        uint32_t w = width, h = height;
        for (uint32_t level = 0; level <= mipsBeyondFirst; ++level)
        {
            size += (bpp == 4 ? std::max<long>(2, w / 4) : std::max<long>(2, w / 8)) *
                    std::max<long>(2, h / 4) * 8 * faces;
            w = std::max<uint32_t>(1, w / 2);
            h = std::max<uint32_t>(1, h / 2);
        }
        const uint32_t declared = static_cast<uint32_t>(dataBytes >= 0 ? dataBytes : size);
        std::vector<unsigned char> b;
        append32(b, 52);
        append32(b, height);
        append32(b, width);
        append32(b, mipsBeyondFirst);
        append32(b, flags);
        append32(b, declared);
        append32(b, bpp);
        append32(b, 0);
        append32(b, 0);
        append32(b, 0);
        append32(b, alphaMask);
        b.insert(b.end(), tag, tag + 4);
        append32(b, surfaces);
        b.resize(b.size() + static_cast<size_t>(size), 0x55);
        return b;
    }
};

std::string writePvr(const std::string& name, const std::vector<unsigned char>& bytes)
{
    fs::create_directories(pvrDir());
    fs::path path = pvrDir() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.generic_string();
}

std::vector<unsigned char> faceOrderBlock(const char order[6])
{
    std::vector<unsigned char> b = {'P', 'V', 'R', 3};
    append32(b, 2);
    append32(b, 6);
    b.insert(b.end(), order, order + 6);
    return b;
}

struct PVRTest : testsupport::RenderFixture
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
struct PVRDeathTest : ::testing::Test
{
    void SetUp() override { engine::FileSystem::setResourcePath(""); }
};

// The software renderer has no PVRTC decoder, so these check what the
// loader reads from the containers, not decoded pixels.
TEST_F(PVRTest, ContainersGiveSizeLevelsAndFaces)
{
    Pvr3 plain;
    Pvr3 mipmapped;
    mipmapped.width = 16;
    mipmapped.mips = 5;
    mipmapped.formatLow = 0;
    Pvr3 cube;
    cube.faces = 6;
    // An unrelated block first, then the face order.
    cube.meta = {'X', 'Y', 'Z', 0};
    append32(cube.meta, 7);
    append32(cube.meta, 3);
    cube.meta.insert(cube.meta.end(), {1, 2, 3});
    const char order[6] = {'x', 'X', 'y', 'Y', 'z', 'Z'};
    std::vector<unsigned char> block = faceOrderBlock(order);
    cube.meta.insert(cube.meta.end(), block.begin(), block.end());
    Pvr3 skippedMeta;
    skippedMeta.meta.assign(20, 9);
    Pvr2 legacy;
    Pvr2 legacyCube;
    legacyCube.flags = 0x1000;
    legacyCube.surfaces = 6;
    legacyCube.mipsBeyondFirst = 2;
    legacyCube.bpp = 2;
    legacyCube.alphaMask = 0;

    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        unsigned width, height;
        bool mipmapped;
        Texture::Type type;
    } cases[] = {
        {"plain.pvr", plain.bytes(), 8, 8, false, Texture::TEXTURE_2D},
        {"mipmapped.pvr", mipmapped.bytes(), 16, 8, true, Texture::TEXTURE_2D},
        {"cube.pvr", cube.bytes(), 8, 8, false, Texture::TEXTURE_CUBE},
        {"meta.pvr", skippedMeta.bytes(), 8, 8, false, Texture::TEXTURE_2D},
        {"legacy.pvr", legacy.bytes(), 8, 8, false, Texture::TEXTURE_2D},
        {"legacycube.pvr", legacyCube.bytes(), 8, 8, true, Texture::TEXTURE_CUBE},
    };
    for (const Case& c : cases)
    {
        Texture* texture = Texture::create(writePvr(c.name, c.bytes).c_str());
        EXPECT_TRUE(texture->isCompressed()) << c.name;
        EXPECT_EQ(texture->width(), c.width) << c.name;
        EXPECT_EQ(texture->height(), c.height) << c.name;
        EXPECT_EQ(texture->isMipmapped(), c.mipmapped) << c.name;
        EXPECT_EQ(texture->type(), c.type) << c.name;
        texture->drop();
    }
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

TEST_F(PVRDeathTest, BrokenFilesAreFatal)
{
    Pvr3 msb;
    msb.formatHigh = 5;
    Pvr3 value;
    value.formatLow = 7;
    Pvr3 hugeMeta;
    hugeMeta.meta.assign(4, 0);
    std::vector<unsigned char> hugeMetaBytes = hugeMeta.bytes();
    hugeMetaBytes[48] = 0xFF, hugeMetaBytes[49] = 0xFF, hugeMetaBytes[50] = 0xFF; // size far past the end
    Pvr3 shortMetaHeader;
    shortMetaHeader.faces = 6;
    shortMetaHeader.meta = {'P', 'V', 'R'};
    shortMetaHeader.dataBytes = 0;
    Pvr3 metaPastEnd;
    metaPastEnd.faces = 6;
    metaPastEnd.meta = {'A', 'B', 'C', 'D'};
    append32(metaPastEnd.meta, 1);
    append32(metaPastEnd.meta, 1000000);
    metaPastEnd.dataBytes = 0;
    Pvr3 shortOrder;
    shortOrder.faces = 6;
    shortOrder.meta = faceOrderBlock("XxYyZz");
    std::vector<unsigned char> shortOrderBytes = shortOrder.bytes();
    shortOrderBytes.resize(52 + 12 + 3);
    Pvr3 shortData;
    shortData.dataBytes = 10;
    std::vector<unsigned char> shortHeader3 = Pvr3().bytes();
    shortHeader3.resize(40);

    Pvr2 badTag;
    badTag.tag = "PVR?";
    Pvr2 badBpp;
    badBpp.bpp = 8;
    Pvr2 volume;
    volume.flags = 0x4000;
    Pvr2 lyingSize;
    lyingSize.dataBytes = 100000;
    Pvr2 smallDeclared;
    smallDeclared.dataBytes = 8; // less than the level needs
    std::vector<unsigned char> shortHeader2 = Pvr2().bytes();
    shortHeader2.resize(30);

    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* function;
        std::string message; // %s is the path
    } cases[] = {
        {"tiny.pvr", {'P', 'V'}, "createCompressedPVRTC", "Failed to read PVR version\\."},
        {"header3.pvr", shortHeader3, "readCompressedPVRTC",
         "Failed to read PVR header data for file '%s'\\."},
        {"msb.pvr", msb.bytes(), "readCompressedPVRTC",
         "Unsupported pixel format in PVR file '%s'\\. \\(MSB == 5 != 0\\)"},
        {"value.pvr", value.bytes(), "readCompressedPVRTC",
         "Unsupported pixel format value \\(7\\) in PVR file '%s'\\."},
        {"hugemeta.pvr", hugeMetaBytes, "readCompressedPVRTC",
         "Failed to seek past header meta data in PVR file '%s'\\."},
        {"metaheader.pvr", shortMetaHeader.bytes(), "readCompressedPVRTC",
         "Failed to read PVR metadata header data for file '%s'\\."},
        {"metapastend.pvr", metaPastEnd.bytes(), "readCompressedPVRTC",
         "Failed to seek to next meta data header in PVR file '%s'\\."},
        {"order.pvr", shortOrderBytes, "readCompressedPVRTC",
         "Failed to read cubemap face order meta data for file '%s'\\."},
        {"data3.pvr", shortData.bytes(), "createCompressedPVRTC",
         "Failed to read texture data from PVR file '%s'\\."},
        {"header2.pvr", shortHeader2, "readCompressedPVRTCLegacy",
         "Failed to read file header for pvrtc file '%s'\\."},
        {"tag.pvr", badTag.bytes(), "readCompressedPVRTCLegacy",
         "Failed to load pvrtc file '%s': invalid header\\."},
        {"bpp.pvr", badBpp.bytes(), "readCompressedPVRTCLegacy",
         "Failed to load pvrtc file '%s': invalid pvrtc compressed texture format flags\\."},
        {"volume.pvr", volume.bytes(), "readCompressedPVRTCLegacy",
         "Failed to load pvrtc file '%s': volume texture is not supported\\."},
        {"lying.pvr", lyingSize.bytes(), "readCompressedPVRTCLegacy",
         "Failed to load texture data for pvrtc file '%s'\\."},
        {"small.pvr", smallDeclared.bytes(), "readCompressedPVRTCLegacy",
         "Failed to load texture data for pvrtc file '%s'\\."},
    };
    for (const Case& c : cases)
    {
        std::string path = writePvr(c.name, c.bytes);
        std::string message = c.message;
        size_t at = message.find("%s");
        if (at != std::string::npos)
            message.replace(at, 2, path);
        EXPECT_EXIT(Texture::create(path.c_str()), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                    std::string("^engine::Texture::") + c.function + " -- " + message + "\n$")
            << c.name;
    }
    std::string absent = (pvrDir() / "absent.pvr").generic_string();
    EXPECT_EXIT(Texture::create(absent.c_str()), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                "^engine::Texture::createCompressedPVRTC -- Failed to load file '" + absent + "'\\.\n$");
}

} // namespace
