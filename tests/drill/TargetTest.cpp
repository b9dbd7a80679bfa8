// Targets on real OpenGL, playing a frame sequence this test writes into a
// scratch folder: the action timing, the turn-on stamp, the hit test and the
// picture that reaches the screen.
#include "drill/Target.h"
#include "drill/Action.h"
#include "drill/ActionManager.h"
#include "drill/FastLZ.h"
#include "framework/SpriteBatch.h"
#include "framework/Texture.h"
#include "framework/Vector4.h"
#include "os/Clock.h"
#include "tests/support/CounterRate.h"
#include "tests/support/RenderFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::near;
using testsupport::RGBA;

namespace
{

using Bytes = std::vector<uint8_t>;

constexpr int FW = 20, FH = 300;             // frame size; taller than the 250 scoring rows
constexpr int StripeFrom = 8, StripeTo = 12; // transparent columns in every frame
constexpr int Frames = 30;

// Frame k, rows bottom first: opaque except the stripe; red tells the frame,
// green the upper (200) or lower (60) half of the picture.
Bytes framePixels(int k)
{
    Bytes p;
    for (int row = 0; row < FH; ++row)
    {
        int fromTop = FH - 1 - row;
        for (int x = 0; x < FW; ++x)
        {
            bool clear = x >= StripeFrom && x < StripeTo;
            p.insert(p.end(),
                     {uint8_t(k * 8), uint8_t(fromTop < FH / 2 ? 200 : 60), 30, uint8_t(clear ? 0 : 255)});
        }
    }
    return p;
}

void put32(Bytes& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
}

// Changes the first stored byte of an uncompressed frame in the action's
// files, as a file changed under a running target would be.
bool overwriteFirstByteOfFrame(int frame, char value)
{
    Bytes info;
    {
        std::ifstream in("Actions/Turn.info", std::ios::binary);
        info.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t entry = 12 + 8 * size_t(frame);
    if (info.size() < entry + 8)
        return false;
    const uint32_t offset = uint32_t(info[entry]) | uint32_t(info[entry + 1]) << 8 |
                            uint32_t(info[entry + 2]) << 16 | uint32_t(info[entry + 3]) << 24;
    std::fstream anim("Actions/Turn.anim", std::ios::in | std::ios::out | std::ios::binary);
    anim.seekp(std::streamoff(offset));
    anim.put(value);
    return bool(anim);
}

class TargetTest : public testsupport::RenderFixtureT<128, 128>
{
protected:
    void SetUp() override
    {
        RenderFixtureT::SetUp();
        previous_ = fs::current_path();
        // A folder of its own: the test runner may run cases side by side.
        dir_ = fs::temp_directory_path() / ("drawdrill-target-" + std::to_string(std::random_device{}()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Actions");
        fs::current_path(dir_);
        writeSequence();
        writeList("Target", "[VideoInfo]\nVideo1=Turn\n");
    }

    void TearDown() override
    {
        // The actions keep their frame files open; Windows deletes no open file.
        manager_.reset();
        fs::current_path(previous_);
        fs::remove_all(dir_);
        RenderFixtureT::TearDown();
    }

    // Frames alternate raw, level 1 and level 2, as installed data does.
    static void writeSequence()
    {
        Bytes info, anim;
        put32(info, FW);
        put32(info, FH);
        put32(info, Frames);
        for (int k = 0; k < Frames; ++k)
        {
            Bytes raw = framePixels(k);
            Bytes stored = k % 3 == 0 ? raw : fastlz::compress(raw.data(), raw.size(), k % 3);
            put32(info, int32_t(anim.size()));
            put32(info, int32_t(stored.size()));
            anim.insert(anim.end(), stored.begin(), stored.end());
        }
        std::ofstream("Actions/Turn.info", std::ios::binary).write((const char*)info.data(), info.size());
        std::ofstream("Actions/Turn.anim", std::ios::binary).write((const char*)anim.data(), anim.size());
    }

    // The four actions of the drill plus "Still", of no length, after `head`.
    static void writeList(const std::string& name, const std::string& head)
    {
        std::string text = head;
        auto action = [&](const char* n, int from, int to)
        {
            text += std::string("[") + n + "]\nWidth=20\nHeight=300\nStartFrame=" + std::to_string(from) +
                    "\nEndFrame=" + std::to_string(to) + "\n";
        };
        action("Off", 0, 1);
        action("TurnOn", 2, 11);
        action("Flash", 12, 19);
        action("TurnOff", 20, 29);
        action("Still", 5, 5);
        text += "[Wide]\nWidth=40\nHeight=300\nStartFrame=2\nEndFrame=11\n";
        std::ofstream("Actions/" + name + ".list") << text;
    }

    std::shared_ptr<Target> makeTarget(const engine::FloatRect& where = engine::FloatRect(100, 50, FW, FH))
    {
        manager_ = ActionManager::create("Target");
        return Target::create(manager_, where);
    }

    // The frame number the buffer holds (red / 8), or -1 for an empty buffer.
    static int frameInBuffer(const Target& t)
    {
        const Bytes& p = t.pixels();
        if (p.empty() || p[3] == 0)
            return -1;
        return p[0] / 8;
    }

    std::shared_ptr<ActionManager> manager_;
    fs::path previous_;
    fs::path dir_;
};

TEST_F(TargetTest, CreationShowsOffOrFailsWithoutIt)
{
    auto target = makeTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->currentAction, "Off");
    EXPECT_EQ(target->pixels().size(), size_t(FW) * FH * 4);
    EXPECT_EQ(target->source, engine::FloatRect(0, 0, FW, FH));
    EXPECT_EQ(target->turnOnTime, -1.0);
    EXPECT_EQ(target->hitTime, -1.0);
    EXPECT_FALSE(target->isHit || target->looping || target->turnOnStampPending);

    struct Case
    {
        const char* what;
        const char* list;
    };
    const Case cases[] = {
        {"no Off action", "[VideoInfo]\nVideo1=Turn\n[TurnOn]\nWidth=20\nHeight=300\n"},
        {"Off of no width", "[Off]\nWidth=0\nHeight=300\n"},
        {"Off of negative height", "[Off]\nWidth=20\nHeight=-300\n"},
        {"Off too big for any buffer", "[Off]\nWidth=2000000000\nHeight=2000000000\n"},
    };
    for (const Case& c : cases)
    {
        std::ofstream("Actions/Bad.list") << c.list;
        EXPECT_FALSE(Target::create(ActionManager::create("Bad"), engine::FloatRect(0, 0, 10, 10))) << c.what;
    }
    EXPECT_FALSE(Target::create(nullptr, engine::FloatRect(0, 0, 10, 10)));
}

TEST_F(TargetTest, UnknownActionChangesNothing)
{
    auto target = makeTarget();
    ASSERT_TRUE(target->setAction("TurnOn"));
    EXPECT_FALSE(target->setAction("Spin"));
    EXPECT_FALSE(target->setAction("turnon")) << "names are exact";
    EXPECT_EQ(target->currentAction, "TurnOn");
    EXPECT_EQ(target->startFrame(), 2);
    EXPECT_EQ(target->endFrame(), 11);
}

TEST_F(TargetTest, AnimationRunsAtThirtyFramesASecondAndHoldsItsLastFrame)
{
    auto target = makeTarget();
    ASSERT_TRUE(target->setAction("TurnOn"));
    EXPECT_FLOAT_EQ(target->duration(), 9.0f / 30.0f);
    // Times between frame boundaries, so float rounding cannot tip the result.
    struct Step
    {
        float dt;
        int frame;
    };
    const Step steps[] = {{0.5f / 30, 2},  {1.0f / 30, 3},  {3.0f / 30, 6},
                          {4.0f / 30, 10}, {2.0f / 30, 11}, {1.0f, 11}};
    for (const Step& s : steps)
    {
        target->draw(s.dt);
        EXPECT_EQ(target->shownFrame(), s.frame)
            << "at " << target->animationTime() * 30 << " frames of time";
        EXPECT_EQ(frameInBuffer(*target), s.frame) << "buffer does not hold the shown frame";
    }
    EXPECT_FLOAT_EQ(target->animationTime(), target->duration());
}

TEST_F(TargetTest, FlashLoopsOnlyAfterAFirstHit)
{
    for (bool first : {true, false})
    {
        auto target = makeTarget();
        ASSERT_TRUE(target->setAction("TurnOn"));
        target->draw(1.0f);
        ASSERT_TRUE(target->hitTest(105, 60, 1000.0, first));
        EXPECT_EQ(target->looping, first);
        ASSERT_TRUE(target->setAction("Flash"));
        target->draw(0.5f / 30);
        EXPECT_EQ(target->shownFrame(), 12);
        target->draw(7.0f / 30); // past the 7-frame duration
        EXPECT_EQ(target->shownFrame(), first ? 12 : 19)
            << (first ? "a looping flash restarts" : "a flash holds");
        target->draw(3.0f / 30);
        EXPECT_EQ(target->shownFrame(), first ? 15 : 19);
    }
}

TEST_F(TargetTest, TurnOnTimeIsThePresentationOfTheFirstDrawnFrame)
{
    auto target = makeTarget();
    ASSERT_TRUE(target->setAction("TurnOn"));
    EXPECT_TRUE(target->turnOnStampPending);
    EXPECT_EQ(target->turnOnTime, -1.0) << "asking for TurnOn must not stamp yet";
    target->presented(1000.0);
    EXPECT_EQ(target->turnOnTime, -1.0) << "a frame that did not show the turn must not stamp it";

    target->draw(0.01f);
    EXPECT_TRUE(target->awaitingPresentation());
    EXPECT_EQ(target->turnOnTime, -1.0) << "drawn is not yet on screen";
    // Milliseconds of the counter, kept as given: double precision holds
    // fractions of a millisecond even after a long uptime.
    const double stamp = 864000000.125;
    target->presented(stamp);
    EXPECT_FALSE(target->turnOnStampPending);
    EXPECT_EQ(target->turnOnTime, stamp);

    target->draw(0.01f);
    target->presented(stamp + 16.0);
    EXPECT_EQ(target->turnOnTime, stamp) << "later frames must not move the stamp";

    // Going back to Off clears both times.
    target->hitTest(105, 60, stamp + 250.0, false);
    ASSERT_TRUE(target->setAction("Off"));
    EXPECT_EQ(target->turnOnTime, -1.0);
    EXPECT_EQ(target->hitTime, -1.0);
    EXPECT_TRUE(target->isHit) << "Off leaves isHit to the round controller";
}

TEST_F(TargetTest, HitTestAcceptsOnlyOpaqueScoringPixelsInsideTheRectangle)
{
    struct Case
    {
        const char* what;
        engine::FloatRect where;
        int x, y;
        bool hit;
    };
    const engine::FloatRect unit(100, 50, FW, FH); // one canvas pixel per frame pixel
    const engine::FloatRect doubled(100, 50, FW * 2, FH * 2);
    const Case cases[] = {
        {"opaque, high up", unit, 104, 80, true},
        {"transparent stripe", unit, 100 + StripeFrom + 1, 80, false},
        {"last scoring row", unit, 104, 50 + 249, true},
        {"first row below the zone", unit, 104, 50 + 250, false},
        {"low on the board", unit, 104, 50 + 290, false},
        {"top-left corner", unit, 100, 50, true},
        {"top edge", unit, 110 + 5, 50, true},
        {"right edge", unit, 120, 80, true},
        {"top-right corner", unit, 120, 50, true},
        {"left of the left edge", unit, 99, 80, false},
        {"above the top edge", unit, 104, 49, false},
        {"right of the right edge", unit, 121, 80, false},
        {"bottom edge, below the zone", unit, 104, 350, false},
        {"below the bottom edge", unit, 104, 351, false},
        {"scaled: opaque", doubled, 100 + 2 * 3, 60, true},
        {"scaled: stripe", doubled, 100 + 2 * StripeFrom + 1, 60, false},
        {"scaled: last scoring row", doubled, 104, 50 + 2 * 249, true},
        {"scaled: below the zone", doubled, 104, 50 + 2 * 250, false},
        {"scaled: right edge", doubled, 140, 60, true},
    };
    for (const Case& c : cases)
    {
        auto target = makeTarget(c.where);
        ASSERT_TRUE(target->setAction("TurnOn"));
        target->draw(1.0f);
        EXPECT_EQ(target->hitTest(c.x, c.y, 5000.0, false), c.hit) << c.what;
        EXPECT_EQ(target->isHit, c.hit) << c.what;
        EXPECT_EQ(target->hitTime, c.hit ? 5000.0 : -1.0) << c.what;
    }
}

TEST_F(TargetTest, OnlyTurnOnCanBeHitAndTheFirstTimeIsKept)
{
    auto target = makeTarget();
    for (const char* action : {"Off", "Flash", "TurnOff"})
    {
        ASSERT_TRUE(target->setAction(action));
        target->draw(0.01f);
        EXPECT_FALSE(target->hitTest(104, 80, 100.0, true)) << action << " must not be hittable";
    }
    ASSERT_TRUE(target->setAction("TurnOn"));
    target->draw(1.0f);
    EXPECT_TRUE(target->hitTest(104, 80, 1234.5, false));
    EXPECT_TRUE(target->hitTest(105, 81, 1300.0, true));
    EXPECT_EQ(target->hitTime, 1234.5) << "a second hit must keep the first time";
    EXPECT_TRUE(target->looping);
}

TEST_F(TargetTest, ZeroLengthActionOrMissingVideoKeepsThePicture)
{
    auto target = makeTarget();
    ASSERT_TRUE(target->setAction("TurnOn"));
    target->draw(1.0f);
    ASSERT_EQ(frameInBuffer(*target), 11);
    ASSERT_TRUE(target->setAction("Still"));
    target->draw(0.5f);
    target->draw(0.5f);
    EXPECT_EQ(frameInBuffer(*target), 11) << "an action of no length decoded a frame";

    // A list without a video: drawing goes on with the picture it has.
    writeList("NoVideo", "");
    auto blind = Target::create(ActionManager::create("NoVideo"), engine::FloatRect(0, 0, FW, FH));
    ASSERT_TRUE(blind);
    ASSERT_TRUE(blind->setAction("TurnOn"));
    blind->draw(0.1f);
    EXPECT_EQ(frameInBuffer(*blind), -1);
    EXPECT_EQ(blind->shownFrame(), -1);
}

TEST_F(TargetTest, AnActionOfAnotherSizeGetsABufferAndTextureOfItsSize)
{
    auto target = makeTarget();
    ASSERT_TRUE(target->setAction("TurnOn"));
    target->draw(1.0f);
    // Twice as wide as the video's frames: nothing can be decoded into it,
    // but drawing and uploading must stay inside the new buffer.
    ASSERT_TRUE(target->setAction("Wide"));
    EXPECT_EQ(target->pixels().size(), size_t(40) * FH * 4);
    EXPECT_EQ(target->source, engine::FloatRect(0, 0, 40, FH));
    target->draw(0.1f);
    EXPECT_EQ(frameInBuffer(*target), -1) << "frames of another size must not be decoded into the buffer";
    ASSERT_TRUE(target->setAction("TurnOn"));
    target->draw(1.0f);
    EXPECT_EQ(frameInBuffer(*target), 11);
    EXPECT_TRUE(target->hitTest(120, 50, 1.0, false)) << "top-right corner after the size changed back";
}

TEST_F(TargetTest, DrawingEachFrameOnceShowsWhatReadingItEveryDrawShowed)
{
    // Beside the target, the drawing as it was before frames were kept:
    // every draw reads the frame the target now shows into a buffer of its
    // own, uploads it whole and draws it in a rectangle of the same size.
    // The window must show both alike at every draw, the target's buffer
    // (what the hit test reads) must hold that frame, and the turn-on stamp
    // must fall on the first draw after "TurnOn" and on no other.
    const engine::FloatRect mine(4, 4, FW, 120), theirs(40, 4, FW, 120);
    auto target = makeTarget(mine);
    ASSERT_TRUE(target);
    std::shared_ptr<Action> video = manager_->video();
    ASSERT_TRUE(video);
    Bytes reference(video->frameBytes(), 0);
    engine::Texture* texture =
        engine::Texture::create(engine::Texture::RGBA, FW, FH, nullptr, false, engine::Texture::TEXTURE_2D);
    engine::SpriteBatch* batch = engine::SpriteBatch::create(texture);
    texture->drop();

    struct Step
    {
        const char* action; // set before the draw, or nullptr
        float dt;
        int draws; // this many draws of dt each
    };
    const float tick = 1.0f / 120.0f; // four draws per animation frame
    const Step steps[] = {
        {nullptr, tick, 3},    // "Off", holding its last frame
        {"TurnOn", tick, 20},  // through the turn, frame by frame
        {"TurnOn", 0.0f, 2},   // set again: the same first frame, no time
        {nullptr, tick, 50},   // to its end and held
        {"Flash", tick, 12},   // not looping: held at its end
        {"Still", tick, 4},    // no length: the picture stays
        {"TurnOff", tick, 45}, // back to edge-on
        {"Off", 0.5f, 2},      // a long frame
        {"TurnOn", 2.0f, 1},   // straight to the last frame
    };
    double stamp = -1.0;
    int draws = 0;
    for (const Step& step : steps)
    {
        if (step.action != nullptr)
        {
            ASSERT_TRUE(target->setAction(step.action)) << step.action;
        }
        const bool stampDue = step.action != nullptr && std::string(step.action) == "TurnOn";
        for (int i = 0; i < step.draws; ++i, ++draws)
        {
            glClear(GL_COLOR_BUFFER_BIT);
            int64_t before = 0, after = 0;
            ASSERT_TRUE(os::queryPerformanceCounter(before));
            target->draw(step.dt);
            ASSERT_TRUE(os::queryPerformanceCounter(after));
            target->presented(double(after) / testsupport::counterTicksPerMs());
            if (stampDue && i == 0)
            {
                EXPECT_GT(target->turnOnTime, double(before) / testsupport::counterTicksPerMs())
                    << "draw " << draws;
                stamp = target->turnOnTime;
            }
            else if (target->currentAction != "Off")
            {
                EXPECT_EQ(target->turnOnTime, stamp) << "draw " << draws << " moved the turn-on stamp";
            }

            ASSERT_GE(target->shownFrame(), 0);
            ASSERT_TRUE(video->readFrame(target->shownFrame(), reference.data()));
            batch->batchSampler()->texture()->replacePixels(reference.data());
            batch->beginBatch();
            batch->drawSprite(theirs.x, theirs.y, theirs.width, theirs.height, 0.0f, 1.0f, 1.0f, 0.0f,
                              engine::Vector4::one());
            batch->endBatch();

            ASSERT_TRUE(target->pixels() == reference)
                << "draw " << draws << " (" << target->currentAction << ", frame " << target->shownFrame()
                << "): the buffer holds frame " << frameInBuffer(*target);
            const std::vector<RGBA> window = ctx->pixels(128, 128);
            for (int y = 4; y < 124; ++y)
                for (int x = 0; x < FW; ++x)
                    ASSERT_EQ(window[size_t(y) * 128 + 4 + x], window[size_t(y) * 128 + 40 + x])
                        << "draw " << draws << " (" << target->currentAction << ", frame "
                        << target->shownFrame() << ") differs at " << x << ", " << y;
        }
    }
    batch->drop();

    // The frame in the buffer is not read again: a byte of the frame file
    // changed under it reaches the picture only when the frame is read anew
    // (here after the action is set again).
    ASSERT_TRUE(target->setAction("TurnOn"));
    target->draw(7.5f / 30.0f);
    ASSERT_EQ(target->shownFrame(), 9);
    ASSERT_FALSE(video->isCompressed(9));
    ASSERT_EQ(target->pixels()[0], 9 * 8);
    ASSERT_TRUE(overwriteFirstByteOfFrame(9, char(200)));
    target->draw(tick);
    ASSERT_EQ(target->shownFrame(), 9);
    EXPECT_EQ(target->pixels()[0], 9 * 8) << "the frame on show was read again";
    ASSERT_TRUE(target->setAction("TurnOn"));
    target->draw(7.5f / 30.0f);
    EXPECT_EQ(target->pixels()[0], 200) << "a newly set action must read its frame";
}

TEST_F(TargetTest, TargetsDrawnTogetherShowWhatEachDrawnAloneShowed)
{
    // Three targets of one action list, drawn as the round controller draws
    // them (each told which were drawn before it), beside three rectangles
    // drawn the plain way: the frame each target shows read into a buffer
    // of its own and uploaded to a texture of its own. In step, apart and in
    // step again, every draw must put the same pixels on the window, and
    // each target's buffer (what its hit test reads) must hold its frame.
    manager_ = ActionManager::create("Target");
    ASSERT_TRUE(manager_);
    std::shared_ptr<Action> video = manager_->video();
    ASSERT_TRUE(video);
    constexpr int N = 3, W = 12, H = 120;
    const int mineX[N] = {2, 16, 30}, theirsX[N] = {66, 80, 94};
    std::vector<std::shared_ptr<Target>> targets;
    std::vector<engine::SpriteBatch*> plain;
    for (int i = 0; i < N; ++i)
    {
        targets.push_back(Target::create(manager_, engine::FloatRect(float(mineX[i]), 4, W, H)));
        ASSERT_TRUE(targets.back());
        engine::Texture* texture = engine::Texture::create(engine::Texture::RGBA, FW, FH, nullptr, false,
                                                           engine::Texture::TEXTURE_2D);
        plain.push_back(engine::SpriteBatch::create(texture));
        texture->drop();
    }
    Bytes reference(video->frameBytes(), 0);

    struct Step
    {
        const char* actions[N]; // set before the draws, nullptr keeps the action
        float dt;
        int draws;
    };
    const float tick = 1.0f / 120.0f;
    const Step steps[] = {
        {{nullptr, nullptr, nullptr}, tick, 2},
        {{"TurnOn", "TurnOn", "TurnOn"}, tick, 20}, // in step through the turn
        {{nullptr, "Flash", nullptr}, tick, 10},    // the middle one apart
        {{"TurnOff", nullptr, "TurnOn"}, tick, 8},  // all three apart
        {{"TurnOn", "TurnOn", "TurnOn"}, 0.1f, 5},  // in step again, long frames
    };
    int draws = 0;
    for (const Step& step : steps)
    {
        for (int i = 0; i < N; ++i)
        {
            if (step.actions[i] != nullptr)
            {
                ASSERT_TRUE(targets[i]->setAction(step.actions[i])) << step.actions[i];
            }
        }
        for (int d = 0; d < step.draws; ++d, ++draws)
        {
            glClear(GL_COLOR_BUFFER_BIT);
            const Target* before[N] = {};
            for (int i = 0; i < N; ++i)
            {
                targets[i]->draw(step.dt, before, std::size_t(i));
                before[i] = targets[i].get();
            }
            for (int i = 0; i < N; ++i)
            {
                ASSERT_TRUE(video->readFrame(targets[i]->shownFrame(), reference.data()));
                ASSERT_TRUE(targets[i]->pixels() == reference)
                    << "draw " << draws << ", target " << i << " (frame " << targets[i]->shownFrame()
                    << "): the buffer holds frame " << frameInBuffer(*targets[i]);
                plain[i]->batchSampler()->texture()->replacePixels(reference.data());
                plain[i]->beginBatch();
                plain[i]->drawSprite(float(theirsX[i]), 4, W, H, 0.0f, 1.0f, 1.0f, 0.0f,
                                     engine::Vector4::one());
                plain[i]->endBatch();
            }
            const std::vector<RGBA> window = ctx->pixels(128, 128);
            for (int i = 0; i < N; ++i)
                for (int y = 4; y < 4 + H; ++y)
                    for (int x = 0; x < W; ++x)
                        ASSERT_EQ(window[size_t(y) * 128 + mineX[i] + x],
                                  window[size_t(y) * 128 + theirsX[i] + x])
                            << "draw " << draws << ", target " << i << " (" << targets[i]->currentAction
                            << ", frame " << targets[i]->shownFrame() << ") differs at " << x << ", " << y;
        }
    }
    for (engine::SpriteBatch* batch : plain)
        batch->drop();

    // A frame another target read since this one's action was set is taken
    // from it, not read again: a byte of the frame file changed between the
    // two draws does not reach the second. A target whose action is set
    // after that read reads the frame itself.
    ASSERT_FALSE(video->isCompressed(9));
    for (int i = 0; i < N; ++i)
        ASSERT_TRUE(targets[i]->setAction("TurnOn"));
    targets[0]->draw(7.5f / 30.0f, nullptr, 0);
    ASSERT_EQ(targets[0]->shownFrame(), 9);
    ASSERT_TRUE(overwriteFirstByteOfFrame(9, char(200)));
    const Target* first[1] = {targets[0].get()};
    targets[1]->draw(7.5f / 30.0f, first, 1);
    EXPECT_EQ(targets[1]->pixels()[0], 9 * 8) << "the frame the first target read was read again";
    ASSERT_TRUE(targets[2]->setAction("TurnOn"));
    targets[2]->draw(7.5f / 30.0f, first, 1);
    EXPECT_EQ(targets[2]->pixels()[0], 200) << "a target whose action was set after the read took it";
}

TEST_F(TargetTest, DrawnPictureIsUprightInItsRectangle)
{
    // Twice the frame size, so each frame pixel covers 2 x 2 screen pixels;
    // the window is 128 high, so only the top of the picture is on it.
    auto target = makeTarget(engine::FloatRect(10, 10, FW * 2, FH * 2));
    ASSERT_TRUE(target->setAction("TurnOn"));
    target->draw(1.0f); // frame 11
    struct Case
    {
        const char* what;
        int x, y;
        RGBA colour;
    };
    const Case cases[] = {
        {"upper half, left", 14, 20, {88, 200, 30, 255}},
        {"upper half, right", 46, 100, {88, 200, 30, 255}},
        {"transparent stripe", 10 + 2 * StripeFrom + 3, 40, {0, 0, 0, 0}},
        {"left of the rectangle", 6, 40, {0, 0, 0, 0}},
        {"right of the rectangle", 54, 40, {0, 0, 0, 0}},
        {"above the rectangle", 20, 6, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(pixel(c.x, c.y), c.colour, 3)) << c.what << ": got " << pixel(c.x, c.y);

    // The lower half of the picture appears below the middle of the rectangle.
    auto low = makeTarget(engine::FloatRect(60, -75, FW / 2, FH / 2));
    ASSERT_TRUE(low->setAction("TurnOn"));
    low->draw(1.0f);
    EXPECT_TRUE(near(pixel(62, 10), RGBA{88, 60, 30, 255}, 3)) << "got " << pixel(62, 10);
}

} // namespace
