// The options screen as an operator fills it in: a decimal typed over the
// selected delay offset, an entry outside a field's bounds refused with the
// field in its warning colour, Enter applying and Escape leaving without
// saving, the practice box in the value column in every language and
// toggled by a click on its caption; and Enter and Escape on the other
// screens.

#include "tests/e2e/harness/E2EFixture.h"

#include <cstdlib>

namespace e2e
{
namespace
{

// Pixels of the rectangle within `tolerance` of the colour in every channel.
int countNear(const Image& image, const Rect& r, int red, int green, int blue, int tolerance)
{
    int count = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        {
            const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            if (std::abs(p[0] - red) <= tolerance && std::abs(p[1] - green) <= tolerance &&
                std::abs(p[2] - blue) <= tolerance)
                ++count;
        }
    return count;
}

class FieldsTest : public ProgramTest
{
protected:
    // The practice box: a check box without text puts its box at 2 X + 10
    // plus half its 44-unit frame, and half a frame above its Y.
    Rect practiceBox(const Layout& options) const
    {
        const Rect check = options.control("PracticeCheck");
        return Rect{2 * check.x + 32, check.y - 22, 44, 44};
    }
};

TEST_F(FieldsTest, ADecimalTypedOverTheSelectedDelayOffsetIsTakenAndEnterAppliesIt)
{
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const int shown = openOptions();
    ASSERT_GE(shown, 0);
    const Layout options = optionsLayout();

    // The click selects all of "0.170"; ".25" replaces it.
    ASSERT_TRUE(program->clickCentre(options.control("DelayOffset")));
    ASSERT_TRUE(program->xdotool({"key", "--delay", "40", "period", "2", "5"}));
    ASSERT_TRUE(program->settleFrames());
    keep(program->screenshot(), "typed");
    ASSERT_TRUE(program->key("Return"));
    ASSERT_GE(program->waitForTrace("options saved", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, static_cast<size_t>(shown)), 0)
        << "Enter did not leave the options screen";
    const std::string file = installation.read(installation.programPath("Options/Options.ini"));
    EXPECT_EQ(optionValue(file, "DelayOffset"), "0.250000") << file;
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(FieldsTest, AnEntryOutsideTheBoundsIsRefusedInTheWarningColourAndEscapeSavesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    int shown = openOptions();
    ASSERT_GE(shown, 0);
    const Layout options = optionsLayout();
    const Rect shooters = options.control("Shooters");
    // The field's writing surface left of its centred digit.
    const Rect surface{shooters.x + 6, shooters.y + 8, 20, shooters.height - 16};
    const Image before = program->screenshot();
    EXPECT_EQ(countNear(before, surface, 255, 140, 38, 30), 0) << "warning before any entry";

    // Nine shooters: refused when the field is left, the count stays 1.
    ASSERT_TRUE(program->clickCentre(shooters));
    ASSERT_TRUE(program->key("9"));
    ASSERT_TRUE(program->clickCentre(options.control("DelayOffset")));
    ASSERT_TRUE(program->settleFrames());
    const Image refused = program->screenshot();
    keep(refused, "refused");
    EXPECT_GT(countNear(refused, surface, 255, 140, 38, 30),
              static_cast<int>(surface.width * surface.height / 2))
        << "the refused field is not in its warning colour";
    ASSERT_TRUE(program->key("Return"));
    ASSERT_GE(program->waitForTrace("options saved", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    std::string file = installation.read(installation.programPath("Options/Options.ini"));
    EXPECT_EQ(optionValue(file, "Shooters"), "1") << "the refused entry was bent to a bound: " << file;

    // A step, then Escape: back on the title screen with nothing saved, and
    // the step is gone when the screen is opened again.
    shown = openOptions();
    ASSERT_GE(shown, 0);
    ASSERT_TRUE(program->clickCentre(options.control("IncreaseShooters")));
    ASSERT_TRUE(program->key("Escape"));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    ASSERT_TRUE(program->settleFrames());
    EXPECT_LT(program->findTrace("options saved", static_cast<size_t>(shown)), 0) << "Escape saved";
    shown = openOptions();
    ASSERT_GE(shown, 0);
    ASSERT_TRUE(program->clickCentre(options.control("Back")));
    ASSERT_GE(program->waitForTrace("options saved", StepTimeoutMs, static_cast<size_t>(shown)), 0);
    file = installation.read(installation.programPath("Options/Options.ini"));
    EXPECT_EQ(optionValue(file, "Shooters"), "1") << "the step survived Escape: " << file;
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(FieldsTest, ADecimalCommaMeansThePointAndANegativeDelayLeavesTheOldValueInEnglishAndGerman)
{
    for (const char* language : {"English", "German"})
    {
        SCOPED_TRACE(language);
        ASSERT_TRUE(installation.write(installation.path("Range/Settings/Settings.ini"),
                                       std::string("language = ") + language + "\ndisableUpdates = true\n"));
        ASSERT_TRUE(installation.write(installation.programPath("Options/Options.ini"), ""));
        ASSERT_NO_FATAL_FAILURE(startToMenu());
        int shown = openOptions();
        ASSERT_GE(shown, 0);
        const Layout options = optionsLayout();
        const Rect delay = options.control("DelayOffset");

        // "0,1" is 0.1, whatever the keyboard's separator is.
        ASSERT_TRUE(program->clickCentre(delay));
        ASSERT_TRUE(program->xdotool({"key", "--delay", "40", "0", "comma", "1"}));
        ASSERT_TRUE(program->key("Return"));
        ASSERT_GE(program->waitForTrace("options saved", StepTimeoutMs, static_cast<size_t>(shown)), 0);
        std::string file = installation.read(installation.programPath("Options/Options.ini"));
        EXPECT_EQ(optionValue(file, "DelayOffset"), "0.100000") << file;

        // "-0.1" is below the field's bounds: refused in the warning colour,
        // 0.1 stays: the warning shows it was not taken as 0.1 without its sign.
        shown = openOptions();
        ASSERT_GE(shown, 0);
        ASSERT_TRUE(program->clickCentre(delay));
        ASSERT_TRUE(program->xdotool({"key", "--delay", "40", "minus", "0", "period", "1"}));
        ASSERT_TRUE(program->clickCentre(options.control("Shooters")));
        ASSERT_TRUE(program->settleFrames());
        const Image refused = program->screenshot();
        keep(refused, std::string("negative-") + language);
        const Rect surface{delay.x + 4, delay.y + 6, 12, delay.height - 12};
        EXPECT_GT(countNear(refused, surface, 255, 140, 38, 30),
                  static_cast<int>(surface.width * surface.height / 2))
            << "the refused delay is not in its warning colour";
        ASSERT_TRUE(program->clickCentre(options.control("Back")));
        ASSERT_GE(program->waitForTrace("options saved", StepTimeoutMs, static_cast<size_t>(shown)), 0);
        file = installation.read(installation.programPath("Options/Options.ini"));
        EXPECT_EQ(optionValue(file, "DelayOffset"), "0.100000") << file;
        ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    }
}

TEST_F(FieldsTest, ThePracticeBoxSitsInTheValueColumnInEveryLanguageAndItsCaptionTogglesIt)
{
    const Layout unmoved(installation.programDir(), "OptionsMenu.xml");
    ASSERT_NEAR(practiceBox(unmoved).centreX(), unmoved.control("Shooters").centreX(), 1.0f)
        << "the layout's box is not in the value column";

    std::vector<uint8_t> englishBox;
    for (const char* language :
         {"English", "German", "French", "Spanish", "Russian", "Ukrainian", "Korean", "Thai"})
    {
        SCOPED_TRACE(language);
        ASSERT_TRUE(installation.write(installation.path("Range/Settings/Settings.ini"),
                                       std::string("language = ") + language + "\ndisableUpdates = true\n"));
        ASSERT_NO_FATAL_FAILURE(startToMenu());
        ASSERT_TRUE(program->settleFrames());
        const Image title = program->screenshot();
        const int shown = openOptions();
        ASSERT_GE(shown, 0);
        const Rect box = practiceBox(optionsLayout());
        auto boxPixels = [&box](const Image& image)
        {
            return image.crop(static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.width),
                              static_cast<int>(box.height));
        };
        const Image image = program->screenshot();
        keep(image, std::string("options-") + language);
        const std::vector<uint8_t> drawn = boxPixels(image);
        EXPECT_NE(drawn, boxPixels(title)) << "no box drawn in the value column";
        if (englishBox.empty())
            englishBox = drawn;
        EXPECT_EQ(drawn, englishBox) << "the box moved with the language";

        // A click on the caption, left on its row, checks the box.
        ASSERT_TRUE(program->click(210.0f, box.centreY()));
        ASSERT_TRUE(program->settleFrames());
        const Image checked = program->screenshot();
        EXPECT_NE(boxPixels(checked), drawn) << "the caption click did not toggle the box";
        ASSERT_TRUE(program->key("Return"));
        ASSERT_GE(program->waitForTrace("options saved", StepTimeoutMs, static_cast<size_t>(shown)), 0);
        const std::string file = installation.read(installation.programPath("Options/Options.ini"));
        EXPECT_EQ(optionValue(file, "PracticeMode"), "true") << file;
        ASSERT_NO_FATAL_FAILURE(quitFromMenu());
        ASSERT_TRUE(installation.write(installation.programPath("Options/Options.ini"), ""));
    }
}

TEST_F(FieldsTest, EnterPressesTheFirstButtonAndEscapeGoesBackOneScreen)
{
    installation.writeOptions(1, false, 0.17f, 0.0f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_TRUE(program->key("Escape"));
    ASSERT_TRUE(program->settleFrames());
    EXPECT_EQ(program->wait(0), -1000) << "Escape on the title screen ended the program";

    // Enter on the title screen is Start.
    size_t before = program->trace().size();
    ASSERT_TRUE(program->key("Return"));
    const int waiting = program->waitForTrace("phase Waiting", StepTimeoutMs, before);
    ASSERT_GE(waiting, 0) << "Enter did not start the drill";
    // Escape ends the round; on the result screen, Enter is Restart and
    // Escape goes back to the title screen.
    ASSERT_TRUE(program->key("Escape"));
    const int results = program->waitForTrace("phase Results", StepTimeoutMs, static_cast<size_t>(waiting));
    ASSERT_GE(results, 0);
    ASSERT_TRUE(program->key("Return"));
    const int again = program->waitForTrace("phase Waiting", StepTimeoutMs, static_cast<size_t>(results));
    ASSERT_GE(again, 0) << "Enter on the results did not restart";
    ASSERT_TRUE(program->key("Escape"));
    const int second = program->waitForTrace("phase Results", StepTimeoutMs, static_cast<size_t>(again));
    ASSERT_GE(second, 0);
    ASSERT_TRUE(program->key("Escape"));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, static_cast<size_t>(second)), 0)
        << "Escape on the results did not go back to the title screen";
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

} // namespace
} // namespace e2e
