#pragma once
// The common start of every end-to-end test: its own installation, its own
// X server, its own shot ring, and the program brought up to its title
// screen. Each test case runs in its own process under CTest, so cases that
// share nothing may run side by side.

#include "tests/e2e/harness/E2EHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace e2e
{

// Generous bounds for one step of a sanitizer build on a software renderer;
// a step that needs longer has failed.
constexpr int StartTimeoutMs = 30000;
constexpr int StepTimeoutMs = 15000;
// The drill adds a random 2 to 5 s to the StartDelay of Options.ini before
// the targets turn. Tests that only need a round to begin write this
// StartDelay, which takes 1.9 s off that wait (the drill never turns the
// targets when the sum is not above 0, so the random part's 2 s bound it).
constexpr float QuickStartDelay = -1.9f;
constexpr int RoundStartTimeoutMs = 5000 + StepTimeoutMs;

// The targets' scale and the canvas row their feet stand on when the
// options file says nothing else.
constexpr float DefaultScale = 0.5633803f;
constexpr float DefaultPosition = 700.0f;

// A point that scores on target i (from 0) of n: its centre column, a fifth
// of the way down its picture (the scoring rows are the upper part), in
// window pixels (the TestMode window is the canvas, 1280 x 720).
inline void scoringPoint(int i, int n, int* x, int* y, float scale = DefaultScale,
                         float position = DefaultPosition)
{
    const float height = scale * 610.0f;
    *x = static_cast<int>((static_cast<float>(i) + 0.5f) * 1280.0f / static_cast<float>(n));
    *y = static_cast<int>(position - height + 0.2f * height);
}

// The canvas x of the centre of target i (from 0) of n, its lane's middle:
// where the result screen stands shooter i's column.
inline float laneCentre(int i, int n)
{
    return (static_cast<float>(i) + 0.5f) * 1280.0f / static_cast<float>(n);
}

// A part of shooter i's (from 1) column on the result screen ("Time",
// "Label", "Outcome", "Fastest", "FalseStart") where the screen stands it
// with n shooters: the layout's row, over the shooter's own lane.
inline Rect resultColumn(const Layout& layout, const std::string& part, int i, int n)
{
    Rect r = layout.control(part + std::to_string(i));
    r.x = laneCentre(i - 1, n);
    return r;
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(installation.ready())
            << "the program folder could not be copied from " << DRAWDRILL_PROGRAM_DIR;
        ASSERT_TRUE(display.running()) << "Xvfb did not start";
        program = std::make_unique<Program>(installation, display, uniqueShmName());
    }

    void TearDown() override
    {
        if (HasFailure() && program)
            ADD_FAILURE() << program->failureReport();
        program.reset();
    }

    // Starts the program and waits for its title screen and window.
    void startToMenu(const std::vector<std::string>& arguments = {"TestMode"})
    {
        const size_t before = program->trace().size();
        ASSERT_TRUE(program->start(arguments)) << "the program could not be started";
        ASSERT_GE(program->waitForTrace("screen MainMenu", StartTimeoutMs, before), 0)
            << "the title screen never came";
        ASSERT_TRUE(program->findWindow()) << "no window titled Drawdrill";
    }

    // The title screen's controls where it put them. It moves its buttons
    // off the targets in its frames after "screen MainMenu", whenever the
    // shooter count or a written placement asks for another place; a click
    // before those frames would land where the buttons were.
    Layout titleLayout()
    {
        EXPECT_TRUE(program->settleFrames());
        return placedLayout("MainMenu.xml", "MainMenu");
    }

    // Clicks a title screen button where the screen placed it.
    void clickTitle(const std::string& button)
    {
        ASSERT_TRUE(program->clickCentre(titleLayout().control(button))) << button;
    }

    // Opens the options screen from the title screen; the index of its
    // "screen OptionsMenu" line, -1 when it did not come.
    int openOptions()
    {
        const size_t before = program->trace().size();
        EXPECT_TRUE(program->clickCentre(titleLayout().control("Options")));
        return program->waitForTrace("screen OptionsMenu", StepTimeoutMs, before);
    }

    // The options screen's controls where it put its layer for the targets
    // in use (it moves it in its frames, as the title screen does).
    Layout optionsLayout()
    {
        EXPECT_TRUE(program->settleFrames());
        return placedLayout("OptionsMenu.xml", "OptionsMenu");
    }

    // Clicks "Back" on the title screen and expects a clean end.
    void quitFromMenu()
    {
        ASSERT_TRUE(program->clickCentre(titleLayout().control("Back")));
        ASSERT_EQ(program->wait(StepTimeoutMs), 0) << "the program did not end with status 0 after Back";
    }

    // The result layout where its screen last placed it.
    Layout placedLayout(const std::string& file, const std::string& layerName)
    {
        Layout layout(installation.programDir(), file);
        float dx = 0.0f, dy = 0.0f;
        program->panelOffset(layerName, &dx, &dy);
        layout.moveBy(dx, dy);
        return layout;
    }

    // From the result screen: "Exit" to the title screen, then "Back".
    void exitResultsAndQuit()
    {
        const Layout results = placedLayout("ResultsMenu.xml", "ResultsMenu");
        const size_t before = program->trace().size();
        ASSERT_TRUE(program->clickCentre(results.control("Exit")));
        ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, before), 0);
        quitFromMenu();
    }

    // Ends the round begun at trace line `shooting` with Escape, then leaves
    // as above.
    void escapeRoundAndQuit(int shooting)
    {
        ASSERT_TRUE(program->key("Escape"));
        ASSERT_GE(program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(shooting)), 0);
        exitResultsAndQuit();
    }

    // The screenshot as <installation>/<name>.ppm when DRAWDRILL_E2E_KEEP
    // keeps the installation, for looking at what the operator saw.
    void keep(const Image& image, const std::string& name) const
    {
        if (std::getenv("DRAWDRILL_E2E_KEEP") != nullptr)
            image.writePpm(installation.path(name + ".ppm"));
    }

    // The trace line of a camera shot at canvas (x, y) that hit target N.
    static std::string hitTrace(int x, int y, int target)
    {
        return "shot camera " + std::to_string(x) + " " + std::to_string(y) + " hit " +
               std::to_string(target);
    }

    Installation installation;
    testsupport::Xvfb display;
    std::unique_ptr<Program> program;
};

} // namespace e2e
