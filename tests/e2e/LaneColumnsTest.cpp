// The result, practice and options screens at one, three and five shooters
// in English, German, Korean and Thai, through the real program: the
// screenshots compared by region. Each shooter's column of the result panel
// (caption, time, word) stands over that shooter's own lane and nothing
// stands beside the columns in use; the practice list fills its newest place,
// leaves the others empty and counts down to the next round, and one Escape
// leaves it; the options screen shows the count it was given in its field.

#include "tests/e2e/harness/E2EFixture.h"

#include <map>
#include <string>

namespace e2e
{
namespace
{

std::string at(int x, int y, int delayMs)
{
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(delayMs);
}

class LaneColumnsTest : public ProgramTest, public ::testing::WithParamInterface<const char*>
{
protected:
    // Light ink (R and G at least 150: white, gold, grey) in a box centred
    // on the canvas point, the height of a text row.
    int ink(const Image& image, float x, float y, int halfWidth = 85)
    {
        return image.countBright(program->toWindowX(x) - halfWidth, program->toWindowY(y) - 18, 2 * halfWidth,
                                 36, 150);
    }

    // The row's ink inside the panel that lies outside the columns of the n
    // lanes.
    int inkBesideColumns(const Image& image, float y, int n)
    {
        int outside = ink(image, 640.0f, y, 616);
        for (int i = 0; i < n; ++i)
            outside -= ink(image, laneCentre(i, n), y, 125);
        return outside;
    }

    std::string shot(const Image& image, const std::string& name)
    {
        keep(image, name + "-" + GetParam());
        return name;
    }
};

TEST_P(LaneColumnsTest, EachColumnStandsOverItsLaneAndThePracticeListSaysWhatComesNext)
{
    const std::string language = GetParam();
    ASSERT_TRUE(installation.write(installation.path("Range/Settings/Settings.ini"),
                                   "language = " + language + "\ndisableUpdates = true\n"));
    std::map<int, std::vector<uint8_t>> shootersField;
    for (int n : {1, 3, 5})
    {
        SCOPED_TRACE(std::to_string(n) + " shooters");
        installation.writeOptions(n, false, 0.0f, QuickStartDelay, 8.0f);
        ASSERT_NO_FATAL_FAILURE(startToMenu());

        // The options screen, its count in its field.
        const int options = openOptions();
        ASSERT_GE(options, 0);
        const Layout optionsPlaced = optionsLayout();
        const Image optionsImage = program->screenshot();
        shot(optionsImage, "options-" + std::to_string(n));
        const Rect field = optionsPlaced.control("Shooters");
        shootersField[n] =
            optionsImage.crop(program->toWindowX(field.x), program->toWindowY(field.y),
                              program->toWindowX(field.width), program->toWindowY(field.height));
        const size_t beforeBack = program->trace().size();
        ASSERT_TRUE(program->key("Escape"));
        ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, beforeBack), 0);

        // A round: shooter 1 hits, then Escape ends it for the others.
        const size_t beforeStart = program->trace().size();
        clickTitle("Start");
        const int waiting = program->waitForTrace("phase Waiting", StepTimeoutMs, beforeStart);
        ASSERT_GE(waiting, 0);
        const int shooting =
            program->waitForTrace("phase Shooting", RoundStartTimeoutMs, static_cast<size_t>(waiting));
        ASSERT_GE(shooting, 0);
        int x = 0, y = 0;
        scoringPoint(0, n, &x, &y);
        ASSERT_EQ(program->camsim({at(x, y, 300)}).status, 0);
        ASSERT_GE(program->waitForTrace("time 1 ", StepTimeoutMs, static_cast<size_t>(shooting)), 0);
        // Alone on the range the hit ends the round.
        if (n > 1)
        {
            ASSERT_TRUE(program->key("Escape"));
        }
        ASSERT_GE(program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(shooting)), 0);
        ASSERT_TRUE(program->settleFrames());
        const Image results = program->screenshot();
        shot(results, "results-" + std::to_string(n));
        const Layout layout = placedLayout("ResultsMenu.xml", "ResultsMenu");
        for (int i = 1; i <= n; ++i)
        {
            SCOPED_TRACE("column " + std::to_string(i));
            const Rect label = resultColumn(layout, "Label", i, n);
            EXPECT_GT(ink(results, label.x, label.y), 20) << "no caption over lane " << i;
            const Rect time = resultColumn(layout, "Time", i, n);
            const Rect word = resultColumn(layout, "Outcome", i, n);
            if (i == 1)
            {
                EXPECT_GT(ink(results, time.x, time.y), 20) << "no time over lane 1";
                EXPECT_LT(ink(results, word.x, word.y), 10) << "a word under the time";
            }
            else
            {
                EXPECT_LT(ink(results, time.x, time.y), 10) << "a time for a shooter who fired nothing";
                EXPECT_GT(ink(results, word.x, word.y), 20) << "no word for the cancelled round";
            }
        }
        for (const char* part : {"Label", "Time", "Outcome"})
            EXPECT_LT(inkBesideColumns(results, layout.control(std::string(part) + "1").y, n), 20)
                << part << ": something stands beside the " << n << " columns";
        const size_t beforeExit = program->trace().size();
        ASSERT_TRUE(program->clickCentre(layout.control("Exit")));
        ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, beforeExit), 0);
        ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    }
    // The field showed each count, so no two crops are alike.
    EXPECT_NE(shootersField[1], shootersField[3]);
    EXPECT_NE(shootersField[3], shootersField[5]);

    // Practice (one target, whatever the count): a hit, the countdown, one
    // Escape back to the title.
    installation.writeOptions(3, true, 0.0f, QuickStartDelay, 20.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const size_t beforeStart = program->trace().size();
    clickTitle("Start");
    const int shooting = program->waitForTrace("phase Shooting", RoundStartTimeoutMs, beforeStart);
    ASSERT_GE(shooting, 0);
    int x = 0, y = 0;
    scoringPoint(0, 1, &x, &y);
    ASSERT_EQ(program->camsim({at(x, y, 300)}).status, 0);
    ASSERT_GE(program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(shooting)), 0);
    ASSERT_TRUE(program->settleFrames());
    const Image list = program->screenshot();
    shot(list, "practice");
    const Layout practice = placedLayout("PracticeResultsMenu.xml", "PracticeResultsMenu");
    const Rect newest = practice.control("Time1");
    EXPECT_GT(ink(list, newest.x, newest.y), 20) << "the newest time is not shown";
    for (int i = 2; i <= 5; ++i)
    {
        const Rect place = practice.control("Time" + std::to_string(i));
        EXPECT_LT(ink(list, place.x, place.y), 10) << "place " << i << " is not empty";
    }
    const Rect countdown = practice.control("NextRoundIn");
    EXPECT_GT(ink(list, countdown.x, countdown.y, 160), 20) << "no countdown to the next round";
    const size_t beforeEscape = program->trace().size();
    ASSERT_TRUE(program->key("Escape"));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, beforeEscape), 0)
        << "one Escape did not leave practice";
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    EXPECT_LT(program->findTrace("phase Waiting", beforeEscape), 0) << "practice went on after Escape";
}

INSTANTIATE_TEST_SUITE_P(Languages, LaneColumnsTest,
                         ::testing::Values("English", "German", "Korean", "Thai"));

} // namespace
} // namespace e2e
