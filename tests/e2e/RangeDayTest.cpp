// A day on a live lane, through the real program: result panels that leave
// the times, the targets' aim areas and the shot marks in sight, false
// starts shown and recorded, camera stamps that cannot be true dropped, the
// results file read back after rounds, a kill and an unwritable folder,
// shots that press no button by accident, and targets back at rest in the
// menus.

#include "tests/e2e/harness/E2EFixture.h"
#include "tests/e2e/harness/ResultsFile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace e2e
{
namespace
{

std::string at(int x, int y, int delayMs = 0)
{
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(delayMs);
}

std::string at(const Rect& r)
{
    return at(static_cast<int>(r.centreX()), static_cast<int>(r.centreY()));
}

// Pixels of the rectangle that are strongly red (the false-start mark, the
// core of a shot mark).
int countRed(const Image& image, int x, int y, int w, int h)
{
    const std::vector<uint8_t> pixels = image.crop(x, y, w, h);
    int n = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
        n += (pixels[i] >= 180 && pixels[i + 1] < 110 && pixels[i + 2] < 110) ? 1 : 0;
    return n;
}

class RangeDayTest : public ProgramTest
{
protected:
    // "Start" on the title screen; the index of the "phase Waiting" line.
    int start()
    {
        const size_t before = program->trace().size();
        EXPECT_TRUE(program->clickCentre(titleLayout().control("Start")));
        return program->waitForTrace("phase Waiting", StepTimeoutMs, before);
    }

    int waitShooting(int from)
    {
        if (from < 0)
            return -1;
        return program->waitForTrace("phase Shooting", RoundStartTimeoutMs, static_cast<size_t>(from));
    }

    // A range of `shooters` lanes brought up and its first round begun; the
    // index of the "phase Shooting" line, -1 when it did not come.
    int upAndShooting(int shooters, float delayOffset = 0.0f)
    {
        installation.writeOptions(shooters, false, delayOffset, QuickStartDelay, 8.0f);
        startToMenu();
        return HasFatalFailure() ? -1 : waitShooting(start());
    }

    // Escape, then the result screen's line; its index.
    int escapeToResults(int from)
    {
        EXPECT_TRUE(program->key("Escape"));
        return program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(from));
    }

    // The button of the result screen where the screen placed it.
    Rect resultButton(const std::string& name)
    {
        return placedLayout("ResultsMenu.xml", "ResultsMenu").control(name);
    }

    // Clicks the result screen's "Restart"; the index of the new "phase
    // Waiting" line.
    int restart()
    {
        const size_t before = program->trace().size();
        EXPECT_TRUE(program->clickCentre(resultButton("Restart")));
        return program->waitForTrace("phase Waiting", StepTimeoutMs, before);
    }

    // Waits out the click guard of the round whose "results" line is at
    // index `ended`: camera shots stamped within a second of a round's end
    // press nothing. The latest trace line, after a frame probe, tells how
    // much of that second has passed already.
    void waitOutClickGuard(int ended)
    {
        ASSERT_TRUE(program->settleFrames());
        const std::vector<TraceLine> trace = program->trace();
        const long long passed = trace.back().ms - trace.at(static_cast<size_t>(ended)).ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0LL, 1100 - passed)));
    }

    int logCount(const std::string& text)
    {
        const std::string log = installation.read(installation.programPath("Log.html"));
        int n = 0;
        for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1))
            ++n;
        return n;
    }
};

TEST_F(RangeDayTest, ResultPanelLeavesTheTimesAimAreasAndMarksInSight)
{
    // Five shooters as large as five lanes fit: the aim areas span the
    // canvas and the times stand near its top, so the panel belongs below
    // the targets. The file holds a scale placed for fewer lanes; the
    // targets are drawn at the largest that keeps them on the canvas.
    const float placed = 1.0f;
    const float scale = 1280.0f / 5.0f / 284.0f;
    installation.writeOptions(5, false, 0.0f, QuickStartDelay, 8.0f, 700.0f, placed);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    // The title screen's buttons, too, leave the aim areas: below them.
    ASSERT_TRUE(program->settleFrames());
    float titleX = 0.0f, titleY = 0.0f;
    program->panelOffset("MainMenu", &titleX, &titleY);
    EXPECT_GT(titleY, 0.0f) << "the title screen's buttons stayed over the targets";
    const Image title = program->screenshot();
    title.writePpm(installation.path("title.ppm"));
    const int shooting = waitShooting(start());
    ASSERT_GE(shooting, 0);
    std::vector<std::pair<int, int>> hits;
    std::vector<std::string> shots;
    for (int i : {0, 2, 4})
    {
        int x = 0, y = 0;
        scoringPoint(i, 5, &x, &y, scale);
        hits.push_back({x, y});
        shots.push_back(at(x, y, i == 0 ? 400 : 150));
    }
    ASSERT_EQ(program->camsim(shots).status, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(program->waitForTrace("shot camera " + std::to_string(hits[i].first) + " " +
                                            std::to_string(hits[i].second) + " hit",
                                        StepTimeoutMs, static_cast<size_t>(shooting)),
                  0);
    // Shooting, the unhit targets 2 and 4 facing, the marks drawn.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const Image during = program->screenshot();
    ASSERT_FALSE(during.empty());
    const int results = escapeToResults(shooting);
    ASSERT_GE(results, 0);
    ASSERT_TRUE(program->settleFrames());
    const Image after = program->screenshot();
    ASSERT_FALSE(after.empty());
    after.writePpm(installation.path("results.ppm"));

    float dx = 0.0f, dy = 0.0f;
    program->panelOffset("ResultsMenu", &dx, &dy);
    EXPECT_GT(dy, 0.0f) << "the panel stayed over the aim areas";
    // The three times above the targets are drawn in white.
    const int timeY = static_cast<int>(std::max(700.0f - 630.0f * scale, 20.0f));
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(after.countBright(hits[i].first - 55, timeY - 22, 110, 44, 230), 40)
            << "the time above target " << (i * 2 + 1) << " is not in sight";
    // The aim areas of the targets nobody hit look as they did while
    // shooting: nothing lies over them.
    for (int i : {1, 3})
    {
        const int cx = static_cast<int>((i + 0.5f) * 256.0f);
        const int top = static_cast<int>(700.0f - 610.0f * scale) + 10;
        EXPECT_EQ(during.crop(cx - 50, top, 100, 220), after.crop(cx - 50, top, 100, 220))
            << "the aim area of target " << i + 1 << " is covered";
    }
    // Each mark still shows its red core.
    for (const auto& hit : hits)
        EXPECT_GE(countRed(after, hit.first - 2, hit.second - 2, 4, 4), 4)
            << "the mark at " << hit.first << "," << hit.second << " is covered";

    // The moved panel's buttons work where it put them.
    ASSERT_NO_FATAL_FAILURE(exitResultsAndQuit());
}

TEST_F(RangeDayTest, AFalseStarterWhoHitsFirstGetsNoTimeNoFlashAndTheOtherWins)
{
    installation.writeOptions(3, false, 0.0f, 0.5f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const int waiting = start();
    ASSERT_GE(waiting, 0);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    scoringPoint(0, 3, &x1, &y1);
    scoringPoint(1, 3, &x2, &y2);
    // Shooter 1 fires at the turned-away target, at least 2.5 s before the
    // turn.
    ASSERT_EQ(program->camsim({at(x1, y1, 0)}).status, 0);
    ASSERT_GE(program->waitForTrace("false start 1", StepTimeoutMs, static_cast<size_t>(waiting)), 0);
    const int shooting = waitShooting(waiting);
    ASSERT_GE(shooting, 0);
    // After the turn shooter 1 hits first, then shooter 2.
    ASSERT_EQ(program->camsim({at(x1, y1, 300)}).status, 0);
    ASSERT_GE(program->waitForTrace("shot camera " + std::to_string(x1), StepTimeoutMs,
                                    static_cast<size_t>(shooting)),
              0);
    ASSERT_EQ(program->camsim({at(x2, y2, 100)}).status, 0);
    const int time2 = program->waitForTrace("time 2 ", StepTimeoutMs, static_cast<size_t>(shooting));
    ASSERT_GE(time2, 0);
    EXPECT_GE(program->findTrace("time 1 -", static_cast<size_t>(shooting)), 0)
        << "shooter 1's hit had a time";

    // While shooter 3 has not shot: the winner's target flashes, the false
    // starter's has turned away and stands still, and no time stands above
    // it.
    // Two flash cycles (8 frames at 30 a second each) after the turn away.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<Image> frames;
    for (int i = 0; i < 9; ++i)
    {
        frames.push_back(program->screenshot());
        std::this_thread::sleep_for(std::chrono::milliseconds(70));
    }
    ASSERT_FALSE(frames[0].empty());
    frames[0].writePpm(installation.path("false-start-round.ppm"));
    auto lane = [&](int i) { return static_cast<int>((i + 0.5f) * 1280.0f / 3.0f) - 70; };
    const int targetTop = static_cast<int>(DefaultPosition - DefaultScale * 610.0f);
    bool laneOneMoved = false, laneTwoMoved = false;
    for (size_t k = 1; k < frames.size(); ++k)
    {
        laneOneMoved = laneOneMoved || frames[k].crop(lane(0), targetTop, 140, 200) !=
                                           frames[0].crop(lane(0), targetTop, 140, 200);
        laneTwoMoved = laneTwoMoved || frames[k].crop(lane(1), targetTop, 140, 200) !=
                                           frames[0].crop(lane(1), targetTop, 140, 200);
    }
    EXPECT_TRUE(laneTwoMoved) << "the winner's target does not flash";
    EXPECT_FALSE(laneOneMoved) << "the false starter's target flashes like a winner's";
    const int timeY = static_cast<int>(std::max(DefaultPosition - DefaultScale * 630.0f, 20.0f));
    const int inkOne = frames[0].countBright(lane(0) + 10, timeY - 24, 120, 48, 230);
    const int inkTwo = frames[0].countBright(lane(1) + 10, timeY - 24, 120, 48, 230);
    EXPECT_GT(inkTwo, 40) << "no time above the winner's target";
    EXPECT_LT(inkOne, inkTwo / 4) << "a time stands above the false starter's target";

    ASSERT_GE(program->waitForTrace("results", 8000 + StepTimeoutMs, static_cast<size_t>(shooting)), 0);
    const int results = program->findTrace("results", static_cast<size_t>(shooting));
    const std::vector<std::string> texts = words(program->trace()[static_cast<size_t>(results)].event);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[1], "-") << "shooter 1 has no time";
    EXPECT_EQ(texts[2], words(program->trace()[static_cast<size_t>(time2)].event).at(2));
    // The marks are traced just after the results line, in the same frame.
    EXPECT_GE(program->waitForTrace("marked 1 false start", StepTimeoutMs, static_cast<size_t>(results)), 0);
    EXPECT_GE(program->waitForTrace("marked 2 fastest", StepTimeoutMs, static_cast<size_t>(results)), 0);
    EXPECT_LT(program->findTrace("marked 1 fastest", static_cast<size_t>(results)), 0);

    // On the screen: the red mark under shooter 1's column only, over its
    // lane.
    ASSERT_TRUE(program->settleFrames());
    const Image image = program->screenshot();
    ASSERT_FALSE(image.empty());
    image.writePpm(installation.path("false-starts.ppm"));
    const Layout layout = placedLayout("ResultsMenu.xml", "ResultsMenu");
    for (int i = 1; i <= 3; ++i)
    {
        const Rect mark = resultColumn(layout, "FalseStart", i, 3);
        const int red =
            countRed(image, static_cast<int>(mark.x) - 80, static_cast<int>(mark.y) - 14, 160, 28);
        if (i == 1)
            EXPECT_GT(red, 40) << "no false start shown for shooter " << i;
        else
            EXPECT_EQ(red, 0) << "a false start shown for shooter " << i;
    }

    // And in the record: no time, the early stamp in its own column.
    const auto rows = resultRows(installation);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 4, rows[1].begin() + 7),
              (std::vector<std::string>{"", "false start", "2"}));
    EXPECT_NE(rows[1][10], "") << "the early camera stamp is kept";
    EXPECT_LT(std::stoll(rows[1][10]), std::stoll(rows[1][11])) << "the early stamp lies before the turn";
    EXPECT_EQ(rows[2][4], texts[2]);
    EXPECT_EQ(rows[2][5], "hit");
    EXPECT_EQ(rows[3][5], "no shot");
    ASSERT_NO_FATAL_FAILURE(exitResultsAndQuit());
}

TEST_F(RangeDayTest, StaleShotsPressNothingAndAShotFromBeforeTheRoundIsNoFalseStart)
{
    installation.writeOptions(1, false, 0.0f, 0.5f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const Rect startButton = titleLayout().control("Start");
    // A minute old, as a ring nobody read would hand it over: nothing.
    const size_t before = program->trace().size();
    ASSERT_EQ(program->camsim({"--stamp-offset", "-60000", at(startButton)}).status, 0);
    const int stale = program->waitForTrace("stale shot ", StepTimeoutMs, before);
    ASSERT_GE(stale, 0);
    const std::vector<std::string> fields = words(program->trace()[static_cast<size_t>(stale)].event);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_NEAR(std::stod(fields[4]), 60000.0, 1000.0) << "the age in milliseconds";
    ASSERT_TRUE(program->settleFrames(4));
    EXPECT_LT(program->findTrace("screen InDrill", before), 0) << "a minute-old shot pressed Start";

    // A fresh one presses it; one stamped half a second before the round
    // began is stale, not a false start.
    ASSERT_EQ(program->camsim({at(startButton)}).status, 0);
    const int waiting = program->waitForTrace("phase Waiting", StepTimeoutMs, before);
    ASSERT_GE(waiting, 0);
    int x = 0, y = 0;
    scoringPoint(0, 1, &x, &y);
    ASSERT_EQ(program->camsim({"--stamp-offset", "-500", at(x, y)}).status, 0);
    ASSERT_GE(program->waitForTrace("stale shot ", StepTimeoutMs, static_cast<size_t>(waiting)), 0);
    const int shooting = waitShooting(waiting);
    ASSERT_GE(shooting, 0);
    EXPECT_LT(program->findTrace("false start", static_cast<size_t>(waiting)), 0)
        << "a shot from before the round counted as a false start";
    ASSERT_GE(escapeToResults(shooting), 0);
    ASSERT_NO_FATAL_FAILURE(exitResultsAndQuit());
    // Counted once for each screen that saw them.
    EXPECT_EQ(logCount("1 stale camera shot dropped on MainMenu"), 1);
    EXPECT_EQ(logCount("1 stale camera shot dropped on Waiting"), 1);
}

TEST_F(RangeDayTest, StampsThatCannotBeTrueAreDroppedAndLoggedOnceARound)
{
    const int shooting = upAndShooting(1);
    ASSERT_GE(shooting, 0);
    int x = 0, y = 0;
    scoringPoint(0, 1, &x, &y);
    ASSERT_EQ(program->camsim({"--stamp-offset", "60000", at(x, y, 300), at(x, y, 50)}).status, 0);
    ASSERT_GE(program->waitForTrace("dropped", StepTimeoutMs, static_cast<size_t>(shooting)), 0);
    ASSERT_EQ(program->camsim({at(x, y, 100)}).status, 0);
    const int time = program->waitForTrace("time 1 ", StepTimeoutMs, static_cast<size_t>(shooting));
    ASSERT_GE(time, 0) << "a true shot after the dropped ones did not count";
    const std::vector<TraceLine> trace = program->trace();
    int dropped = 0, counted = 0;
    for (size_t i = static_cast<size_t>(shooting); i < trace.size(); ++i)
    {
        dropped += trace[i].event.rfind("dropped ", 0) == 0 ? 1 : 0;
        counted += trace[i].event.rfind("shot camera ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(counted, 1);
    const double seconds = parseSeconds(words(trace[time].event).at(2)) / 1000.0;
    EXPECT_LT(seconds, 8.0) << "an impossible time was recorded";

    ASSERT_GE(program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(time)), 0);
    ASSERT_NO_FATAL_FAILURE(exitResultsAndQuit());
    EXPECT_EQ(logCount("shot stamped in the future"), 1);
}

TEST_F(RangeDayTest, EveryRoundIsInTheResultsFileAsItWentAndAKillLosesNoneThatEnded)
{
    // Four lanes: a hit, nothing, a false start, a shot off the scoring
    // part; the round runs out by itself.
    installation.writeOptions(4, false, 0.25f, 0.5f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const int waiting = start();
    ASSERT_GE(waiting, 0);
    int x = 0, y = 0, x3 = 0, y3 = 0;
    scoringPoint(0, 4, &x, &y);
    scoringPoint(2, 4, &x3, &y3);
    ASSERT_EQ(program->camsim({at(x3, y3, 0)}).status, 0);
    ASSERT_GE(program->waitForTrace("false start 3", StepTimeoutMs, static_cast<size_t>(waiting)), 0);
    const int shooting = waitShooting(waiting);
    ASSERT_GE(shooting, 0);
    // Lane 4: on the target's feet, below its scoring part.
    const int feet = static_cast<int>(DefaultPosition) - 20;
    const CamsimResult shot =
        program->camsim({at(x, y, 400), at(static_cast<int>(3.5f * 320.0f), feet, 100)});
    ASSERT_EQ(shot.status, 0);
    const int time = program->waitForTrace("time 1 ", StepTimeoutMs, static_cast<size_t>(shooting));
    ASSERT_GE(time, 0);
    ASSERT_GE(program->waitForTrace("shot camera " + std::to_string(static_cast<int>(3.5f * 320.0f)),
                                    StepTimeoutMs, static_cast<size_t>(shooting)),
              0);
    ASSERT_GE(program->waitForTrace("results", 8000 + StepTimeoutMs, static_cast<size_t>(shooting)), 0);
    const std::vector<TraceLine> trace = program->trace();

    auto rows = resultRows(installation);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][0], "Date time");
    EXPECT_EQ(rows[0][7], "Start to turn (s)");
    EXPECT_EQ(rows[0][9], "Camera stamp (ns)");
    EXPECT_EQ(rows[0][11], "Turn-on stamp (ns)");
    const std::vector<std::vector<std::string>> outcome = {
        {words(trace[static_cast<size_t>(time)].event).at(2), "hit", "1"},
        {"", "no shot", "0"},
        {"", "false start", "1"},
        {"", "no score", "1"},
    };
    // The full wait from Start to the turn, fixed part and random part, as
    // the trace saw it.
    const double waited = static_cast<double>(trace[static_cast<size_t>(shooting)].ms -
                                              trace[static_cast<size_t>(waiting)].ms) /
                          1000.0;
    for (size_t i = 1; i < rows.size(); ++i)
    {
        EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 4, rows[i].begin() + 7), outcome[i - 1])
            << "shooter " << i;
        EXPECT_NEAR(std::stod(rows[i][7]), waited, 0.1) << "shooter " << i;
        EXPECT_EQ(rows[i][8], "0.250");
        EXPECT_EQ(rows[i][11], rows[1][11]) << "every lane turned in the same frame";
    }
    // Linux's counter runs in nanoseconds: the camera's own stamp.
    EXPECT_EQ(rows[1][9], std::to_string(shot.shots[0].time)) << "the camera's own stamp";
    EXPECT_LT(std::stoll(rows[1][11]), shot.shots[0].time) << "the turn came before the shot";
    EXPECT_EQ(rows[3][9], "");
    EXPECT_NE(rows[3][10], "") << "the false start's stamp in its own column";
    EXPECT_EQ(rows[4][9], "");

    // Left with Escape: cancelled for every shooter, no times, no stamps.
    ASSERT_GE(escapeToResults(waitShooting(restart())), 0);
    rows = resultRows(installation);
    ASSERT_EQ(rows.size(), 9u);
    for (size_t i = 5; i < rows.size(); ++i)
        EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 4, rows[i].begin() + 6),
                  (std::vector<std::string>{"", "cancelled"}))
            << "row " << i;

    // A kill while the third round waits.
    ASSERT_GE(restart(), 0);
    program->kill();
    rows = resultRows(installation);
    ASSERT_EQ(rows.size(), 9u) << "the rounds that ended before the kill";
    EXPECT_EQ(rows[8][1], "2");

    // The next run appends below them, under the one header.
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_GE(escapeToResults(start()), 0);
    rows = resultRows(installation);
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[9][1], "1");
    EXPECT_EQ(rows[0][0], "Date time");
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_NE(rows[i][0], "Date time") << "a second header at row " << i;
    ASSERT_NO_FATAL_FAILURE(exitResultsAndQuit());
}

TEST_F(RangeDayTest, AnUnwritableResultsFolderIsLoggedOnceAndTheDrillGoesOn)
{
    installation.writeOptions(1, false, 0.0f, QuickStartDelay, 8.0f);
    ASSERT_TRUE(installation.write(installation.programPath("Results"), "a file, not a folder"));
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_GE(escapeToResults(start()), 0);
    const int shooting = waitShooting(restart());
    ASSERT_GE(shooting, 0) << "the drill did not go on";
    ASSERT_GE(escapeToResults(shooting), 0);
    ASSERT_NO_FATAL_FAILURE(exitResultsAndQuit());
    EXPECT_EQ(logCount("Unable to write the round results"), 1);
}

TEST_F(RangeDayTest, ShotsPressNoButtonForASecondAfterARoundAndExitAsksWhenShot)
{
    const int shooting = upAndShooting(1);
    ASSERT_GE(shooting, 0);
    int x = 0, y = 0;
    scoringPoint(0, 1, &x, &y);
    // The double tap: its second shot lands on "Menu" just after the hit
    // ended the round (one simulator run, so no start-up time comes between).
    const Rect menu = placedLayout("ResultsMenu.xml", "ResultsMenu").control("Exit");
    ASSERT_EQ(program
                  ->camsim({at(x, y, 400),
                            at(static_cast<int>(menu.centreX()), static_cast<int>(menu.centreY()), 300)})
                  .status,
              0);
    const int results = program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(shooting));
    ASSERT_GE(results, 0);
    ASSERT_GE(program->waitForTrace("ignored", StepTimeoutMs, static_cast<size_t>(results)), 0);
    ASSERT_TRUE(program->settleFrames());
    EXPECT_LT(program->findTrace("screen MainMenu", static_cast<size_t>(results)), 0)
        << "the follow-up shot pressed Menu";

    // A second later a shot is a click again.
    ASSERT_NO_FATAL_FAILURE(waitOutClickGuard(results));
    ASSERT_EQ(program->camsim({at(menu)}).status, 0);
    const int menuAt = program->waitForTrace("screen MainMenu", StepTimeoutMs, static_cast<size_t>(results));
    ASSERT_GE(menuAt, 0);

    // "Exit" shot on the title screen asks; "No" keeps the drill running,
    // "Yes" ends it.
    const Layout title = titleLayout();
    ASSERT_EQ(program->camsim({at(title.control("Back"))}).status, 0);
    const int asked = program->waitForTrace("confirm exit", StepTimeoutMs, static_cast<size_t>(menuAt));
    ASSERT_GE(asked, 0);
    ASSERT_TRUE(program->settleFrames());
    const Image question = program->screenshot();
    ASSERT_FALSE(question.empty());
    question.writePpm(installation.path("question.ppm"));
    const Rect no = title.control("QuitNo");
    EXPECT_GT(question.countBright(static_cast<int>(no.x), static_cast<int>(no.y), static_cast<int>(no.width),
                                   static_cast<int>(no.height)),
              200)
        << "the question's buttons are not shown";
    ASSERT_EQ(program->camsim({at(no)}).status, 0);
    ASSERT_TRUE(program->settleFrames(4));
    EXPECT_EQ(program->wait(500), -1000) << "No ended the program";
    ASSERT_EQ(program->camsim({at(title.control("Back"))}).status, 0);
    ASSERT_GE(program->waitForTrace("confirm exit", StepTimeoutMs, static_cast<size_t>(asked) + 1), 0);
    ASSERT_EQ(program->camsim({at(title.control("QuitYes"))}).status, 0);
    EXPECT_EQ(program->wait(StepTimeoutMs), 0);
}

TEST_F(RangeDayTest, MenusShowTheTargetsAtRestAndARestartShowsNoOldMarks)
{
    installation.writeOptions(3, false, 0.0f, QuickStartDelay, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_TRUE(program->settleFrames());
    const Image rest = program->screenshot();
    ASSERT_FALSE(rest.empty());
    // The band of the targets below the buttons, and a spot off the
    // targets where a miss lands.
    const int bandTop = 350, bandHeight = 350;
    const int missX = 40, missY = 345;

    const int shooting = waitShooting(start());
    ASSERT_GE(shooting, 0);
    int x = 0, y = 0;
    scoringPoint(1, 3, &x, &y);
    ASSERT_EQ(program->camsim({at(x, y, 400), at(missX, missY, 100)}).status, 0);
    ASSERT_GE(program->waitForTrace("shot camera " + std::to_string(missX), StepTimeoutMs,
                                    static_cast<size_t>(shooting)),
              0);
    const int results = escapeToResults(shooting);
    ASSERT_GE(results, 0);
    ASSERT_TRUE(program->settleFrames());
    const Image shown = program->screenshot();
    ASSERT_FALSE(shown.empty());
    ASSERT_GE(countRed(shown, missX - 2, missY - 2, 4, 4), 4) << "the miss is not marked on the results";
    ASSERT_NE(shown.crop(0, bandTop, 1280, bandHeight), rest.crop(0, bandTop, 1280, bandHeight));

    // "Restart": the new round, targets facing, shows the last round's marks
    // nowhere.
    const int again = waitShooting(restart());
    ASSERT_GE(again, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const Image next = program->screenshot();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(countRed(next, missX - 2, missY - 2, 4, 4), 0) << "the last round's mark is back";

    // Back in the menus the targets stand as they did before any round.
    ASSERT_GE(escapeToResults(again), 0);
    const size_t before = program->trace().size();
    ASSERT_TRUE(program->clickCentre(resultButton("Exit")));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, before), 0);
    ASSERT_TRUE(program->settleFrames(3));
    const Image menu = program->screenshot();
    ASSERT_FALSE(menu.empty());
    menu.writePpm(installation.path("menu.ppm"));
    EXPECT_EQ(menu.crop(0, bandTop, 1280, bandHeight), rest.crop(0, bandTop, 1280, bandHeight))
        << "the targets or marks of the round are still shown behind the menu";
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

// The new panels and the question read in the range's language: each
// caption and mark is drawn (a missing glyph or text would leave its place
// empty). The screenshots stay in the test's folder with DRAWDRILL_E2E_KEEP.
class RangeDayLanguageTest : public RangeDayTest, public ::testing::WithParamInterface<const char*>
{
protected:
    int ink(const Image& image, const Layout& layout, const std::string& name, int halfWidth = 85)
    {
        return ink(image, layout.control(name), halfWidth);
    }
    int ink(const Image& image, const Rect& r, int halfWidth = 85)
    {
        return image.countBright(program->toWindowX(r.x) - halfWidth, program->toWindowY(r.y) - 16,
                                 2 * halfWidth, 32, 150);
    }
};

TEST_P(RangeDayLanguageTest, ResultPanelsAndTheExitQuestionReadInTheLanguage)
{
    const std::string language = GetParam();
    ASSERT_TRUE(installation.write(installation.path("Range/Settings/Settings.ini"),
                                   "language = " + language + "\ndisableUpdates = true\n"));

    // A normal round of three: shooter 2 fires while waiting, shooter 1 hits.
    installation.writeOptions(3, false, 0.0f, 0.5f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const int waiting = start();
    ASSERT_GE(waiting, 0);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    scoringPoint(0, 3, &x1, &y1);
    scoringPoint(1, 3, &x2, &y2);
    ASSERT_EQ(program->camsim({at(x2, y2, 0)}).status, 0);
    ASSERT_GE(program->waitForTrace("false start 2", StepTimeoutMs, static_cast<size_t>(waiting)), 0);
    const int shooting = waitShooting(waiting);
    ASSERT_GE(shooting, 0);
    ASSERT_EQ(program->camsim({at(x1, y1, 100)}).status, 0);
    ASSERT_GE(program->waitForTrace("time 1 ", StepTimeoutMs, static_cast<size_t>(shooting)), 0);
    const int ended = escapeToResults(shooting);
    ASSERT_GE(ended, 0);
    ASSERT_TRUE(program->settleFrames());
    const Image results = program->screenshot();
    ASSERT_FALSE(results.empty());
    results.writePpm(installation.path("results-" + language + ".ppm"));
    const Layout layout = placedLayout("ResultsMenu.xml", "ResultsMenu");
    // Each column over its lane: the captions, shooter 1's time, shooter
    // 2's false start and shooter 3's word for a cancelled round.
    const std::pair<const char*, int> parts[] = {
        {"Label", 1}, {"Label", 2}, {"Label", 3}, {"Time", 1}, {"Outcome", 3}};
    for (const auto& part : parts)
        EXPECT_GT(ink(results, resultColumn(layout, part.first, part.second, 3)), 4)
            << part.first << part.second;
    const Rect falseStart = resultColumn(layout, "FalseStart", 2, 3);
    EXPECT_GT(countRed(results, program->toWindowX(falseStart.x) - 85, program->toWindowY(falseStart.y) - 14,
                       170, 28),
              2)
        << "no false start shown";

    // The title screen's question, shot at "Exit".
    const size_t beforeMenu = program->trace().size();
    ASSERT_TRUE(program->clickCentre(layout.control("Exit")));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, beforeMenu), 0);
    const Layout title = titleLayout();
    ASSERT_NO_FATAL_FAILURE(waitOutClickGuard(ended));
    ASSERT_EQ(program->camsim({at(title.control("Back"))}).status, 0);
    ASSERT_GE(program->waitForTrace("confirm exit", StepTimeoutMs, beforeMenu), 0);
    ASSERT_TRUE(program->settleFrames());
    const Image question = program->screenshot();
    question.writePpm(installation.path("question-" + language + ".ppm"));
    EXPECT_GT(ink(question, title, "QuitQuestion", 200), 10);
    ASSERT_EQ(program->camsim({at(title.control("QuitYes"))}).status, 0);
    ASSERT_EQ(program->wait(StepTimeoutMs), 0);

    // Practice: the list, a miss and the figures beside it.
    installation.writeOptions(1, true, 0.0f, QuickStartDelay, 30.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    const int practice = waitShooting(start());
    ASSERT_GE(practice, 0);
    ASSERT_GE(program->waitForTrace("results miss", 8000 + StepTimeoutMs, static_cast<size_t>(practice)), 0)
        << "a practice round that ran out did not show \"no shot\"";
    ASSERT_TRUE(program->settleFrames());
    const Image list = program->screenshot();
    list.writePpm(installation.path("practice-" + language + ".ppm"));
    const Layout practiceLayout = placedLayout("PracticeResultsMenu.xml", "PracticeResultsMenu");
    for (const char* name : {"Time1", "BestCaption", "AverageCaption", "CountCaption", "CountValue"})
        EXPECT_GT(ink(list, practiceLayout, name), 4) << name;
    const size_t beforeExit = program->trace().size();
    ASSERT_TRUE(program->clickCentre(practiceLayout.control("Exit")));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StepTimeoutMs, beforeExit), 0);
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

INSTANTIATE_TEST_SUITE_P(Languages, RangeDayLanguageTest,
                         ::testing::Values("English", "German", "Russian", "Thai"));

} // namespace
} // namespace e2e
