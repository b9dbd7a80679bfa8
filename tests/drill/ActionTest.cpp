// Frame sequences and action lists read from real files in a scratch folder
// that becomes the working directory, as the program's folder does.
#include "drill/Action.h"
#include "drill/ActionManager.h"
#include "drill/FastLZ.h"
#include "log/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using Bytes = std::vector<uint8_t>;

class ActionFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = fs::current_path();
        // A folder of its own: the test runner may run cases side by side.
        dir_ =
            fs::temp_directory_path() / ("drawdrill-action-" + std::to_string(std::random_device{}()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Actions");
        fs::current_path(dir_);
    }

    void TearDown() override
    {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    static void writeFile(const std::string& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static void writeText(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    static void put32(Bytes& b, int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
    }

    // A w x h picture whose every pixel tells its frame and position apart.
    static Bytes picture(int w, int h, int frame)
    {
        Bytes p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.insert(p.end(),
                         {uint8_t(frame * 40), uint8_t(x * 3), uint8_t(y * 5), uint8_t(x < w / 2 ? 255 : 0)});
        return p;
    }

    struct Stored
    {
        Bytes data;
        int32_t offset = -1; // -1: right after the previous frame
        int32_t size = -1;   // -1: the data's size
    };

    // Writes Actions/<name>.info and .anim with frames stored as given.
    static void writeSequence(const std::string& name, int32_t w, int32_t h,
                              const std::vector<Stored>& frames)
    {
        Bytes info, anim;
        put32(info, w);
        put32(info, h);
        put32(info, int32_t(frames.size()));
        for (const Stored& f : frames)
        {
            put32(info, f.offset >= 0 ? f.offset : int32_t(anim.size()));
            put32(info, f.size >= 0 ? f.size : int32_t(f.data.size()));
            anim.insert(anim.end(), f.data.begin(), f.data.end());
        }
        writeFile("Actions/" + name + ".info", info);
        writeFile("Actions/" + name + ".anim", anim);
    }

    // Whether an entry of exactly this text was logged.
    static bool logged(const std::string& text)
    {
        if (!Log::exists())
            return false;
        for (const std::string& piece : Log::instance()->pieces())
            if (piece == text)
                return true;
        return false;
    }

    fs::path previous_;
    fs::path dir_;
};

constexpr int W = 16, H = 12;
constexpr size_t FrameBytes = size_t(W) * H * 4;

Bytes packed(const Bytes& raw, int level)
{
    return fastlz::compress(raw.data(), raw.size(), level);
}

TEST_F(ActionFiles, MixedRawAndCompressedFramesReadBack)
{
    writeSequence("Mixed", W, H,
                  {{picture(W, H, 0)},
                   {packed(picture(W, H, 1), 1)},
                   {packed(picture(W, H, 2), 2)},
                   {picture(W, H, 3)}});
    auto action = Action::create("Mixed");
    ASSERT_TRUE(action);
    EXPECT_EQ(action->width(), W);
    EXPECT_EQ(action->height(), H);
    EXPECT_EQ(action->count(), 4);
    EXPECT_EQ(action->frameBytes(), FrameBytes);

    const bool compressed[] = {false, true, true, false};
    // Read out of order: the reader seeks to each frame on its own.
    for (int frame : {3, 1, 0, 2})
    {
        Bytes out(FrameBytes, 0);
        ASSERT_TRUE(action->readFrame(frame, out.data())) << "frame " << frame;
        EXPECT_TRUE(out == picture(W, H, frame)) << "frame " << frame << " read wrong pixels";
        EXPECT_EQ(action->isCompressed(frame), compressed[frame]) << frame;
        // The same frame handed over in a buffer of its own.
        Bytes handed(FrameBytes, 0);
        ASSERT_TRUE(action->readFrame(frame, handed)) << "frame " << frame;
        EXPECT_TRUE(handed == picture(W, H, frame)) << "frame " << frame << " handed over wrong pixels";
    }
    // A buffer that is not one frame's size is refused and kept.
    Bytes small(FrameBytes - 4, 0x21);
    EXPECT_FALSE(action->readFrame(1, small));
    EXPECT_EQ(small, Bytes(FrameBytes - 4, 0x21));
}

TEST_F(ActionFiles, FrameNumbersOutsideTheSequenceFail)
{
    writeSequence("Two", W, H, {{picture(W, H, 0)}, {picture(W, H, 1)}});
    auto action = Action::create("Two");
    ASSERT_TRUE(action);
    Bytes out(FrameBytes, 0x77);
    EXPECT_TRUE(action->readFrame(1, out.data())); // count - 1
    out.assign(FrameBytes, 0x77);
    EXPECT_FALSE(action->readFrame(2, out.data())); // count
    EXPECT_FALSE(action->readFrame(-1, out.data()));
    EXPECT_EQ(out, Bytes(FrameBytes, 0x77));
}

TEST_F(ActionFiles, OnlyTheExactRawSizeIsTakenAsUncompressed)
{
    Bytes raw = picture(W, H, 5);
    Bytes longer = raw;
    longer.push_back(0);
    Bytes shorter(raw.begin(), raw.end() - 1);
    writeSequence("Sizes", W, H, {{raw}, {shorter}, {longer}});
    auto action = Action::create("Sizes");
    ASSERT_TRUE(action);
    EXPECT_FALSE(action->isCompressed(0));
    EXPECT_TRUE(action->isCompressed(1));
    EXPECT_TRUE(action->isCompressed(2));

    // Raw pixels taken for a block do not decode to a whole frame; a block
    // larger than a raw frame is refused before it is read. Either way the
    // destination keeps its picture.
    for (int frame : {1, 2})
    {
        Bytes out(FrameBytes, 0x33);
        EXPECT_FALSE(action->readFrame(frame, out.data())) << frame;
        EXPECT_EQ(out, Bytes(FrameBytes, 0x33)) << "frame " << frame << " overwrote the picture";
    }
}

TEST_F(ActionFiles, BadFrameEntriesFailAloneAndLeaveThePicture)
{
    Bytes good = picture(W, H, 1);
    Bytes badLevel = packed(picture(W, H, 2), 1);
    badLevel[0] |= 0x40; // level bits 2: not a block this reader speaks
    Bytes shortBlock = packed(picture(W, H, 3), 2);
    shortBlock.resize(shortBlock.size() / 2);
    writeSequence("Bad", W, H,
                  {{good},
                   {badLevel},
                   {shortBlock},
                   {Bytes{}, 1 << 30, int32_t(FrameBytes)}, // past the end of the file
                   {Bytes{}, -8, int32_t(FrameBytes)},      // negative offset
                   {Bytes{}, 0, -1 - 0x7FFFFFFF},           // negative size
                   {Bytes{}, 0, 0}});                       // empty block
    auto action = Action::create("Bad");
    ASSERT_TRUE(action);
    for (int frame = 1; frame < action->count(); ++frame)
    {
        Bytes out(FrameBytes, 0x5A);
        EXPECT_FALSE(action->readFrame(frame, out.data())) << "frame " << frame;
        EXPECT_EQ(out, Bytes(FrameBytes, 0x5A)) << "frame " << frame << " overwrote the picture";
        EXPECT_FALSE(action->readFrame(frame, out)) << "frame " << frame;
        EXPECT_EQ(out, Bytes(FrameBytes, 0x5A)) << "frame " << frame << " replaced the picture";
    }
    Bytes out(FrameBytes);
    EXPECT_TRUE(action->readFrame(0, out.data()));
    EXPECT_TRUE(out == good);
}

TEST_F(ActionFiles, HostileIndexFilesAreRefusedWithTheirMessages)
{
    struct Case
    {
        const char* what;
        Bytes info;
    };
    auto header = [](int32_t w, int32_t h, int32_t count)
    {
        Bytes b;
        put32(b, w);
        put32(b, h);
        put32(b, count);
        return b;
    };
    Bytes oneEntryShort = header(W, H, 2);
    put32(oneEntryShort, 0);
    put32(oneEntryShort, int32_t(FrameBytes));
    Bytes halfEntry = header(W, H, 1);
    put32(halfEntry, 0);
    const std::vector<Case> cases = {
        {"empty file", {}},
        {"header cut short", Bytes{16, 0, 0, 0, 12, 0, 0, 0}},
        {"fewer entries than the count", oneEntryShort},
        {"entry cut in half", halfEntry},
        {"negative width", header(-16, H, 0)},
        {"zero height", header(W, 0, 0)},
        {"negative count", header(W, H, -1)},
        {"size product overflows 32 bits", header(65536, 65536, 0)},
        {"frame too big to allocate", header(0x7FFFFFFF, 0x7FFFFFFF, 0)},
        {"huge count in a tiny file", header(W, H, 0x7FFFFFFF)},
    };
    Bytes anim = picture(W, H, 0);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        std::string name = "Hostile" + std::to_string(i);
        writeFile("Actions/" + name + ".info", cases[i].info);
        writeFile("Actions/" + name + ".anim", anim);
        EXPECT_FALSE(Action::create(name)) << cases[i].what;
        EXPECT_TRUE(
            logged("Unable to load action info Actions/" + name + ".info: it is not a valid frame index"))
            << cases[i].what;
    }
    EXPECT_TRUE(logged("Unable to load action info"));
}

TEST_F(ActionFiles, MissingFilesAreReportedByName)
{
    EXPECT_FALSE(Action::create("Nowhere"));
    EXPECT_TRUE(logged("Unable to load action info Actions/Nowhere.info: it does not exist"));

    writeSequence("NoAnim", W, H, {{picture(W, H, 0)}});
    fs::remove("Actions/NoAnim.anim");
    EXPECT_FALSE(Action::create("NoAnim"));
    EXPECT_TRUE(logged("Unable to load action anim Actions/NoAnim.anim: it does not exist"));
    EXPECT_TRUE(logged("Unable to load action anim"));
}

TEST_F(ActionFiles, ListReadsEveryActionAndItsVideo)
{
    writeSequence("Turn", W, H, {{picture(W, H, 0)}, {picture(W, H, 1)}});
    writeText("Actions/Target.list", "[VideoInfo]\nVideo1=Turn\n\n[BackgroundInfo]\nPicture=x\n\n"
                                     "[Off]\nVideo=Turn\nPositionX=1.5\nPositionY=-2\nScaleX=0.5\nScaleY=2\n"
                                     "Width=16\nHeight=12\nStartFrame=0\nEndFrame=1\nIsLayer=true\n\n"
                                     "[TurnOn]\nwidth=16\nHEIGHT=12\nStartFrame=1\nEndFrame=1\n");
    auto manager = ActionManager::create("Target");
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->video());
    EXPECT_EQ(manager->video()->count(), 2);
    EXPECT_EQ(manager->actions().size(), 2u) << "BackgroundInfo must not become an action";

    const ActionInfo* off = manager->find("Off");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->Video, "Turn");
    EXPECT_FLOAT_EQ(off->PositionX, 1.5f);
    EXPECT_FLOAT_EQ(off->PositionY, -2.0f);
    EXPECT_FLOAT_EQ(off->ScaleX, 0.5f);
    EXPECT_FLOAT_EQ(off->ScaleY, 2.0f);
    EXPECT_EQ(off->Width, 16);
    EXPECT_EQ(off->Height, 12);
    EXPECT_EQ(off->StartFrame, 0);
    EXPECT_EQ(off->EndFrame, 1);
    EXPECT_TRUE(off->IsLayer);

    // Keys are found without regard to case; missing keys take their defaults.
    const ActionInfo* on = manager->find("TurnOn");
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->Width, 16);
    EXPECT_EQ(on->Height, 12);
    EXPECT_EQ(on->StartFrame, 1);
    EXPECT_EQ(on->Video, "");
    EXPECT_FALSE(on->IsLayer);
    EXPECT_EQ(manager->find("turnon"), nullptr) << "action names are exact";
}

TEST_F(ActionFiles, ListEdgeCases)
{
    struct Case
    {
        const char* what;
        const char* text; // nullptr: no file
        bool loaded;
        std::vector<std::string> actions;
        bool hasVideo;
    };
    writeSequence("Turn", W, H, {{picture(W, H, 0)}});
    const std::vector<Case> cases = {
        {"no list file", nullptr, false, {}, false},
        {"malformed list", "[Off]\nWidth=1\nthis line has no separator\n", false, {}, false},
        {"empty Video1 after two actions",
         "[Off]\nWidth=4\n[TurnOn]\nWidth=4\n[VideoInfo]\nVideo1=\n[Flash]\n",
         false,
         {"Off", "TurnOn"},
         false},
        {"empty Video1 first", "[VideoInfo]\nVideo1=\n[Off]\nWidth=4\n", false, {}, false},
        {"lower-case videoinfo is an action", "[videoinfo]\nVideo1=Turn\n", true, {"videoinfo"}, false},
        {"no VideoInfo", "[Off]\nWidth=4\n", true, {"Off"}, false},
        {"video that cannot be opened",
         "[VideoInfo]\nVideo1=Missing\n[Off]\nWidth=4\n",
         true,
         {"Off"},
         false},
        {"only the video", "[VideoInfo]\nVideo1=Turn\n", false, {}, true},
        {"only BackgroundInfo", "[BackgroundInfo]\nPicture=Back\n", false, {}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        std::string name = "List" + std::to_string(i);
        if (c.text != nullptr)
            writeText("Actions/" + name + ".list", c.text);
        auto manager = ActionManager::create(name);
        ASSERT_TRUE(manager) << c.what;
        EXPECT_EQ(manager->load(name), c.loaded) << c.what;

        auto fresh = ActionManager::create(name);
        std::vector<std::string> names;
        for (const auto& [actionName, info] : fresh->actions())
            names.push_back(actionName);
        EXPECT_EQ(names, c.actions) << c.what;
        EXPECT_EQ(bool(fresh->video()), c.hasVideo) << c.what;
    }
}

} // namespace
