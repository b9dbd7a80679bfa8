// test-deps: drawdrill_screens drawdrill_app
// The target placement screen on the real round controller: show lays out
// one target and remembers the placement, the arrow keys step with the
// modifier keys as the window system reports them (set through SDL's key
// state), the scale stays within 0.1 and 2.0, and Apply and Cancel keep or
// restore.

#include "screens/TargetScreen.h"
#include "drill/Target.h"
#include "screens/TitleScreen.h"
#include "tests/screens/ScreenFixture.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

using namespace screentest;

namespace
{

const int vkLeft = 37, vkUp = 38, vkRight = 39, vkDown = 40;

float floatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

class TargetScreenTest : public ScreenTest
{
protected:
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        ScreenTest::TearDown();
    }

    TargetScreen& screen() { return *drill().targetScreen(); }
};

TEST_F(TargetScreenTest, ShowPlacesOneTargetAndShowsTheScaleInPercent)
{
    drill().setShooterCount(3);
    drill().setLayoutPending(false);
    setCursorVisible(false);
    screen().show();
    EXPECT_EQ(drill().shooterCount(), 1);
    EXPECT_TRUE(drill().layoutPending());
    EXPECT_EQ(currentRoot(), screen().getRoot());
    EXPECT_TRUE(cursorVisible());
    EXPECT_FLOAT_EQ(drill().targetScale(), 0.5633803f) << "the default scale";
    EXPECT_EQ(screen().getRoot()->getText("TargetScale"), "56");

    // Truncated toward zero from the float product; a scale from a broken
    // Options.ini still gives a number.
    const std::pair<float, const char*> cases[] = {
        {0.57f, "57"}, {0.999f, "99"}, {2.0f, "200"}, {0.1f, "10"}, {1e30f, "2147483647"}};
    for (const auto& c : cases)
    {
        drill().setTargetScale(c.first);
        screen().show();
        EXPECT_EQ(screen().getRoot()->getText("TargetScale"), c.second) << c.first;
    }
}

TEST_F(TargetScreenTest, ArrowKeysStepWithTheModifiersHeldAtThatMoment)
{
    struct Case
    {
        SDL_Keymod modifiers;
        int key;
        float positionChange;
        float scaleStep;
    };
    const float ctrlScale = floatFromBits(0x3D4CCCCCu);
    const Case cases[] = {
        {KMOD_NONE, vkUp, -1.0f, 0.0f},
        {KMOD_LCTRL, vkUp, -5.0f, 0.0f},
        {KMOD_LSHIFT, vkUp, -20.0f, 0.0f},
        {SDL_Keymod(KMOD_RCTRL | KMOD_RSHIFT), vkUp, -100.0f, 0.0f},
        {KMOD_NONE, vkDown, 1.0f, 0.0f},
        {SDL_Keymod(KMOD_LCTRL | KMOD_LSHIFT), vkDown, 100.0f, 0.0f},
        {KMOD_NONE, vkLeft, 0.0f, 0.01f},
        {KMOD_LCTRL, vkLeft, 0.0f, ctrlScale},
        {KMOD_LSHIFT, vkRight, 0.0f, -0.01f * 20.0f},
        {SDL_Keymod(KMOD_LCTRL | KMOD_LSHIFT), vkRight, 0.0f, -(ctrlScale * 20.0f)},
        {KMOD_NONE, 'A', 0.0f, 0.0f},            // other keys go to the layer only
        {KMOD_NONE, 0x8000 | vkUp, -1.0f, 0.0f}, // only the low 15 bits count
    };
    EXPECT_EQ(ctrlScale * 20.0f, 0.99999994f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("key " + std::to_string(c.key) + " modifiers " + std::to_string(c.modifiers));
        drill().setTargetPosition(500.0f);
        drill().setTargetScale(1.5f);
        SDL_SetModState(c.modifiers);
        const bool handled = screen().keyDown(c.key);
        EXPECT_FALSE(handled) << "nothing on this screen takes keys, and Left and Right are never passed on";
        EXPECT_EQ(drill().targetPosition(), 500.0f + c.positionChange);
        EXPECT_EQ(drill().targetScale(), 1.5f + c.scaleStep);
    }
}

TEST_F(TargetScreenTest, TheScaleStopsAtTwoAndAtATenth)
{
    struct Case
    {
        float start;
        int key;
        float expected;
    };
    const Case cases[] = {
        {1.995f, vkLeft, 2.0f},
        {2.0f, vkLeft, 2.0f},
        {0.105f, vkRight, 0.1f},
        {0.1f, vkRight, 0.1f},
    };
    SDL_SetModState(KMOD_NONE);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        drill().setTargetScale(c.start);
        screen().keyDown(c.key);
        EXPECT_EQ(drill().targetScale(), c.expected);
    }
}

TEST_F(TargetScreenTest, TheArrowKeysMoveTheTargetOnTheCanvas)
{
    screen().show();
    drill().setPracticeMode(false);
    drill().layoutTargets();
    const engine::FloatRect before = drill().targets()[0]->destination;
    SDL_SetModState(KMOD_LCTRL);
    screen().keyDown(vkUp);
    screen().keyDown(vkLeft);
    const engine::FloatRect after = drill().targets()[0]->destination;
    EXPECT_EQ(after.bottom(), before.bottom() - 5.0f);
    EXPECT_GT(after.height, before.height);
    EXPECT_EQ(screen().getRoot()->getText("TargetScale"), "56") << "the percentage follows only show()";
}

TEST_F(TargetScreenTest, CancelRestoresPlacementAndShooterCount)
{
    drill().setShooterCount(3);
    drill().setTargetPosition(650.0f);
    drill().setTargetScale(0.5f);
    drill().setScreenState(ScreenState::TargetMenu);
    screen().show();
    SDL_SetModState(KMOD_LSHIFT);
    screen().keyDown(vkUp);
    screen().keyDown(vkLeft);
    ASSERT_NE(drill().targetPosition(), 650.0f);

    post("Cancel", Pressed);
    screen().update();
    EXPECT_EQ(drill().screenState(), ScreenState::TargetMenu);

    post("Cancel", Released);
    screen().update();
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
    EXPECT_EQ(currentRoot(), drill().titleScreen()->getRoot());
    EXPECT_EQ(drill().targetPosition(), 650.0f);
    EXPECT_EQ(drill().targetScale(), 0.5f);
    EXPECT_EQ(drill().shooterCount(), 3);
    EXPECT_TRUE(drill().layoutPending());
    EXPECT_FALSE(fs::exists(folder() / "Options" / "Options.ini")) << "Cancel saves nothing";
}

TEST_F(TargetScreenTest, ApplyKeepsAndSavesThePlacementAndRestoresTheShooterCount)
{
    drill().setShooterCount(4);
    drill().setTargetPosition(700.0f);
    drill().setTargetScale(0.5f);
    drill().setScreenState(ScreenState::TargetMenu);
    screen().show();
    SDL_SetModState(KMOD_LCTRL);
    screen().keyDown(vkDown);
    screen().keyDown(vkRight);
    const float scale = drill().targetScale();

    click("Apply");
    screen().update();
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
    EXPECT_EQ(currentRoot(), drill().titleScreen()->getRoot());
    EXPECT_EQ(drill().targetPosition(), 705.0f);
    EXPECT_EQ(drill().targetScale(), scale);
    EXPECT_EQ(drill().shooterCount(), 4) << "the operator's count comes back with the new placement";
    auto saved = reloadedOptions();
    EXPECT_NEAR(saved->TargetPosition, 705.0f, 1e-3f);
    EXPECT_NEAR(saved->TargetScale, scale, 1e-5f);
    EXPECT_EQ(traceCount("options saved"), 1u);
}

TEST_F(TargetScreenTest, ApplyThatCannotSaveIsTracedAsFailedAndKeepsThePlacement)
{
    // A folder where the file should be: it cannot be replaced.
    fs::create_directories(folder() / "Options" / "Options.ini" / "inside");
    drill().setTargetPosition(700.0f);
    drill().setScreenState(ScreenState::TargetMenu);
    screen().show();
    drill().setTargetPosition(703.0f);

    click("Apply");
    screen().update();
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
    EXPECT_EQ(drill().targetPosition(), 703.0f) << "the placement holds for the run";
    EXPECT_EQ(traceCount("options save failed"), 1u);
    EXPECT_EQ(traceCount("options saved"), 0u);
    EXPECT_NE(logText().find("Error: Unable to write camera settings file."), std::string::npos) << logText();
}
