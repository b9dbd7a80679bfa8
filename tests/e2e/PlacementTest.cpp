// Target placement through the real program: every lane's target facing the
// operator while placing and back at rest after leaving, "Size (%)"
// following the scale, the mouse wheel and a drag, "Reset", the targets kept
// on the canvas, and arrow-key chords typed while the program could not
// keep up.

#include "tests/e2e/harness/E2EFixture.h"

#include <cstdlib>

namespace e2e
{
namespace
{

float optionFloat(const std::string& file, const std::string& key)
{
    return std::strtof(optionValue(file, key).c_str(), nullptr);
}

// Pixels of the rectangle that differ between two screenshots.
int changedPixels(const Image& a, const Image& b, const Rect& r)
{
    int count = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
            if (std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                    std::abs(a.rgb[i + 2] - b.rgb[i + 2]) >
                60)
                ++count;
        }
    return count;
}

class PlacementTest : public ProgramTest
{
protected:
    int openTargets()
    {
        // The title screen keeps its buttons off the targets wherever they
        // were placed: click where it put them.
        const size_t before = program->trace().size();
        EXPECT_TRUE(program->clickCentre(titleLayout().control("Target")));
        return program->waitForTrace("screen TargetMenu", StepTimeoutMs, before);
    }

    // Leaves with "Apply" and returns the saved Options.ini.
    std::string applyAndRead()
    {
        const Layout targets(installation.programDir(), "TargetMenu.xml");
        const size_t before = program->trace().size();
        EXPECT_TRUE(program->clickCentre(targets.control("Apply")));
        EXPECT_GE(program->waitForTrace("options saved", StepTimeoutMs, before), 0);
        EXPECT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, before), 0);
        return installation.read(installation.programPath("Options/Options.ini"));
    }
};

TEST_F(PlacementTest, EveryLaneFacesTheOperatorWhilePlacingAndRestsAfterEitherButton)
{
    installation.writeOptions(3, false, 0.17f, 0.0f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const Layout targets(installation.programDir(), "TargetMenu.xml");
    // The lower half of each of the three lanes, where the targets stand
    // (700 - 0.56 x 610 = 357 up to 700) and no control of the screen lies.
    const float laneWidth = 1280.0f / 3.0f;
    auto lane = [&](int i) {
        return Rect{laneWidth * static_cast<float>(i) + 60.0f, 380.0f, laneWidth - 120.0f, 220.0f};
    };

    const Image resting = program->stillScreenshot();
    ASSERT_FALSE(resting.empty()) << "the title screen never stood still";
    keep(resting, "resting");
    for (const char* leave : {"Apply", "Cancel"})
    {
        SCOPED_TRACE(leave);
        const int shown = openTargets();
        ASSERT_GE(shown, 0);
        const Image placing = program->stillScreenshot();
        ASSERT_FALSE(placing.empty()) << "the targets never stopped turning";
        keep(placing, std::string("placing-") + leave);
        for (int i = 0; i < 3; ++i)
            EXPECT_GT(changedPixels(resting, placing, lane(i)), 4000)
                << "lane " << i + 1 << " shows no target facing the operator";

        ASSERT_TRUE(program->clickCentre(targets.control(leave)));
        ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, static_cast<size_t>(shown)), 0);
        const Image after = program->stillScreenshot();
        ASSERT_FALSE(after.empty()) << "the targets never stopped turning";
        keep(after, std::string("after-") + leave);
        for (int i = 0; i < 3; ++i)
            EXPECT_LT(changedPixels(resting, after, lane(i)), 200) << "lane " << i + 1 << " is not at rest";
    }
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(PlacementTest, TheWheelScalesADragMovesTheSizeFollowsAndResetRestoresTheDefaults)
{
    installation.writeOptions(1, false, 0.17f, 0.0f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const Layout targets(installation.programDir(), "TargetMenu.xml");
    // "TargetScale" is a centred label: its digits stand around its anchor.
    const Rect percent = targets.control("TargetScale");
    const Rect digits{percent.x - 60, percent.y - 26, 120, 52};

    int shown = openTargets();
    ASSERT_GE(shown, 0);
    ASSERT_TRUE(program->settleFrames());
    const Image before = program->screenshot();
    // Five notches away from the operator, over the empty canvas.
    ASSERT_TRUE(program->pointerTo(900.0f, 450.0f));
    ASSERT_TRUE(program->xdotool({"click", "--repeat", "5", "--delay", "30", "4"}));
    ASSERT_TRUE(program->settleFrames());
    const Image scaled = program->screenshot();
    keep(scaled, "scaled");
    EXPECT_GT(changedPixels(before, scaled, digits), 50) << "\"Size (%)\" did not follow the wheel";
    // A drag 50 pixels up, in one go: the frame probes are camera shots,
    // which click (and so end a drag) wherever they land.
    std::vector<std::string> drag = {"mousedown", "1"};
    for (const float y : {425.0f, 400.0f})
        drag.insert(drag.end(),
                    {"sleep", "0.3", "mousemove", "--window", "WINDOW",
                     std::to_string(program->toWindowX(900.0f)), std::to_string(program->toWindowY(y))});
    drag.insert(drag.end(), {"sleep", "0.3", "mouseup", "1"});
    ASSERT_TRUE(program->xdotool(drag));
    ASSERT_TRUE(program->settleFrames());
    std::string file = applyAndRead();
    EXPECT_FLOAT_EQ(optionFloat(file, "TargetScale"), 0.613380f) << file;
    EXPECT_FLOAT_EQ(optionFloat(file, "TargetPosition"), 650.0f) << file;

    // Far up and far larger: the targets stop at the canvas's top edge.
    shown = openTargets();
    ASSERT_GE(shown, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(program->keyWithHeld({"ctrl", "shift"}, "Up"));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(program->keyWithHeld({"ctrl", "shift"}, "Left"));
    ASSERT_TRUE(program->settleFrames());
    keep(program->screenshot(), "largest");
    file = applyAndRead();
    const float scale = optionFloat(file, "TargetScale");
    EXPECT_NEAR(scale, 720.0f / 610.0f, 1e-4f) << "the target is not as tall as the canvas: " << file;
    EXPECT_NEAR(optionFloat(file, "TargetPosition"), 720.0f, 1e-3f) << file;

    shown = openTargets();
    ASSERT_GE(shown, 0);
    ASSERT_TRUE(program->clickCentre(targets.control("Reset")));
    ASSERT_TRUE(program->settleFrames());
    file = applyAndRead();
    EXPECT_EQ(optionValue(file, "TargetPosition"), "700.000000") << file;
    EXPECT_EQ(optionValue(file, "TargetScale"), "0.563380") << file;
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(PlacementTest, ChordsTypedWhileTheProgramCannotKeepUpStepByTheModifiersOfTheirPress)
{
    installation.writeOptions(1, false, 0.17f, 0.0f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const int shown = openTargets();
    ASSERT_GE(shown, 0);
    ASSERT_TRUE(program->settleFrames());
    ASSERT_TRUE(program->xdotool({"windowfocus", "WINDOW"}));

    // Three Ctrl+Up and a Shift+Down typed while the program stands still:
    // when it runs again every modifier has long been let go.
    ASSERT_TRUE(program->pause());
    const bool typed =
        program->xdotool({"key", "--delay", "20", "ctrl+Up", "ctrl+Up", "ctrl+Up", "shift+Down"});
    ASSERT_TRUE(program->resume());
    ASSERT_TRUE(typed);
    ASSERT_TRUE(program->settleFrames());
    const std::string file = applyAndRead();
    EXPECT_EQ(optionValue(file, "TargetPosition"), "705.000000") << "700 - 3 x 5 + 20 expected: " << file;
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

} // namespace
} // namespace e2e
