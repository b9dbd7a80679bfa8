// The two result screens on the real round controller: a real round is
// started from the title screen and shot with the mouse, then the screens
// show what the round controller recorded. Texts and hidden rows are read
// back through the screens' roots.

#include "screens/ResultScreen.h"
#include "drill/Target.h"
#include "gui/GUILabel.h"
#include "screens/OptionsScreen.h"
#include "screens/PracticeResultScreen.h"
#include "screens/TitleScreen.h"
#include "tests/screens/ScreenFixture.h"

using namespace screentest;

namespace
{

std::string numbered(const char* prefix, int i)
{
    return prefix + std::to_string(i);
}

} // namespace

class ResultScreenTest : public ScreenTest
{
protected:
    // Starts a drill from the title screen and runs it into its shooting
    // phase, the targets turned on and their pictures decoded.
    void startShooting(int shooters, bool practice)
    {
        drill().optionsScreen()->getRoot()->setText("Shooters", std::to_string(shooters));
        drill().optionsScreen()->getRoot()->sendMessage("App", "PracticeCheck", practice ? Check : Uncheck,
                                                        0);
        click("Start");
        drill().titleScreen()->update();
        ASSERT_EQ(drill().screenState(), ScreenState::InDrill);
        drill().update(16.0f); // targets "Off", the start countdown runs
        drill().setStartCountdown(0.001f);
        drill().update(16.0f); // the countdown ends: "TurnOn" set
        ASSERT_EQ(drill().phase(), Phase::Shooting);
        // Far into the turn: the picture faces the shooters, and the frame
        // that showed it is presented, which stamps the turn.
        for (int i = 0; i < drill().targetsInUse(); ++i)
            drill().targets()[i]->draw(10.0f);
        drill().framePresented();
    }

    // Shoots target i with the mouse down its middle until a shot hits.
    bool hit(int i)
    {
        const engine::FloatRect box = drill().targets()[i]->destination;
        const int x = static_cast<int>(box.x + box.width * 0.5f);
        for (int y = static_cast<int>(box.y) + 1; y < box.y + box.height; y += 3)
        {
            drill().mouseDown(x, y);
            drill().mouseUp(x, y);
            // The round controller traces every recorded time.
            for (const std::string& e : traceEvents())
                if (e.rfind("time ", 0) == 0)
                    return true;
        }
        return false;
    }

    GUIRoot& resultRoot() { return *drill().resultScreen()->getRoot(); }
    GUIRoot& practiceRoot() { return *drill().practiceResultScreen()->getRoot(); }
};

TEST_F(ResultScreenTest, TimesShowThreeDecimalsAndPlacesWithoutOneTheirOutcomeWord)
{
    const std::pair<float, const char*> cases[] = {
        {0.412f, "0.412"}, {0.0f, "0.000"}, {1.23456f, "1.235"}, {-1.0f, ""}, {-0.001f, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatResultTime(c.first), c.second) << c.first;
    // The practice list's words are the results file's.
    const std::pair<float, const char*> entries[] = {{GameBase::NoTime, ""},
                                                     {GameBase::MissTime, "no shot"},
                                                     {GameBase::NoScoreTime, "no score"},
                                                     {GameBase::FalseStartTime, "false start"},
                                                     {0.25f, "0.250"}};
    for (const auto& e : entries)
        EXPECT_EQ(formatPracticeEntry(e.first), e.second) << e.first;
}

TEST_F(ResultScreenTest, ARoundOfTwoWithOneHitShowsTheTimeNoTimeAndHidesTheOtherRows)
{
    startShooting(2, false);
    ASSERT_TRUE(hit(0)) << "no shot down the middle of target 1 hit";
    const float t = drill().shooterTimes()[0];
    ASSERT_GE(t, 0.0f);
    drill().resultScreen()->show();

    EXPECT_EQ(currentRoot(), drill().resultScreen()->getRoot());
    EXPECT_EQ(resultRoot().getText("Time1"), formatResultTime(t));
    EXPECT_EQ(resultRoot().getText("Time1").size(), 5u)
        << "three decimals: " << resultRoot().getText("Time1");
    EXPECT_TRUE(control(drill().resultScreen()->getRoot(), "Outcome1")->isHidden()) << "a time needs no word";
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(resultRoot().getText(numbered("Time", i)), "") << i;
    EXPECT_EQ(resultRoot().getText("Outcome2"), "No shot");
    EXPECT_FALSE(control(drill().resultScreen()->getRoot(), "Outcome2")->isHidden());
    for (int i = 1; i <= 5; ++i)
    {
        SCOPED_TRACE(i);
        const bool hidden = i > 2;
        EXPECT_EQ(control(drill().resultScreen()->getRoot(), numbered("Label", i))->isHidden(), hidden);
        EXPECT_EQ(control(drill().resultScreen()->getRoot(), numbered("Time", i))->isHidden(), hidden);
    }
    EXPECT_EQ(traceCount("results " + formatResultTime(t) + " - - - -"), 1u);
}

TEST_F(ResultScreenTest, HiddenRowsComeBackWhenTheNextRoundHasMoreShooters)
{
    drill().setShooterCount(1);
    drill().resultScreen()->show();
    ASSERT_TRUE(control(drill().resultScreen()->getRoot(), "Time5")->isHidden());
    drill().setShooterCount(5);
    drill().resultScreen()->show();
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(control(drill().resultScreen()->getRoot(), numbered("Label", i))->isHidden()) << i;
    EXPECT_EQ(traceCount("results - - - - -"), 2u);
}

TEST_F(ResultScreenTest, PracticeShowsTheNewestTimeFirstAndHidesNoRow)
{
    startShooting(3, true);
    ASSERT_EQ(drill().targetsInUse(), 1);
    ASSERT_TRUE(hit(0));
    const float t = drill().practiceTimes()[0];
    drill().practiceResultScreen()->show();

    EXPECT_EQ(currentRoot(), drill().practiceResultScreen()->getRoot());
    EXPECT_EQ(practiceRoot().getText("Time1"), formatResultTime(t));
    // Places no round has filled yet stay empty.
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(practiceRoot().getText(numbered("Time", i)), "") << i;
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(control(drill().practiceResultScreen()->getRoot(), numbered("Time", i))->isHidden())
            << i;
    EXPECT_EQ(traceCount("results " + formatResultTime(t) + " - - - -"), 1u);
}

TEST_F(ResultScreenTest, ExitReturnsToTheTitleAndTheOtherButtonStartsTheNextRound)
{
    struct Case
    {
        const char* name;
        std::function<MenuScreen&()> screen;
        std::function<void()> show;
        const char* next;
    };
    const Case cases[] = {
        {"results", [this]() -> MenuScreen& { return *drill().resultScreen(); },
         [this] { drill().resultScreen()->show(); }, "Restart"},
        {"practice", [this]() -> MenuScreen& { return *drill().practiceResultScreen(); },
         [this] { drill().practiceResultScreen()->show(); }, "Reset"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        drill().setScreenState(ScreenState::InDrill);
        drill().setPhase(Phase::Results);
        drill().setStartCountdown(0.0f);
        c.show();

        post(c.next, Pressed);
        post("Exit", Pressed);
        c.screen().update();
        EXPECT_EQ(drill().phase(), Phase::Results) << "Pressed messages do nothing";
        EXPECT_EQ(drill().screenState(), ScreenState::InDrill);

        post(c.next, Released);
        c.screen().update();
        EXPECT_EQ(drill().screenState(), ScreenState::InDrill);
        EXPECT_EQ(drill().phase(), Phase::Waiting);
        EXPECT_GT(drill().startCountdown(), 0.0f);
        EXPECT_EQ(drill().targets()[0]->pendingAction, "Off");

        post("Exit", Released);
        c.screen().update();
        EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
        EXPECT_EQ(currentRoot(), drill().titleScreen()->getRoot());
    }
}

class GermanResultScreenTest : public ResultScreenTest
{
protected:
    std::string language() const override { return "German"; }
};

TEST_F(GermanResultScreenTest, OutcomeWordsAreShownInTheRangesLanguage)
{
    drill().setShooterCount(5);
    drill().resultScreen()->show();
    drill().practiceResultScreen()->show();
    for (int i = 1; i <= 5; ++i)
    {
        EXPECT_EQ(resultRoot().getText(numbered("Outcome", i)), "Kein Schuss") << i;
        EXPECT_EQ(practiceRoot().getText(numbered("Time", i)), "") << i;
    }
    EXPECT_EQ(traceCount("results - - - - -"), 2u) << "the trace keeps its own notation";
}

TEST_F(ResultScreenTest, TheFastestFairTimeAndEachFalseStartAreMarked)
{
    drill().optionsScreen()->getRoot()->setText("Shooters", "3");
    click("Start");
    drill().titleScreen()->update();
    drill().update(16.0f);
    ASSERT_EQ(drill().phase(), Phase::Waiting);
    // Shooter 3 fires at the turned-away target.
    const engine::FloatRect third = drill().targets()[2]->destination;
    drill().mouseDown(static_cast<int>(third.x + third.width / 2), static_cast<int>(third.y + 20.0f));
    drill().setStartCountdown(0.001f);
    drill().update(16.0f);
    for (int i = 0; i < 3; ++i)
        drill().targets()[i]->draw(10.0f);
    drill().framePresented();
    ASSERT_TRUE(hit(0));
    // Shooter 3 hits after the false start: the target is taken, no time.
    const int x = static_cast<int>(third.x + third.width / 2);
    for (int y = static_cast<int>(third.y) + 1; y < third.y + third.height && !drill().targets()[2]->isHit;
         y += 3)
        drill().mouseDown(x, y);
    ASSERT_TRUE(drill().targets()[2]->isHit) << "no shot down the middle of target 3 hit";
    EXPECT_LT(drill().shooterTimes()[2], 0.0f) << "the false starter got a time";
    drill().resultScreen()->show();

    const auto& root = drill().resultScreen()->getRoot();
    auto shown = [&](const char* prefix, int i) { return !control(root, numbered(prefix, i))->isHidden(); };
    // Shooter 1's time is the fastest of those who started fairly; shooter
    // 3 has no time beside its false start.
    EXPECT_TRUE(shown("Fastest", 1));
    EXPECT_FALSE(shown("FalseStart", 1));
    EXPECT_FALSE(shown("Fastest", 2));
    EXPECT_FALSE(shown("FalseStart", 2));
    EXPECT_TRUE(shown("FalseStart", 3));
    EXPECT_FALSE(shown("Fastest", 3));
    EXPECT_EQ(resultRoot().getText("Time3"), "") << "no time beside a false start";
    for (int i = 4; i <= 5; ++i)
        EXPECT_FALSE(shown("Fastest", i) || shown("FalseStart", i)) << i;
    EXPECT_EQ(traceCount("marked 1 fastest"), 1u);
    EXPECT_EQ(traceCount("marked 3 false start"), 1u);

    // Alone on the range nobody is the fastest.
    drill().setShooterCount(1);
    drill().resultScreen()->show();
    EXPECT_FALSE(shown("Fastest", 1));
}

TEST_F(ResultScreenTest, PracticeShowsMissesAndTheBestAverageAndCount)
{
    startShooting(1, true);
    ASSERT_TRUE(hit(0));
    const float t = drill().practiceTimes()[0];
    // The next round runs out without a hit.
    drill().keyDown(27);
    drill().resetRound();
    drill().armTargets();
    drill().update(16.0f);
    drill().setStartCountdown(0.001f);
    drill().update(16.0f);
    for (int i = 0; i < 40 && drill().phase() == Phase::Shooting; ++i)
    {
        drill().update(250.0f);
        drill().render(250.0f);
    }
    ASSERT_EQ(drill().phase(), Phase::Results);

    EXPECT_EQ(practiceRoot().getText("Time1"), "No shot");
    EXPECT_EQ(practiceRoot().getText("Time2"), formatResultTime(t));
    EXPECT_EQ(practiceRoot().getText("BestValue"), formatResultTime(t));
    EXPECT_EQ(practiceRoot().getText("AverageValue"), formatResultTime(t));
    EXPECT_EQ(practiceRoot().getText("CountValue"), "1");
    EXPECT_EQ(traceCount("results miss " + formatResultTime(t) + " - - -"), 1u);
}

TEST_F(ResultScreenTest, EachShooterWithoutATimeGetsTheWordForHowTheRoundWent)
{
    // Shooter 1 hits the lower body (no score), shooter 2 fires nothing,
    // shooter 3 fires while waiting (false start).
    drill().optionsScreen()->getRoot()->setText("Shooters", "3");
    drill().optionsScreen()->getRoot()->sendMessage("App", "PracticeCheck", Uncheck, 0);
    click("Start");
    drill().titleScreen()->update();
    drill().update(16.0f);
    const engine::FloatRect third = drill().targets()[2]->destination;
    drill().mouseDown(static_cast<int>(third.x + third.width / 2),
                      static_cast<int>(third.y + third.height / 4));
    drill().mouseUp(static_cast<int>(third.x + third.width / 2),
                    static_cast<int>(third.y + third.height / 4));
    drill().setStartCountdown(0.001f);
    drill().update(16.0f);
    drill().update(16.0f);
    for (int i = 0; i < 3; ++i)
        drill().targets()[i]->draw(10.0f);
    const engine::FloatRect first = drill().targets()[0]->destination;
    const int x = static_cast<int>(first.x + first.width / 2),
              y = static_cast<int>(first.y + first.height * 0.9f);
    drill().mouseDown(x, y);
    drill().mouseUp(x, y);
    ASSERT_LT(drill().shooterTimes()[0], 0.0f) << "a shot low on the body scored";
    for (int i = 0; i < 40 && drill().phase() == Phase::Shooting; ++i)
    {
        drill().update(250.0f);
        drill().render(250.0f);
    }
    ASSERT_EQ(drill().phase(), Phase::Results);
    EXPECT_EQ(resultRoot().getText("Outcome1"), "No score");
    EXPECT_EQ(resultRoot().getText("Outcome2"), "No shot");
    EXPECT_TRUE(control(drill().resultScreen()->getRoot(), "Outcome3")->isHidden());
    EXPECT_FALSE(control(drill().resultScreen()->getRoot(), "FalseStart3")->isHidden());

    // A round ended with Escape is cancelled for everyone without a time.
    drill().resetRound();
    drill().armTargets();
    drill().update(16.0f);
    drill().keyDown(27);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(resultRoot().getText(numbered("Outcome", i)), "Cancelled") << i;
}

TEST_F(ResultScreenTest, PracticeCountsDownToTheNextRoundAndOneEscapeLeavesForTheTitle)
{
    drill().setEndDelay(5.0f);
    startShooting(1, true);
    ASSERT_TRUE(hit(0));
    drill().render(16.0f); // the round ends: every target hit
    ASSERT_EQ(drill().phase(), Phase::Results);
    drill().update(16.0f);
    EXPECT_EQ(practiceRoot().getText("NextRoundIn"), "Next round in 5");
    for (int i = 0; i < 12; ++i)
        drill().update(100.0f);
    EXPECT_EQ(practiceRoot().getText("NextRoundIn"), "Next round in 4");

    // A false start reads in red in the list.
    drill().resetRound();
    drill().armTargets();
    drill().update(16.0f);
    const engine::FloatRect d = drill().targets()[0]->destination;
    drill().mouseDown(static_cast<int>(d.x + d.width / 2), static_cast<int>(d.y + d.height / 4));
    drill().mouseUp(static_cast<int>(d.x + d.width / 2), static_cast<int>(d.y + d.height / 4));
    drill().keyDown(27);
    ASSERT_EQ(practiceRoot().getText("Time1"), "False start");
    const engine::Vector4 red =
        dynamic_cast<GUILabel*>(control(drill().practiceResultScreen()->getRoot(), "Time1"))->getColor();
    EXPECT_GT(red.x, 0.9f);
    EXPECT_LT(red.y, 0.3f);

    // Practice results about to start the next round: one Escape, and the
    // title screen is back.
    drill().resetRound();
    drill().armTargets();
    drill().update(16.0f);
    drill().setStartCountdown(0.001f);
    drill().update(16.0f);
    drill().update(16.0f);
    // Far into the turn, and the frame that showed it presented.
    drill().targets()[0]->draw(10.0f);
    drill().framePresented();
    for (int y = static_cast<int>(d.y) + 1; y < d.y + d.height && !drill().targets()[0]->isHit; y += 3)
    {
        drill().mouseDown(static_cast<int>(d.x + d.width / 2), y);
        drill().mouseUp(static_cast<int>(d.x + d.width / 2), y);
    }
    drill().render(16.0f);
    ASSERT_EQ(drill().phase(), Phase::Results);
    ASSERT_GT(drill().endCountdown(), 0.0f);
    drill().keyDown(27);
    drill().update(16.0f);
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
}
