// Rounds of the drill played through the real program: camera shots from the
// simulator, the times in the trace and on the result screen, the sounds that
// came out, practice rounds that repeat by themselves, a shooter count beyond
// the five targets, and Escape.

#include "tests/e2e/harness/E2EFixture.h"
#include "tests/support/CounterRate.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace e2e
{
namespace
{

std::string shotArgument(int x, int y, int delayMs)
{
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(delayMs);
}

// The trace clock's origin is not visible from outside. Each shot's trace
// line is written after the simulator stamped the shot, which bounds the
// origin from below (monotonic milliseconds).
double traceOriginLowerBound(const std::vector<TraceLine>& trace, const std::vector<CamShot>& shots,
                             size_t from)
{
    double bound = -1e300;
    for (const CamShot& shot : shots)
    {
        const std::string prefix = "shot camera " + std::to_string(static_cast<int>(shot.x)) + " " +
                                   std::to_string(static_cast<int>(shot.y));
        for (size_t i = from; i < trace.size(); ++i)
            if (trace[i].event.compare(0, prefix.size(), prefix) == 0)
            {
                bound = std::max(bound, static_cast<double>(shot.time) / testsupport::counterTicksPerMs() -
                                            static_cast<double>(trace[i].ms) - 1.0);
                break;
            }
    }
    return bound;
}

std::vector<std::string> resultTexts(const std::string& event)
{
    std::vector<std::string> texts = words(event);
    if (!texts.empty())
        texts.erase(texts.begin()); // "results"
    return texts;
}

// The window points of one shooter's place on a result screen: the centres
// of its caption and of its time (the labels are centred on their X and Y).
// The panel shows one column per shooter.
struct Row
{
    int labelX, labelY, timeX, timeY, outcomeX, outcomeY;
};

// Shooter `row`'s column of the result screen with n shooters, over its
// lane. The practice results have no named captions or outcome words
// (their places are a list, as the layout has them); their rows give -1
// there.
Row resultRow(const Program& program, const Layout& layout, int row, int n = 0)
{
    Rect label, outcome;
    label.x = label.y = outcome.x = outcome.y = -1;
    layout.find("Label" + std::to_string(row), &label);
    layout.find("Outcome" + std::to_string(row), &outcome);
    Rect time = layout.control("Time" + std::to_string(row));
    if (n > 0)
        label.x = time.x = outcome.x = laneCentre(row - 1, n);
    return {program.toWindowX(label.x), program.toWindowY(label.y),   program.toWindowX(time.x),
            program.toWindowY(time.y),  program.toWindowX(outcome.x), program.toWindowY(outcome.y)};
}

constexpr int RowHalfHeight = 20;
// The narrowest columns (five lanes) stand 256 apart; a crop this wide
// stays inside its own.
constexpr int ColumnHalfWidth = 85;

int outcomeInk(const Image& image, const Row& row)
{
    return image.countBright(row.outcomeX - ColumnHalfWidth, row.outcomeY - RowHalfHeight,
                             2 * ColumnHalfWidth, 2 * RowHalfHeight, 150);
}

// Ink of the panel row at canvas y outside the columns of the n lanes: a
// column beyond the shooter count would show there (a caption is hundreds
// of pixels; the backdrop through the panel a handful).
int inkBesideColumns(const Program& program, const Image& image, float y, int n)
{
    // Inside the panel's frame, whose border lines are bright too.
    const int left = program.toWindowX(24.0f);
    int ink = image.countBright(left, program.toWindowY(y) - RowHalfHeight, program.toWindowX(1256.0f) - left,
                                2 * RowHalfHeight, 150);
    for (int i = 0; i < n; ++i)
        ink -= image.countBright(program.toWindowX(laneCentre(i, n)) - 125,
                                 program.toWindowY(y) - RowHalfHeight, 250, 2 * RowHalfHeight, 150);
    return ink;
}

int labelInk(const Image& image, const Row& row)
{
    return image.countBright(row.labelX - ColumnHalfWidth, row.labelY - RowHalfHeight, 2 * ColumnHalfWidth,
                             2 * RowHalfHeight);
}

int timeInk(const Image& image, const Row& row)
{
    return image.countBright(row.timeX - ColumnHalfWidth, row.timeY - RowHalfHeight, 2 * ColumnHalfWidth,
                             2 * RowHalfHeight);
}

std::vector<uint8_t> outcomeCrop(const Image& image, const Row& row)
{
    return image.crop(row.outcomeX - ColumnHalfWidth, row.outcomeY - RowHalfHeight, 2 * ColumnHalfWidth,
                      2 * RowHalfHeight);
}

std::vector<uint8_t> timeCrop(const Image& image, const Row& row)
{
    return image.crop(row.timeX - ColumnHalfWidth, row.timeY - RowHalfHeight, 2 * ColumnHalfWidth,
                      2 * RowHalfHeight);
}

// Which pixels of a time row are text (light on the darker panel): the
// same text drawn in another row gives the same mask, whatever the backdrop
// shows through the panel there.
std::vector<bool> timeInkMask(const Image& image, const Row& row)
{
    const std::vector<uint8_t> pixels = timeCrop(image, row);
    std::vector<bool> mask;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
        mask.push_back(pixels[i] >= 160 && pixels[i + 1] >= 160);
    return mask;
}

// The same text gives the same mask to the pixel; times that differ in one
// digit differ in under 1 % of a row's pixels. This allows for a few
// anti-aliased edge pixels only.
constexpr double SameTextDifference = 0.002;

// The share of pixels in which two masks differ.
double maskDifference(const std::vector<bool>& a, const std::vector<bool>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return static_cast<double>(differing) / static_cast<double>(a.size());
}

class RoundTest : public ProgramTest
{
protected:
    // Clicks "Start" on the title screen and waits for the targets to turn.
    // The index of the "phase Shooting" line.
    int startRoundAndWaitForShooting()
    {
        const size_t before = program->trace().size();
        EXPECT_TRUE(program->clickCentre(titleLayout().control("Start")));
        EXPECT_GE(program->waitForTrace("phase Waiting", StepTimeoutMs, before), 0)
            << "Start did not begin a round";
        return program->waitForTrace("phase Shooting", RoundStartTimeoutMs, before);
    }
};

TEST_F(RoundTest, ThreeShootersTwoHitTheirTimesShowAndTheThirdHasNoTime)
{
    const float offset = 0.17f;
    installation.writeOptions(3, false, offset, QuickStartDelay, 8.0f);
    const std::string wave = installation.path("sound.wav");
    program->captureAudio(wave);
    ASSERT_NO_FATAL_FAILURE(startToMenu());

    const int shooting = startRoundAndWaitForShooting();
    ASSERT_GE(shooting, 0) << "the targets never turned";
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    scoringPoint(0, 3, &x1, &y1);
    scoringPoint(1, 3, &x2, &y2);
    // Late enough for the targets to show their turn, the second hit far
    // enough behind the first that the two hit sounds can be told apart.
    const CamsimResult shots = program->camsim({shotArgument(x1, y1, 400), shotArgument(x2, y2, 700)});
    ASSERT_EQ(shots.status, 0) << shots.output;
    ASSERT_EQ(shots.shots.size(), 2u);

    // The third shooter never hits, so the round runs its full 8 s.
    const int resultsAt =
        program->waitForTrace("results", 8000 + StepTimeoutMs, static_cast<size_t>(shooting));
    ASSERT_GE(resultsAt, 0) << "no result screen after the round";
    const std::vector<TraceLine> trace = program->trace();
    EXPECT_GE(program->findTrace("phase Results", static_cast<size_t>(shooting)), 0);

    const int hit1 = program->findTrace(hitTrace(x1, y1, 1));
    const int hit2 = program->findTrace(hitTrace(x2, y2, 2));
    ASSERT_GE(hit1, 0) << "the first shot did not hit target 1";
    ASSERT_GE(hit2, 0) << "the second shot did not hit target 2";
    const int time1 = program->findTrace("time 1 ", static_cast<size_t>(hit1));
    const int time2 = program->findTrace("time 2 ", static_cast<size_t>(hit2));
    ASSERT_GE(time1, 0);
    ASSERT_GE(time2, 0);
    EXPECT_LT(program->findTrace("time 3 "), 0);

    // Each recorded time lies between 0 and the span from the moment the
    // targets were told to turn to the shot, less the delay offset.
    const double origin = traceOriginLowerBound(trace, shots.shots, static_cast<size_t>(shooting));
    const double turnOnLowerBound = origin + static_cast<double>(trace[shooting].ms);
    const std::string recorded[2] = {words(trace[time1].event).at(2), words(trace[time2].event).at(2)};
    for (int i = 0; i < 2; ++i)
    {
        const double ms = parseSeconds(recorded[i]);
        const double bound = static_cast<double>(shots.shots[i].time) / testsupport::counterTicksPerMs() -
                             turnOnLowerBound - offset * 1000.0;
        EXPECT_GE(ms, 0.0) << "shooter " << i + 1;
        EXPECT_LE(ms, bound + 2.0) << "shooter " << i + 1 << " recorded " << recorded[i]
                                   << " s, more than the shot's distance from the turn less the offset";
    }

    // The result screen was given the same texts; rows 4 and 5 get theirs
    // too, hidden.
    const std::vector<std::string> texts = resultTexts(trace[resultsAt].event);
    ASSERT_EQ(texts.size(), 5u) << trace[resultsAt].event;
    EXPECT_EQ(texts[0], recorded[0]);
    EXPECT_EQ(texts[1], recorded[1]);
    EXPECT_EQ(texts[2], "-");
    EXPECT_EQ(texts[3], "-");
    EXPECT_EQ(texts[4], "-");

    // What the operator sees: three columns with captions over the three
    // lanes, the times of shooters 1 and 2 and the word of shooter 3, no
    // fourth or fifth column.
    const Layout results = placedLayout("ResultsMenu.xml", "ResultsMenu");
    ASSERT_TRUE(program->settleFrames());
    const Image withTimes = program->screenshot();
    ASSERT_FALSE(withTimes.empty());
    withTimes.writePpm(installation.path("results.ppm"));
    for (int row = 1; row <= 3; ++row)
    {
        const Row r = resultRow(*program, results, row, 3);
        EXPECT_GT(labelInk(withTimes, r), 20) << "column " << row << " has no caption";
        if (row <= 2)
            EXPECT_GT(timeInk(withTimes, r), 20) << "column " << row << " has no time text";
        else
            EXPECT_GT(outcomeInk(withTimes, r), 20) << "column " << row << " has no word for its round";
    }
    EXPECT_LT(inkBesideColumns(*program, withTimes, results.control("Label1").y, 3), 20)
        << "a caption stands beside the three columns";

    // "Restart" and then Escape while waiting gives a round without any
    // time: every column then has an empty time and the word for a
    // cancelled round, where shooter 3's read another.
    const size_t beforeRestart = program->trace().size();
    ASSERT_TRUE(program->clickCentre(results.control("Restart")));
    ASSERT_GE(program->waitForTrace("phase Waiting", StepTimeoutMs, beforeRestart), 0);
    ASSERT_TRUE(program->key("Escape"));
    const int noTimes = program->waitForTrace("results", StepTimeoutMs, beforeRestart);
    ASSERT_GE(noTimes, 0);
    EXPECT_EQ(program->trace()[noTimes].event, "results - - - - -");
    ASSERT_TRUE(program->settleFrames());
    const Image withoutTimes = program->screenshot();
    ASSERT_FALSE(withoutTimes.empty());
    withoutTimes.writePpm(installation.path("no-times.ppm"));
    for (int row = 1; row <= 3; ++row)
    {
        const Row r = resultRow(*program, results, row, 3);
        EXPECT_EQ(timeInk(withoutTimes, r), 0) << "column " << row << " shows a time";
        EXPECT_GT(outcomeInk(withoutTimes, r), 20) << "column " << row << " has no word for its round";
    }
    const Row r3 = resultRow(*program, results, 3, 3);
    EXPECT_NE(outcomeCrop(withTimes, r3), outcomeCrop(withoutTimes, r3))
        << "\"no shot\" and \"cancelled\" read alike";

    ASSERT_NO_FATAL_FAILURE(exitResultsAndQuit());

    // Two rounds, two start tones; two hits, two hit sounds.
    EXPECT_EQ(toneOnsets(wave, 1200.0).size(), 2u) << "start tones";
    EXPECT_EQ(toneOnsets(wave, 1760.0).size(), 2u) << "hit sounds";
}

TEST_F(RoundTest, PracticeRoundsRepeatByThemselvesAndKeepTheLastFiveTimes)
{
    // Results stay 1.5 s, several times what reading them off the screen
    // takes.
    const float endDelay = 1.5f;
    installation.writeOptions(3, true, 0.0f, QuickStartDelay, endDelay);
    const std::string wave = installation.path("sound.wav");
    program->captureAudio(wave);
    ASSERT_NO_FATAL_FAILURE(startToMenu());

    int shooting = startRoundAndWaitForShooting();
    std::vector<std::string> recorded;
    std::vector<std::vector<bool>> previousRows;
    const int rounds = 6;
    for (int round = 1; round <= rounds; ++round)
    {
        ASSERT_GE(shooting, 0) << "round " << round << " never turned its target";
        // Practice uses the first target only, whatever the shooter count:
        // with one target it stands in the middle.
        int x = 0, y = 0;
        scoringPoint(0, 1, &x, &y);
        const CamsimResult shot = program->camsim({shotArgument(x, y, 400)});
        ASSERT_EQ(shot.status, 0) << shot.output;
        const int results = program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(shooting));
        ASSERT_GE(results, 0) << "round " << round << " showed no results";
        const Layout practice = placedLayout("PracticeResultsMenu.xml", "PracticeResultsMenu");
        const int time = program->findTrace("time 1 ", static_cast<size_t>(shooting));
        ASSERT_GE(time, 0) << "round " << round << " recorded no time";
        const std::vector<TraceLine> trace = program->trace();
        recorded.insert(recorded.begin(), words(trace[time].event).at(2));

        // Newest first, "-" for the places not yet filled (empty on the
        // screen); the sixth round
        // pushes the first out.
        std::vector<std::string> expected;
        for (int i = 0; i < 5; ++i)
            expected.push_back(i < static_cast<int>(recorded.size()) ? recorded[i] : "-");
        EXPECT_EQ(resultTexts(trace[results].event), expected) << "round " << round;

        // On the screen each earlier time has moved down one row: row k+1
        // now shows what row k showed after the round before.
        ASSERT_TRUE(program->settleFrames());
        const Image image = program->screenshot();
        ASSERT_FALSE(image.empty());
        std::vector<std::vector<bool>> rows;
        for (int row = 1; row <= 5; ++row)
        {
            rows.push_back(timeInkMask(image, resultRow(*program, practice, row)));
            if (row > static_cast<int>(recorded.size()))
            {
                EXPECT_EQ(timeInk(image, resultRow(*program, practice, row)), 0)
                    << "round " << round << ": place " << row << " is filled with something";
            }
        }
        // The countdown to the next round stands beside the buttons.
        const Rect countdown = practice.control("NextRoundIn");
        EXPECT_GT(image.countBright(program->toWindowX(countdown.x) - 150,
                                    program->toWindowY(countdown.y) - 16, 300, 32),
                  20)
            << "round " << round << ": no countdown to the next round";
        if (!previousRows.empty())
        {
            for (int row = 1; row < 5; ++row)
            {
                EXPECT_LE(maskDifference(rows[row], previousRows[row - 1]), SameTextDifference)
                    << "round " << round << ": row " << row + 1 << " does not show the time row " << row
                    << " showed before";
            }
            if (recorded[0] != recorded[1])
            {
                EXPECT_GT(maskDifference(rows[0], previousRows[0]), SameTextDifference)
                    << "round " << round << ": the newest time is not shown in row 1";
            }
        }
        previousRows = rows;

        if (round < rounds)
        {
            // No input: the next round starts by itself after EndDelay.
            const int waiting =
                program->waitForTrace("phase Waiting", StepTimeoutMs, static_cast<size_t>(results));
            ASSERT_GE(waiting, 0) << "practice did not repeat after round " << round;
            shooting =
                program->waitForTrace("phase Shooting", RoundStartTimeoutMs, static_cast<size_t>(waiting));
        }
        else
        {
            EXPECT_LT(program->findTrace("screen MainMenu", 1), 0) << "practice left the drill";
            // One Escape on the practice results leaves for the title
            // screen, and no round starts after it.
            const size_t beforeEscape = program->trace().size();
            ASSERT_TRUE(program->key("Escape"));
            ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, beforeEscape), 0)
                << "one Escape did not leave the practice results";
        }
    }
    EXPECT_LT(program->findTrace("time 2 "), 0) << "practice used a second target";
    const int stopped = static_cast<int>(program->trace().size());
    EXPECT_LT(program->waitForTrace("phase Waiting", static_cast<int>(endDelay * 1000.0f) + 500,
                                    static_cast<size_t>(stopped)),
              0)
        << "a round started after Escape on the practice results";
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    EXPECT_EQ(toneOnsets(wave, 1200.0).size(), static_cast<size_t>(rounds)) << "one start tone per round";
}

TEST_F(RoundTest, AShooterCountAboveFiveInTheFileUsesTheFiveTargets)
{
    installation.writeOptions(9, false, 0.17f, QuickStartDelay, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const int shooting = startRoundAndWaitForShooting();
    ASSERT_GE(shooting, 0);
    int x = 0, y = 0;
    scoringPoint(4, 5, &x, &y);
    const CamsimResult shot = program->camsim({shotArgument(x, y, 400)});
    ASSERT_EQ(shot.status, 0) << shot.output;
    EXPECT_GE(program->waitForTrace(hitTrace(x, y, 5), StepTimeoutMs, static_cast<size_t>(shooting)), 0)
        << "the fifth of five targets did not take its shot";

    ASSERT_TRUE(program->key("Escape"));
    const int results = program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(shooting));
    ASSERT_GE(results, 0);
    const std::vector<std::string> texts = resultTexts(program->trace()[results].event);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_NE(texts[4], "-") << "the fifth shooter's time is missing";
    const Layout layout = placedLayout("ResultsMenu.xml", "ResultsMenu");
    const size_t beforeExit = program->trace().size();
    ASSERT_TRUE(program->clickCentre(layout.control("Exit")));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, beforeExit), 0);
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(RoundTest, AShotOffTheTargetsWhileWaitingDoesNothingAndEscapeEndsTheRoundAtOnce)
{
    // A start delay long enough that the round is surely still waiting
    // when the shot and the Escape come.
    installation.writeOptions(2, false, 0.17f, 6.0f, 8.0f);
    const std::string wave = installation.path("sound.wav");
    program->captureAudio(wave);
    ASSERT_NO_FATAL_FAILURE(startToMenu());

    ASSERT_NO_FATAL_FAILURE(clickTitle("Start"));
    const int waiting = program->waitForTrace("phase Waiting", StepTimeoutMs);
    ASSERT_GE(waiting, 0);

    // Between the two targets (a shot on one would be a false start),
    // after the start tone has ended.
    int x = 0, y = 0;
    scoringPoint(0, 2, &x, &y);
    x = 640;
    const CamsimResult shot =
        program->camsim({"--wait-drained", "--timeout", "10000", shotArgument(x, y, 1000)});
    ASSERT_EQ(shot.status, 0) << shot.output;
    const int click = program->waitForTrace("click " + std::to_string(x) + " " + std::to_string(y),
                                            StepTimeoutMs, static_cast<size_t>(waiting));
    ASSERT_GE(click, 0) << "the shot was not delivered";

    // Room for a wrongly played shot or miss sound before Escape ends the round.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(program->key("Escape"));
    const int results = program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(waiting));
    ASSERT_GE(results, 0) << "Escape did not end the round";
    const std::vector<TraceLine> trace = program->trace();
    for (size_t i = static_cast<size_t>(waiting) + 1; i < static_cast<size_t>(results); ++i)
    {
        EXPECT_NE(trace[i].event.compare(0, 5, "shot "), 0)
            << "a shot counted while waiting: " << trace[i].event;
        EXPECT_NE(trace[i].event, "phase Shooting") << "the targets turned before Escape";
    }
    EXPECT_EQ(trace[results].event, "results - - - - -");
    EXPECT_GE(program->findTrace("phase Results", static_cast<size_t>(waiting)), 0);

    // Two shooters: two columns shown, over their lanes, the others hidden.
    const Layout layout = placedLayout("ResultsMenu.xml", "ResultsMenu");
    ASSERT_TRUE(program->settleFrames());
    const Image image = program->screenshot();
    ASSERT_FALSE(image.empty());
    for (int row = 1; row <= 2; ++row)
    {
        const Row r = resultRow(*program, layout, row, 2);
        EXPECT_GT(labelInk(image, r), 20) << "column " << row << " has no caption";
        EXPECT_GT(outcomeInk(image, r), 20) << "column " << row << " shows no word";
    }
    EXPECT_LT(inkBesideColumns(*program, image, layout.control("Label1").y, 2), 20)
        << "a caption stands beside the two columns";

    const size_t beforeExit = program->trace().size();
    ASSERT_TRUE(program->clickCentre(layout.control("Exit")));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, beforeExit), 0);
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());

    // The shot made no sound: the output is silent from its click until
    // Escape, placed by the start tone, which began with the "phase
    // Waiting" line.
    const std::vector<double> tones = toneOnsets(wave, 1200.0);
    ASSERT_EQ(tones.size(), 1u) << "start tones";
    const double waveOffset = tones[0] - static_cast<double>(trace[waiting].ms) / 1000.0;
    const double clickAt = static_cast<double>(trace[click].ms) / 1000.0 + waveOffset;
    const double escapeAt = static_cast<double>(trace[results].ms) / 1000.0 + waveOffset;
    ASSERT_GT(escapeAt - clickAt, 0.4);
    const double quiet = waveRms(wave, clickAt - 0.02, escapeAt - 0.02);
    EXPECT_GE(quiet, 0.0) << "the sound file could not be read";
    EXPECT_LT(quiet, 0.005) << "a sound played for the shot while waiting";
}

} // namespace
} // namespace e2e
