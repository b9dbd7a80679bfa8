// The menus driven through the real program: a camera shot pressing a
// button, the pointer key, the options screen's steps and the Options.ini
// they save (or fail to save), and the target screen's arrow keys, Apply
// surviving a restart and Cancel putting things back.

#include "tests/e2e/harness/E2EFixture.h"

namespace e2e
{
namespace
{

std::string pointArgument(const Rect& rect)
{
    return std::to_string(static_cast<int>(rect.centreX())) + "," +
           std::to_string(static_cast<int>(rect.centreY()));
}

class MenuTest : public ProgramTest
{
};

TEST_F(MenuTest, ACameraShotOnAMenuButtonPressesIt)
{
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const Layout title = titleLayout();

    const CamsimResult toOptions = program->camsim({pointArgument(title.control("Options"))});
    ASSERT_EQ(toOptions.status, 0) << toOptions.output;
    const int shown = program->waitForTrace("screen OptionsMenu", StepTimeoutMs);
    ASSERT_GE(shown, 0) << "the shot on Options did not open the options screen";
    const Layout options = optionsLayout();
    const int click = program->findTrace("click ");
    ASSERT_GE(click, 0);
    EXPECT_LT(click, shown) << "the screen changed before the shot arrived";

    const CamsimResult back = program->camsim({pointArgument(options.control("Back"))});
    ASSERT_EQ(back.status, 0) << back.output;
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, static_cast<size_t>(shown)), 0)
        << "the shot on Back did not return to the title screen";
    EXPECT_GE(program->waitForTrace("options saved", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(MenuTest, TheMKeyHidesAndShowsThePointerUnlessAnEditFieldTakesIt)
{
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_GT(program->pointerPixels(), 0) << "the pointer is hidden at start";
    for (const char* key : {"m", "M"})
    {
        ASSERT_TRUE(program->key(key));
        ASSERT_TRUE(program->settleFrames());
        EXPECT_EQ(program->pointerPixels(), 0) << key << " did not hide the pointer";
        ASSERT_TRUE(program->key(key));
        ASSERT_TRUE(program->settleFrames());
        EXPECT_GT(program->pointerPixels(), 0) << key << " did not show the pointer again";
    }

    // An edit field with the focus takes the character (a whole-number
    // field drops the letter), so the pointer stays.
    const int shown = openOptions();
    ASSERT_GE(shown, 0);
    const Layout options = optionsLayout();
    ASSERT_TRUE(program->clickCentre(options.control("Shooters")));
    ASSERT_TRUE(program->key("m"));
    ASSERT_TRUE(program->settleFrames());
    EXPECT_GT(program->pointerPixels(), 0) << "m typed into the edit field hid the pointer";
    ASSERT_TRUE(program->clickCentre(options.control("Back")));
    ASSERT_GE(program->waitForTrace("options saved", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    EXPECT_NE(installation.read(installation.programPath("Options/Options.ini")).find("Shooters = 1\n"),
              std::string::npos)
        << "the letter reached the shooter count";
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

struct OptionsCase
{
    const char* name;
    const char* initialFile; // nullptr: no Options.ini
    int increases;
    int decreases;
    std::string expected;
};

class OptionsScreenTest : public ProgramTest, public ::testing::WithParamInterface<OptionsCase>
{
};

TEST_P(OptionsScreenTest, BackSavesTheOptionsFileByteForByte)
{
    const OptionsCase& c = GetParam();
    if (c.initialFile != nullptr)
    {
        ASSERT_TRUE(installation.write(installation.programPath("Options/Options.ini"), c.initialFile));
    }
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    // A written placement moves the title screen's buttons at its first
    // frames; openOptions clicks where they ended up.
    const int shown = openOptions();
    ASSERT_GE(shown, 0);
    const Layout options = optionsLayout();
    for (int i = 0; i < c.increases; ++i)
        ASSERT_TRUE(program->clickCentre(options.control("IncreaseShooters")));
    for (int i = 0; i < c.decreases; ++i)
        ASSERT_TRUE(program->clickCentre(options.control("DecreaseShooters")));
    ASSERT_TRUE(program->clickCentre(options.control("Back")));
    ASSERT_GE(program->waitForTrace("options saved", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, static_cast<size_t>(shown)), 0);

    EXPECT_EQ(installation.read(installation.programPath("Options/Options.ini")), c.expected);
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsScreenTest,
    ::testing::Values(
        // No file: defaults, and Back saves even without a change.
        OptionsCase{"NoFileNoChange", nullptr, 0, 0,
                    optionsText(1, false, 0.17f, 700.0f, 0.5633803f, 3.0f, 8.0f)},
        // Keys in another order and spelling come back in the fixed form;
        // the count stops at five on the way up (2 + 4 -> 5, then 5 - 2).
        OptionsCase{"StepsFromAWrittenFile",
                    "[Options]\nEndDelay=2\nStartDelay = 0.5\nTargetScale = 0.6\nTargetPosition = 650\n"
                    "DelayOffset = 0.25\nPracticeMode = no\nShooters = 2\n",
                    4, 2, optionsText(3, false, 0.25f, 650.0f, 0.6f, 0.5f, 2.0f)}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

TEST_F(MenuTest, OptionsThatCannotBeSavedStillHoldForTheRunAndAreLogged)
{
    // A folder where the file should be: it cannot be opened for writing.
    ASSERT_TRUE(installation.write(installation.programPath("Options/Options.ini/placeholder"), ""));
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const int shown = openOptions();
    ASSERT_GE(shown, 0);
    const Layout options = optionsLayout();
    ASSERT_TRUE(program->clickCentre(options.control("IncreaseShooters")));
    ASSERT_TRUE(program->clickCentre(options.control("IncreaseShooters")));
    ASSERT_TRUE(program->clickCentre(options.control("Back")));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    EXPECT_GE(program->waitForTrace("options save failed", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    EXPECT_LT(program->findTrace("options saved"), 0) << "a failed save was traced as saved";

    // Three shooters for this run all the same: the third target takes a
    // shot. The title screen moves its buttons for the three.
    const size_t before = program->trace().size();
    ASSERT_NO_FATAL_FAILURE(clickTitle("Start"));
    const int shooting = program->waitForTrace("phase Shooting", RoundStartTimeoutMs, before);
    ASSERT_GE(shooting, 0);
    int x = 0, y = 0;
    scoringPoint(2, 3, &x, &y);
    const CamsimResult shot = program->camsim({std::to_string(x) + "," + std::to_string(y) + ",400"});
    ASSERT_EQ(shot.status, 0) << shot.output;
    EXPECT_GE(program->waitForTrace(hitTrace(x, y, 3), StepTimeoutMs, static_cast<size_t>(shooting)), 0)
        << "the unsaved shooter count did not take effect";

    ASSERT_NO_FATAL_FAILURE(escapeRoundAndQuit(shooting));

    const std::string log = installation.read(installation.programPath("Log.html"));
    EXPECT_NE(log.find("Error: Unable to write camera settings file."), std::string::npos) << log;
}

TEST_F(MenuTest, TargetKeysMoveAndScaleAndApplySurvivesARestart)
{
    installation.writeOptions(3, false, 0.17f, QuickStartDelay, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const Layout targets(installation.programDir(), "TargetMenu.xml");

    // Three targets move the title screen's buttons.
    ASSERT_NO_FATAL_FAILURE(clickTitle("Target"));
    const int shown = program->waitForTrace("screen TargetMenu", StepTimeoutMs);
    ASSERT_GE(shown, 0);

    // Steps: 1 pixel and 0.01, with Ctrl 5 and 0.049999997, Shift twenty
    // times either. Each kind of step is taken a different number of times,
    // so a wrong size shows in the sum.
    struct Press
    {
        std::vector<std::string> held;
        const char* key;
        int times;
    };
    const Press presses[] = {
        {{}, "Up", 1},   {{"ctrl"}, "Up", 2}, {{"shift"}, "Up", 1},  {{"ctrl", "shift"}, "Up", 1},
        {{}, "Down", 3}, {{}, "Left", 1},     {{"ctrl"}, "Left", 2}, {{"shift"}, "Left", 1},
        {{}, "Right", 3}};
    for (const Press& press : presses)
        for (int i = 0; i < press.times; ++i)
            ASSERT_TRUE(program->keyWithHeld(press.held, press.key)) << press.key;
    const float position = 700.0f - 1.0f - 2 * 5.0f - 20.0f - 100.0f + 3 * 1.0f;
    float scale = 0.5633803f;
    const float step = 0.01f;
    const float ctrlStep = 0.049999997f;
    scale += step;
    scale += ctrlStep;
    scale += ctrlStep;
    scale += step * 20.0f;
    for (int i = 0; i < 3; ++i)
        scale -= step;

    ASSERT_TRUE(program->clickCentre(targets.control("Apply")));
    ASSERT_GE(program->waitForTrace("options saved", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    EXPECT_EQ(installation.read(installation.programPath("Options/Options.ini")),
              optionsText(3, false, 0.17f, position, scale, QuickStartDelay, 8.0f));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());

    // After a restart the targets stand where they were placed: a shot
    // high on the first of three targets scores only at the new place (at
    // the old one it would pass above the target).
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    // The title screen keeps its buttons off the targets' new place.
    const size_t before = program->trace().size();
    ASSERT_NO_FATAL_FAILURE(clickTitle("Start"));
    const int shooting = program->waitForTrace("phase Shooting", RoundStartTimeoutMs, before);
    ASSERT_GE(shooting, 0);
    int x = 0, y = 0;
    scoringPoint(0, 3, &x, &y, scale, position);
    ASSERT_LT(y, DefaultPosition - DefaultScale * 610.0f) << "the shot point lies inside the old placement";
    const CamsimResult shot = program->camsim({std::to_string(x) + "," + std::to_string(y) + ",400"});
    ASSERT_EQ(shot.status, 0) << shot.output;
    EXPECT_GE(program->waitForTrace(hitTrace(x, y, 1), StepTimeoutMs, static_cast<size_t>(shooting)), 0)
        << "the restarted program did not place the target as applied";

    ASSERT_NO_FATAL_FAILURE(escapeRoundAndQuit(shooting));
}

TEST_F(MenuTest, TargetCancelPutsBackPlacementAndShooters)
{
    installation.writeOptions(3, false, 0.17f, QuickStartDelay, 8.0f);
    const std::string saved = installation.read(installation.programPath("Options/Options.ini"));
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const Layout targets(installation.programDir(), "TargetMenu.xml");

    // Three targets move the title screen's buttons.
    ASSERT_NO_FATAL_FAILURE(clickTitle("Target"));
    const int shown = program->waitForTrace("screen TargetMenu", StepTimeoutMs);
    ASSERT_GE(shown, 0);
    ASSERT_TRUE(program->keyWithHeld({"shift"}, "Up"));
    ASSERT_TRUE(program->keyWithHeld({"shift"}, "Left"));
    ASSERT_TRUE(program->clickCentre(targets.control("Cancel")));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    ASSERT_TRUE(program->settleFrames());
    EXPECT_LT(program->findTrace("options saved"), 0) << "Cancel saved the options";
    EXPECT_EQ(installation.read(installation.programPath("Options/Options.ini")), saved);

    // Three targets again, at the old place: the first and the third take
    // shots aimed at the old layout.
    const size_t before = program->trace().size();
    ASSERT_NO_FATAL_FAILURE(clickTitle("Start"));
    const int shooting = program->waitForTrace("phase Shooting", RoundStartTimeoutMs, before);
    ASSERT_GE(shooting, 0);
    int first = 0, third = 0, y = 0;
    scoringPoint(0, 3, &first, &y);
    scoringPoint(2, 3, &third, &y);
    const CamsimResult shots = program->camsim({std::to_string(first) + "," + std::to_string(y) + ",400",
                                                std::to_string(third) + "," + std::to_string(y)});
    ASSERT_EQ(shots.status, 0) << shots.output;
    EXPECT_GE(program->waitForTrace(hitTrace(first, y, 1), StepTimeoutMs, static_cast<size_t>(shooting)), 0);
    EXPECT_GE(program->waitForTrace(hitTrace(third, y, 3), StepTimeoutMs, static_cast<size_t>(shooting)), 0)
        << "the third target did not come back";

    ASSERT_NO_FATAL_FAILURE(escapeRoundAndQuit(shooting));
}

} // namespace
} // namespace e2e
