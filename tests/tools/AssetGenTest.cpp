// The generated installation data, read through the program's own readers:
// the tool runs into scratch folders here, as the build runs it into the
// program folder.
#include "drill/Action.h"
#include "drill/ActionManager.h"
#include "os/Process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const kGenerated[] = {
    "Actions/Target.list",         "Actions/TargetTurn.info",  "Actions/TargetTurn.anim",
    "res/Textures/Background.png", "res/Textures/Title.png",   "res/Textures/Shot.png",
    "res/Textures/Icon.png",       "res/Sounds/StartTone.wav", "res/Sounds/Shot.wav",
    "res/Sounds/Hit.wav",          "res/Sounds/Miss.wav",      "UI/UI_Click.wav",
    "res/Textures/Icon.ico",
};

class GeneratedData : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A folder of its own: the test runner may run cases side by side.
        base_ = new fs::path(fs::temp_directory_path() /
                             ("drawdrill-assetgen-" + std::to_string(std::random_device{}())));
        fs::remove_all(*base_);
        status_ = generate("a");
    }

    // Runs the tool into base/<run>; its exit status.
    static int generate(const char* run)
    {
        fs::create_directories(*base_ / run);
        auto tool = os::ChildProcess::start(
            {std::string(DRAWDRILL_TOOLS_DIR) + "/assetgen" + DRAWDRILL_EXE_SUFFIX, (*base_ / run).string()});
        return tool ? tool->wait(120000) : -1;
    }

    static void TearDownTestSuite()
    {
        fs::remove_all(*base_);
        delete base_;
    }

    void SetUp() override
    {
        ASSERT_EQ(status_, 0) << "assetgen failed";
        previous_ = fs::current_path();
        fs::current_path(*base_ / "a");
    }

    void TearDown() override { fs::current_path(previous_); }

    static fs::path* base_;
    static int status_;
    fs::path previous_;
};

fs::path* GeneratedData::base_ = nullptr;
int GeneratedData::status_ = -1;

TEST_F(GeneratedData, EveryFileIsWrittenAndTheSameOnEveryRun)
{
    ASSERT_EQ(generate("b"), 0);
    for (const char* file : kGenerated)
    {
        Bytes a = readFile(*base_ / "a" / file);
        EXPECT_FALSE(a.empty()) << file << " missing or empty";
        EXPECT_TRUE(a == readFile(*base_ / "b" / file)) << file << " differs between two runs";
    }
}

// The icon file the Windows resource compiler reads: a directory of four
// 32-bit images, each a bitmap twice as high as its icon (colour, then mask)
// lying where the directory says, with a see-through corner and an opaque
// middle.
TEST_F(GeneratedData, TheIconFileHoldsEachSizeAsA32BitBitmap)
{
    const Bytes ico = readFile("res/Textures/Icon.ico");
    auto u16 = [&](size_t at) { return at + 2 <= ico.size() ? unsigned(ico[at] | ico[at + 1] << 8) : 0u; };
    auto u32 = [&](size_t at)
    { return at + 4 <= ico.size() ? uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16) : 0u; };
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(u16(0), 0u);
    EXPECT_EQ(u16(2), 1u) << "an icon, not a cursor";
    ASSERT_EQ(u16(4), 4u);
    size_t end = 6 + 16 * 4;
    const unsigned sizes[] = {16, 32, 48, 64};
    for (size_t i = 0; i < 4; ++i)
    {
        const size_t entry = 6 + 16 * i;
        const unsigned size = sizes[i];
        EXPECT_EQ(ico[entry], size);
        EXPECT_EQ(ico[entry + 1], size);
        EXPECT_EQ(u16(entry + 6), 32u) << "bits per pixel";
        const uint32_t length = u32(entry + 8);
        const uint32_t offset = u32(entry + 12);
        EXPECT_EQ(offset, end) << "images follow one another";
        const size_t maskStride = (size + 31) / 32 * 4;
        EXPECT_EQ(length, 40 + size * size * 4 + maskStride * size) << size;
        ASSERT_LE(size_t(offset) + length, ico.size()) << size;
        EXPECT_EQ(u32(offset), 40u) << "BITMAPINFOHEADER";
        EXPECT_EQ(u32(offset + 4), size);
        EXPECT_EQ(u32(offset + 8), 2 * size) << "colour and mask";
        EXPECT_EQ(u16(offset + 14), 32u);
        // Rows are stored bottom-up in BGRA: alpha of a corner and of the middle.
        const size_t pixels = offset + 40;
        const size_t corner = pixels + 3;
        const size_t middle = pixels + ((size / 2) * size + size / 2) * 4 + 3;
        EXPECT_EQ(ico[corner], 0) << size << " px: the corner is see-through";
        EXPECT_EQ(ico[middle], 255) << size << " px: the middle is opaque";
        // The mask marks the see-through corner.
        EXPECT_EQ(ico[pixels + size * size * 4] & 0x80, 0x80) << size;
        end = size_t(offset) + length;
    }
    EXPECT_EQ(end, ico.size()) << "nothing after the last image";
}

TEST_F(GeneratedData, EveryActionResolvesToFramesOfTheVideo)
{
    auto manager = ActionManager::create("Target");
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->load("Target"));
    auto video = manager->video();
    ASSERT_TRUE(video) << "the list names no readable sequence";
    EXPECT_EQ(video->width(), 284);
    EXPECT_EQ(video->height(), 610);

    for (const char* name : {"Off", "TurnOn", "Flash", "TurnOff"})
    {
        const ActionInfo* info = manager->find(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(info->Width, video->width()) << name;
        EXPECT_EQ(info->Height, video->height()) << name;
        EXPECT_GE(info->StartFrame, 0) << name;
        EXPECT_LT(info->StartFrame, info->EndFrame) << name << " must have frames to play";
        EXPECT_LT(info->EndFrame, video->count()) << name;
    }
    // About 0.3 s of turning at 30 frames a second.
    const ActionInfo* on = manager->find("TurnOn");
    EXPECT_NEAR((on->EndFrame - on->StartFrame) / 30.0, 0.3, 0.05);
}

TEST_F(GeneratedData, EveryFrameDecodesAndBothStorageFormsOccur)
{
    auto video = Action::create("TargetTurn");
    ASSERT_TRUE(video);
    int raw = 0, compressed = 0;
    Bytes frame(video->frameBytes());
    for (int k = 0; k < video->count(); ++k)
    {
        EXPECT_TRUE(video->readFrame(k, frame.data())) << "frame " << k;
        (video->isCompressed(k) ? compressed : raw)++;
    }
    EXPECT_GE(raw, 1);
    EXPECT_GT(compressed, raw);

    // Both compression levels are in use.
    Bytes index = readFile("Actions/TargetTurn.info");
    Bytes anim = readFile("Actions/TargetTurn.anim");
    bool level[3] = {false, false, false};
    for (int k = 0; k < video->count(); ++k)
    {
        if (!video->isCompressed(k))
            continue;
        size_t at = 12 + 8 * size_t(k);
        uint32_t offset = uint32_t(index[at]) | uint32_t(index[at + 1]) << 8 | uint32_t(index[at + 2]) << 16 |
                          uint32_t(index[at + 3]) << 24;
        int bits = anim.at(offset) >> 5; // 0: level 1, 1: level 2
        if (bits <= 1)
            level[bits + 1] = true;
    }
    EXPECT_TRUE(level[1] && level[2]) << "level 1: " << level[1] << ", level 2: " << level[2];
}

// Alpha of the picture pixel (x, y), y counted from the top.
uint8_t alphaAt(const Bytes& frame, int width, int height, int x, int y)
{
    return frame[(size_t(height - 1 - y) * width + x) * 4 + 3];
}

TEST_F(GeneratedData, FaceOnFrameShowsAnOpaqueScoringZoneAndOffIsAlmostEmpty)
{
    auto manager = ActionManager::create("Target");
    auto video = manager->video();
    ASSERT_TRUE(video);
    const int w = video->width(), h = video->height();
    Bytes frame(video->frameBytes());

    ASSERT_TRUE(video->readFrame(manager->find("TurnOn")->EndFrame, frame.data()));
    // Where a shooter aims: the centre of the zone and around it, all inside
    // the upper 250 rows.
    for (int y : {20, 60, 128, 200, 240})
        for (int x : {60, 100, 142, 180, 220})
            EXPECT_EQ(alphaAt(frame, w, h, x, y), 255) << "zone pixel (" << x << ", " << y << ") not opaque";
    // The frame's outer corners stay transparent, so the board has a shape.
    EXPECT_EQ(alphaAt(frame, w, h, 0, 0), 0);
    EXPECT_EQ(alphaAt(frame, w, h, w - 1, 0), 0);

    ASSERT_TRUE(video->readFrame(manager->find("Off")->StartFrame, frame.data()));
    size_t opaque = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            opaque += alphaAt(frame, w, h, x, y) > 0;
    EXPECT_LT(opaque, size_t(w) * h / 50) << "the edge-on board shows too much";
    EXPECT_GT(opaque, 0u) << "the edge-on board should still be a thin line";
}

TEST_F(GeneratedData, TheTurnShowsAtItsFirstFrameAndEveryFrameOfItMoves)
{
    auto manager = ActionManager::create("Target");
    auto video = manager->video();
    ASSERT_TRUE(video);
    const ActionInfo* off = manager->find("Off");
    const ActionInfo* on = manager->find("TurnOn");
    ASSERT_TRUE(off && on);
    Bytes before(video->frameBytes()), frame(video->frameBytes());
    ASSERT_TRUE(video->readFrame(off->EndFrame, before.data()));
    // Pixels whose colour or cover changed by more than a rounding step: a
    // frame that changes only a few of them would look the same on screen.
    auto changed = [&](const Bytes& a, const Bytes& b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(a[i + c]) - int(b[i + c])) > 8)
                {
                    ++n;
                    break;
                }
        return n;
    };
    for (int k = on->StartFrame; k <= on->EndFrame; ++k)
    {
        ASSERT_TRUE(video->readFrame(k, frame.data())) << "frame " << k;
        EXPECT_GT(changed(before, frame), size_t(video->height()) * 2)
            << "frame " << k - on->StartFrame << " of TurnOn looks like the one before it";
        before = frame;
    }
}

TEST_F(GeneratedData, FlashFramesDifferFromThePlainFace)
{
    auto manager = ActionManager::create("Target");
    auto video = manager->video();
    ASSERT_TRUE(video);
    const ActionInfo* flash = manager->find("Flash");
    Bytes face(video->frameBytes()), lit(video->frameBytes());
    ASSERT_TRUE(video->readFrame(manager->find("TurnOn")->EndFrame, face.data()));
    ASSERT_TRUE(video->readFrame(flash->StartFrame, lit.data()));
    // Mean brightness change over the zone: a hit must show across a room.
    double change = 0;
    int n = 0;
    for (int y = 10; y < 240; y += 4)
        for (int x = 40; x < 244; x += 4)
        {
            size_t i = (size_t(video->height() - 1 - y) * video->width() + x) * 4;
            for (int c = 0; c < 3; ++c)
                change += std::abs(int(lit[i + c]) - int(face[i + c]));
            n += 3;
        }
    EXPECT_GT(change / n, 40.0) << "the flash barely changes the picture";
}

TEST_F(GeneratedData, SoundsAre16BitPcm)
{
    for (const char* file : {"res/Sounds/StartTone.wav", "res/Sounds/Shot.wav", "res/Sounds/Hit.wav",
                             "res/Sounds/Miss.wav", "UI/UI_Click.wav"})
    {
        Bytes b = readFile(file);
        ASSERT_GT(b.size(), 44u) << file;
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << file;
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE") << file;
        EXPECT_EQ(b[20] | b[21] << 8, 1) << file << " is not PCM";
        EXPECT_EQ(b[34] | b[35] << 8, 16) << file << " is not 16-bit";
        uint32_t dataBytes =
            uint32_t(b[40]) | uint32_t(b[41]) << 8 | uint32_t(b[42]) << 16 | uint32_t(b[43]) << 24;
        EXPECT_EQ(dataBytes + 44, b.size()) << file;
        uint32_t rate = uint32_t(b[24]) | uint32_t(b[25]) << 8 | uint32_t(b[26]) << 16;
        EXPECT_LT(dataBytes / 2.0 / rate, 1.0) << file << " is not short";
    }
}

} // namespace
