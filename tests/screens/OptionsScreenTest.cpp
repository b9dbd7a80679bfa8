// The options screen on the real round controller with the installed layout:
// its controls filled from Options.ini, the step buttons within the field's
// bounds, and apply handing numbers, trailing characters and non-numbers to
// the round controller and back into Options.ini.

#include "screens/OptionsScreen.h"
#include "config/CameraLag.h"
#include "screens/TitleScreen.h"
#include "tests/screens/ScreenFixture.h"

#include "gui/GUILayer.h"

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace screentest;

namespace
{

const int backspace = 8;

} // namespace

class OptionsScreenTest : public ScreenTest
{
protected:
    OptionsScreen& screen() { return *drill().optionsScreen(); }
    GUIRoot& root() { return *screen().getRoot(); }
    std::string text(const std::string& name) { return root().getText(name); }

    // Clicks into a field, erases it with backspace and types, as the
    // operator does; typing and erasing never clamp, so anything the keys
    // allow can stand in the field when apply runs.
    void retype(const std::string& field, const std::string& typed)
    {
        // At its centre, wherever the installed layout puts it (window =
        // canvas here).
        const engine::FloatRect at = control(screen().getRoot(), field)->getBounds();
        const int x = static_cast<int>(at.x + at.width / 2), y = static_cast<int>(at.y + at.height / 2);
        GUILayer& layer = *screen().getLayer();
        layer.onPress(x, y);
        layer.onRelease(x, y);
        for (int i = 0; i < 16; ++i)
            layer.onKeyDown(backspace);
        for (char c : typed)
            layer.onKeyChar(c);
        drain();
    }

    size_t logCount(const std::string& what)
    {
        const std::string log = logText();
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    }
};

class OptionsScreenFromFileTest : public OptionsScreenTest
{
protected:
    std::string optionsFile() const override
    {
        return "[Options]\nShooters = 3\nDelayOffset = 0.25\nPracticeMode = true\n";
    }
};

TEST_F(OptionsScreenFromFileTest, TheControlsShowTheOptionsFileAfterStartUp)
{
    EXPECT_EQ(text("Shooters"), "3");
    EXPECT_EQ(text("DelayOffset"), "0.250");
    EXPECT_TRUE(root().sendMessage("App", "PracticeCheck", IsChecked, 0));
}

TEST_F(OptionsScreenTest, TheStepButtonsCountWithinTheFieldsBoundsAndApplyNothing)
{
    struct Case
    {
        const char* start;
        const char* sender;
        int releases;
        const char* expected;
    };
    const Case cases[] = {
        {"2", "IncreaseShooters", 2, "4"},
        {"4", "IncreaseShooters", 3, "5"}, // the field's maximum
        {"3", "DecreaseShooters", 1, "2"},
        {"1", "DecreaseShooters", 1, "1"}, // the field's minimum
    };
    drill().setShooterCount(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.sender) + " from " + c.start);
        root().setText("Shooters", c.start);
        for (int i = 0; i < c.releases; ++i)
            click(c.sender);
        screen().update();
        EXPECT_EQ(text("Shooters"), c.expected);
        EXPECT_EQ(drill().shooterCount(), 2) << "stepping applies nothing";
    }
    post("IncreaseShooters", Pressed);
    screen().update();
    EXPECT_EQ(text("Shooters"), "1") << "a Pressed message steps nothing";
    EXPECT_FALSE(fs::exists(folder() / "Options" / "Options.ini")) << "stepping saves nothing";
}

TEST_F(OptionsScreenTest, ApplyTakesEachFieldsValueAndTheFieldsRefuseWhatIsNoNumber)
{
    struct Case
    {
        const char* shooters;
        const char* delay;
        int expectedShooters;
        float expectedDelay;
    };
    const Case cases[] = {
        {"3", "0.25", 3, 0.25f},
        {"4xyz", "0.3abc", 3, 0.25f}, // refused by the fields: the last values stay
        {"2", ".5", 2, 0.5f},
        {"6", "1.5", 2, 0.5f}, // outside the fields' bounds: refused, never clamped
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.shooters) + " / " + c.delay);
        root().setText("Shooters", c.shooters);
        root().setText("DelayOffset", c.delay);
        screen().apply();
        EXPECT_EQ(drill().shooterCount(), c.expectedShooters);
        EXPECT_FLOAT_EQ(drill().delayOffset(), c.expectedDelay);
        EXPECT_TRUE(drill().layoutPending());
        auto saved = reloadedOptions();
        EXPECT_EQ(saved->Shooters, c.expectedShooters);
        EXPECT_NEAR(saved->DelayOffset, c.expectedDelay, 1e-5f);
    }
    EXPECT_EQ(traceCount("options saved"), 4u);
}

TEST_F(OptionsScreenTest, ApplyKeepsThePreviousValueOfAFieldThatIsNotANumber)
{
    root().setText("Shooters", "2");
    root().setText("DelayOffset", "0.200");
    screen().apply();
    ASSERT_EQ(drill().shooterCount(), 2);

    // A field the operator empties and leaves refuses the empty entry at
    // once; one still being edited reaches apply() empty.
    retype("DelayOffset", "");
    retype("Shooters", "");
    ASSERT_EQ(text("Shooters"), "") << "the operator emptied the field";
    ASSERT_EQ(text("DelayOffset"), "0.200") << "left empty, the field took its last value back";
    screen().apply();

    EXPECT_EQ(drill().shooterCount(), 2);
    EXPECT_FLOAT_EQ(drill().delayOffset(), 0.2f);
    EXPECT_EQ(reloadedOptions()->Shooters, 2);
    EXPECT_NEAR(reloadedOptions()->DelayOffset, 0.2f, 1e-5f);
    // The fields show the values in force again, and the log says why.
    EXPECT_EQ(text("Shooters"), "2");
    EXPECT_EQ(text("DelayOffset"), "0.200");
    EXPECT_EQ(logCount("invalid stoi argument"), 1u) << logText();
    EXPECT_EQ(logCount("invalid stof argument"), 0u) << logText();
}

TEST_F(OptionsScreenTest, ApplyKeepsTheShooterCountWithinTheFiveTargets)
{
    // Typed digits are not clamped until the field loses a press, so 19 can
    // stand in it when "Start" applies.
    retype("Shooters", "19");
    ASSERT_EQ(text("Shooters"), "19");
    screen().apply();
    EXPECT_EQ(drill().shooterCount(), 5);
    EXPECT_EQ(reloadedOptions()->Shooters, 5);
    EXPECT_EQ(text("Shooters"), "5");

    retype("Shooters", "0");
    screen().apply();
    EXPECT_EQ(drill().shooterCount(), 1);
    EXPECT_EQ(reloadedOptions()->Shooters, 1);
}

TEST_F(OptionsScreenTest, ApplyHandsOnThePracticeCheckBox)
{
    for (bool checked : {true, false})
    {
        root().sendMessage("App", "PracticeCheck", checked ? Check : Uncheck, 0);
        screen().apply();
        EXPECT_EQ(drill().practiceMode(), checked);
        EXPECT_EQ(reloadedOptions()->PracticeMode, checked);
    }
}

TEST_F(OptionsScreenTest, BackReturnsToTheTitleAndSavesEvenWithoutAChange)
{
    drill().setScreenState(ScreenState::OptionsMenu);
    screen().activate();
    ASSERT_FALSE(fs::exists(folder() / "Options" / "Options.ini"));

    post("Back", Pressed);
    screen().update();
    EXPECT_EQ(drill().screenState(), ScreenState::OptionsMenu);

    post("Back", Released);
    screen().update();
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
    EXPECT_EQ(currentRoot(), drill().titleScreen()->getRoot());
    EXPECT_TRUE(fs::exists(folder() / "Options" / "Options.ini"));
    EXPECT_EQ(traceCount("options saved"), 1u);
}

namespace
{

// The calibration file drawcam leaves beside the program, with a lag.
void writeMeasuredLag(const std::string& ms, const std::string& date)
{
    std::filesystem::create_directories("Camera");
    std::ofstream(CameraLag::path) << "[Calibration]\nWindowWidth=1280\nWindowHeight=720\nLatencyMs=" << ms
                                   << "\nLatencySpreadMs=4.0\nLatencyDate=" << date << "\n";
}

} // namespace

TEST_F(OptionsScreenTest, TheCamerasMeasuredLagStandsUnderTheDelayOffset)
{
    screen().refresh();
    EXPECT_EQ(text("CameraLag"), "camera lag not measured") << "nothing is taken off before a measurement";
    writeMeasuredLag("41.6", "2027-01-03 16:40:00");
    screen().refresh();
    EXPECT_EQ(text("CameraLag"), "camera lag 42 ms (measured 2027-01-03)");
    writeMeasuredLag("41.6", "");
    screen().refresh();
    EXPECT_EQ(text("CameraLag"), "camera lag 42 ms") << "a measurement without its date";
}

class GermanOptionsScreenTest : public OptionsScreenTest
{
protected:
    std::string language() const override { return "German"; }
};

TEST_F(GermanOptionsScreenTest, TheLagIsSaidInTheRangesLanguage)
{
    writeMeasuredLag("8", "2027-01-03 16:40:00");
    screen().refresh();
    EXPECT_EQ(text("CameraLag"), "Kameraverzögerung 8 ms (gemessen 2027-01-03)");
}
