#pragma once
// The common start of every end-to-end test: its own installation, its own
// X server, its own shot ring, and the program brought up to its title
// screen. Each test case runs in its own process under CTest, so cases that
// share nothing may run side by side.

#include "tests/e2e/harness/E2EHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace e2e
{

// Generous bounds for one step of a sanitizer build on a software renderer;
// a step that needs longer has failed.
constexpr int StartTimeoutMs = 30000;
constexpr int StepTimeoutMs = 15000;
// The drill's random start delay is 2 to 5 s; the tests write StartDelay 0.
constexpr int RoundStartTimeoutMs = 5000 + StepTimeoutMs;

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
        {
            std::string trace;
            for (const TraceLine& line : program->trace())
                trace += std::to_string(line.ms) + " " + line.event + "\n";
            ADD_FAILURE() << "installation " << installation.root() << "\ntrace:\n"
                          << trace << "program output:\n"
                          << program->standardError();
        }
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

    // Clicks "Back" on the title screen and expects a clean end.
    void quitFromMenu()
    {
        // The title screen places its buttons at its first frame.
        ASSERT_TRUE(program->settleFrames());
        const Layout title = placedLayout("MainMenu.xml", "MainMenu");
        ASSERT_TRUE(program->clickCentre(title.control("Back")));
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
