// The target placement screen on the real round controller: show turns every
// lane's target to face the operator and remembers the placement, the arrow
// keys step with the modifier state recorded with the key press, the wheel
// and a drag change scale and position, the targets stay wholly on the
// canvas, the percentage follows the scale, and Apply, Reset and Cancel keep,
// reset or restore, leaving the targets at rest.

#include "screens/TargetScreen.h"
#include "drill/Target.h"
#include "framework/PlatformKeys.h"
#include "gui/GUILabel.h"
#include "gui/GUILayer.h"
#include "screens/TitleScreen.h"
#include "tests/screens/ScreenFixture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace screentest;

namespace
{

const int vkLeft = 37, vkUp = 38, vkRight = 39, vkDown = 40;
const std::uint32_t none = 0, ctrl = engine::KEY_PARAM_CONTROL, shift = engine::KEY_PARAM_SHIFT;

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
    TargetScreen& screen() { return *drill().targetScreen(); }

    // Every target in use, wholly on the 1280 x 720 canvas.
    void expectOnCanvas(const std::string& what)
    {
        for (int i = 0; i < drill().targetsInUse(); ++i)
        {
            const engine::FloatRect& r = drill().targets()[static_cast<size_t>(i)]->destination;
            EXPECT_GE(r.x, 0.0f) << what << " target " << i;
            EXPECT_GE(r.y, 0.0f) << what << " target " << i;
            EXPECT_LE(r.right(), 1280.0f) << what << " target " << i;
            EXPECT_LE(r.bottom(), 720.0f) << what << " target " << i;
        }
    }
};

TEST_F(TargetScreenTest, ShowTurnsEveryLaneToFaceTheOperatorAndShowsTheScaleInPercent)
{
    drill().setShooterCount(3);
    setCursorVisible(false);
    screen().show();
    EXPECT_EQ(drill().shooterCount(), 3) << "every lane is placed, not a single target";
    EXPECT_EQ(drill().targetsInUse(), 3);
    for (const auto& target : drill().targets())
        EXPECT_EQ(target->currentAction, "TurnOn");
    EXPECT_EQ(currentRoot(), screen().getRoot());
    EXPECT_TRUE(cursorVisible());
    EXPECT_FLOAT_EQ(drill().targetScale(), 0.5633803f) << "the default scale";
    EXPECT_EQ(screen().getRoot()->getText("TargetScale"), "56");
    EXPECT_FLOAT_EQ(drill().targets()[2]->destination.x, 1280.0f / 3.0f * 2.5f - 0.5633803f * 142.0f);

    // Truncated toward zero from the float product; a scale from a broken
    // Options.ini is brought onto the canvas first.
    drill().setShooterCount(1);
    const std::pair<float, const char*> cases[] = {
        {0.57f, "57"}, {0.999f, "99"}, {0.1f, "10"}, {0.01f, "10"}, {1e30f, "118"}};
    for (const auto& c : cases)
    {
        drill().setTargetScale(c.first);
        screen().show();
        EXPECT_EQ(screen().getRoot()->getText("TargetScale"), c.second) << c.first;
    }
}

TEST_F(TargetScreenTest, ArrowKeysStepWithTheModifiersRecordedAtThePress)
{
    struct Case
    {
        std::uint32_t modifiers;
        int key;
        float positionChange;
        float scaleStep;
    };
    const float ctrlScale = floatFromBits(0x3D4CCCCCu);
    const Case cases[] = {
        {none, vkUp, -1.0f, 0.0f},
        {ctrl, vkUp, -5.0f, 0.0f},
        {shift, vkUp, -20.0f, 0.0f},
        {ctrl | shift, vkUp, -100.0f, 0.0f},
        {none, vkDown, 1.0f, 0.0f},
        {ctrl | shift, vkDown, 100.0f, 0.0f},
        {none, vkLeft, 0.0f, 0.01f},
        {ctrl, vkLeft, 0.0f, ctrlScale},
        {shift, vkRight, 0.0f, -0.01f * 20.0f},
        {ctrl | shift, vkRight, 0.0f, -(ctrlScale * 20.0f)},
        {none, 'A', 0.0f, 0.0f},            // other keys go to the layer only
        {none, 0x8000 | vkUp, -1.0f, 0.0f}, // only the low 15 bits count
    };
    EXPECT_EQ(ctrlScale * 20.0f, 0.99999994f);
    drill().setShooterCount(1);
    screen().show();
    for (const Case& c : cases)
    {
        SCOPED_TRACE("key " + std::to_string(c.key) + " modifiers " + std::to_string(c.modifiers));
        // Moves start small and high, scale steps large and low, so no
        // step meets an edge of the canvas.
        const float position = c.scaleStep == 0.0f ? 600.0f : 720.0f;
        const float scale = c.scaleStep == 0.0f ? 0.5f : 1.1f;
        drill().setTargetPosition(position);
        drill().setTargetScale(scale);
        const bool handled = screen().keyDown(c.key, c.modifiers);
        EXPECT_FALSE(handled) << "nothing on this screen takes keys, and Left and Right are never passed on";
        EXPECT_EQ(drill().targetPosition(), position + c.positionChange);
        EXPECT_EQ(drill().targetScale(), scale + c.scaleStep);
    }
}

TEST_F(TargetScreenTest, TheTargetsStayWhollyOnTheCanvasAtEveryShooterCount)
{
    for (int shooters = 1; shooters <= 5; ++shooters)
    {
        const std::string what = std::to_string(shooters) + " shooters";
        drill().setShooterCount(shooters);
        drill().setTargetPosition(700.0f);
        drill().setTargetScale(0.5633803f);
        screen().show();
        for (int i = 0; i < 5; ++i)
            screen().keyDown(vkLeft, ctrl | shift);
        expectOnCanvas(what + ", grown");
        EXPECT_FLOAT_EQ(drill().targetScale(), TargetScreen::largestScaleOnCanvas(shooters)) << what;
        if (shooters <= 3) // their height, not their width, meets the canvas first
        {
            EXPECT_FLOAT_EQ(drill().targets()[0]->destination.y, 0.0f) << what << ": grown to the top edge";
        }
        for (int i = 0; i < 10; ++i)
            screen().keyDown(vkRight, ctrl | shift);
        EXPECT_FLOAT_EQ(drill().targetScale(), 0.1f) << what;
        for (int i = 0; i < 10; ++i)
            screen().keyDown(vkUp, ctrl | shift);
        expectOnCanvas(what + ", moved up");
        EXPECT_FLOAT_EQ(drill().targets()[0]->destination.y, 0.0f) << what;
        for (int i = 0; i < 10; ++i)
            screen().keyDown(vkDown, ctrl | shift);
        expectOnCanvas(what + ", moved down");
        EXPECT_EQ(drill().targetPosition(), 720.0f) << what;
    }
    // Five lanes are narrower than the canvas is high.
    EXPECT_FLOAT_EQ(TargetScreen::largestScaleOnCanvas(5), 256.0f / 284.0f);
    EXPECT_FLOAT_EQ(TargetScreen::largestScaleOnCanvas(1), 720.0f / 610.0f);
}

TEST_F(TargetScreenTest, TheWheelScalesADragMovesAndThePercentageFollows)
{
    drill().setShooterCount(2);
    drill().setTargetPosition(700.0f);
    drill().setTargetScale(0.5f);
    screen().show();
    screen().wheel(5);
    EXPECT_FLOAT_EQ(drill().targetScale(), 0.55f);
    EXPECT_EQ(screen().getRoot()->getText("TargetScale"), "55");
    screen().wheel(-20);
    EXPECT_FLOAT_EQ(drill().targetScale(), 0.35f);
    EXPECT_EQ(screen().getRoot()->getText("TargetScale"), "35");
    screen().keyDown(vkLeft, shift);
    EXPECT_EQ(screen().getRoot()->getText("TargetScale"), "55");

    screen().dragTo(100.0f);
    EXPECT_EQ(drill().targetPosition(), 700.0f) << "a move without a press drags nothing";
    screen().beginDrag(400.0f);
    screen().dragTo(350.0f);
    EXPECT_EQ(drill().targetPosition(), 650.0f);
    EXPECT_EQ(drill().targets()[1]->destination.bottom(), 650.0f);
    screen().dragTo(0.0f);
    expectOnCanvas("dragged to the top");
    screen().endDrag();
    const float position = drill().targetPosition();
    screen().dragTo(500.0f);
    EXPECT_EQ(drill().targetPosition(), position) << "the drag ended with the release";
}

TEST_F(TargetScreenTest, CancelRestoresPlacementAndShooterCountAndRestsTheTargets)
{
    drill().setShooterCount(3);
    drill().setTargetPosition(650.0f);
    drill().setTargetScale(0.5f);
    drill().setScreenState(ScreenState::TargetMenu);
    screen().show();
    screen().keyDown(vkUp, shift);
    screen().keyDown(vkLeft, shift);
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
    for (const auto& target : drill().targets())
        EXPECT_EQ(target->currentAction, "Off") << "targets at rest after leaving";
    EXPECT_FALSE(fs::exists(folder() / "Options" / "Options.ini")) << "Cancel saves nothing";
}

TEST_F(TargetScreenTest, ResetBringsBackTheDefaultPlacement)
{
    drill().setShooterCount(2);
    drill().setTargetPosition(500.0f);
    drill().setTargetScale(0.9f);
    screen().show();
    click("Reset");
    screen().update();
    EXPECT_EQ(drill().targetPosition(), 700.0f);
    EXPECT_FLOAT_EQ(drill().targetScale(), 0.5633803f);
    EXPECT_EQ(screen().getRoot()->getText("TargetScale"), "56");
    EXPECT_EQ(currentRoot(), screen().getRoot()) << "Reset stays on the screen";
    EXPECT_EQ(traceCount("options saved"), 0u) << "Reset saves nothing by itself";
}

TEST_F(TargetScreenTest, EnterAppliesAndEscapeCancels)
{
    struct Case
    {
        int key;
        float position;
        size_t saves;
    };
    const Case cases[] = {{13, 695.0f, 1u}, {27, 700.0f, 0u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const size_t before = traceCount("options saved");
        drill().setTargetPosition(700.0f);
        drill().setScreenState(ScreenState::TargetMenu);
        screen().show();
        screen().keyDown(vkUp, ctrl);
        EXPECT_TRUE(screen().keyDown(c.key, none));
        screen().update();
        EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
        EXPECT_EQ(drill().targetPosition(), c.position);
        EXPECT_EQ(traceCount("options saved") - before, c.saves);
        EXPECT_EQ(drill().targets()[0]->currentAction, "Off");
    }
}

TEST_F(TargetScreenTest, ApplyKeepsAndSavesThePlacementAndRestoresTheShooterCount)
{
    drill().setShooterCount(4);
    drill().setTargetPosition(700.0f);
    drill().setTargetScale(0.5f);
    drill().setScreenState(ScreenState::TargetMenu);
    screen().show();
    screen().keyDown(vkDown, ctrl);
    screen().keyDown(vkRight, ctrl);
    const float scale = drill().targetScale();

    click("Apply");
    screen().update();
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
    EXPECT_EQ(currentRoot(), drill().titleScreen()->getRoot());
    EXPECT_EQ(drill().targetPosition(), 705.0f);
    EXPECT_EQ(drill().targetScale(), scale);
    EXPECT_EQ(drill().shooterCount(), 4);
    for (const auto& target : drill().targets())
        EXPECT_EQ(target->currentAction, "Off") << "targets at rest after leaving";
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

TEST_F(TargetScreenTest, TheInstructionsStayReadableOverARaisedTarget)
{
    // One target as large as the canvas takes, raised to the top: its white
    // face stands behind every line of the instructions.
    drill().setScreenState(ScreenState::TargetMenu);
    screen().show();
    drill().update(16.0f);
    for (int i = 0; i < 3; ++i)
        screen().keyDown(vkLeft, ctrl | shift);
    for (int i = 0; i < 10; ++i)
        screen().keyDown(vkUp, ctrl | shift);
    ASSERT_FLOAT_EQ(drill().targets()[0]->destination.y, 0.0f);
    for (int i = 0; i < 30; ++i)
    {
        drill().update(100.0f);
        drill().render(100.0f);
    }
    std::vector<std::uint8_t> rgba(1280u * 720u * 4u);
    glReadPixels(0, 0, 1280, 720, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (const char* keep = std::getenv("DRAWDRILL_KEEP_SHOTS"))
    {
        std::ofstream out(std::string(keep) + "/placement.ppm", std::ios::binary);
        out << "P6\n1280 720\n255\n";
        for (int y = 719; y >= 0; --y)
            for (int x = 0; x < 1280; ++x)
                out.write(reinterpret_cast<const char*>(&rgba[(static_cast<size_t>(y) * 1280 + x) * 4]), 3);
    }
    auto luma = [&rgba](int x, int y)
    {
        const std::uint8_t* p = &rgba[(static_cast<size_t>(719 - y) * 1280 + static_cast<size_t>(x)) * 4];
        return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
    };
    int lines = 0;
    const GUILayer& layer = *screen().getLayer();
    for (size_t i = 0; i < layer.getChildCount(); ++i)
    {
        const auto* label = dynamic_cast<const GUILabel*>(layer.getChild(i));
        if (label == nullptr || label->getText().empty() || label->getName() == "TargetScale")
            continue;
        // Over the target's face: the middle of the line, where the target
        // stands.
        const engine::FloatRect text = label->textRect();
        const engine::FloatRect target = drill().targets()[0]->destination;
        const int x0 = static_cast<int>(std::max(text.x, target.x + 10.0f));
        const int x1 = static_cast<int>(std::min(text.x + text.width, target.x + target.width - 10.0f));
        ASSERT_LT(x0, x1) << label->getText() << " does not cross the target";
        std::vector<int> values;
        for (int y = static_cast<int>(text.y); y < static_cast<int>(text.y + text.height); ++y)
            for (int x = x0; x < x1; ++x)
                values.push_back(luma(x, y));
        std::sort(values.begin(), values.end());
        // The ground between the letters is dark, the letters bright.
        const int ground = values[values.size() / 2];
        const int letters = values[values.size() * 97 / 100];
        EXPECT_LT(ground, 90) << "\"" << label->getText() << "\": the ground behind it is bright";
        EXPECT_GT(letters - ground, 140) << "\"" << label->getText() << "\": too little contrast";
        ++lines;
    }
    EXPECT_GE(lines, 5) << "the instructions were not found";
}
