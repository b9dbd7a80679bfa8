// The title screen and the pattern every menu screen shares, on the real
// round controller with the installed layouts: which controls each layout
// holds, how messages reach their handlers, and what each title button does.

#include "screens/TitleScreen.h"
#include "os/Clock.h"
#include "screens/OptionsScreen.h"
#include "screens/PracticeResultScreen.h"
#include "screens/ResultScreen.h"
#include "screens/TargetScreen.h"
#include "tests/screens/ScreenFixture.h"

#include "config/DataFolder.h"
#include "gui/GUIButton.h"
#include "gui/GUILabel.h"
#include "gui/GUILayer.h"
#include "gui/GUISkin.h"

#include <utf8cpp/utf8.h>

using namespace screentest;

namespace
{

struct ScreenControls
{
    const char* layout;
    std::function<MenuScreen*(GameBase&)> screen;
    std::vector<std::string> controls;
};

} // namespace

class TitleScreenTest : public ScreenTest
{
};

TEST_F(TitleScreenTest, EveryInstalledLayoutHoldsTheControlsItsScreenAddresses)
{
    const std::vector<ScreenControls> cases = {
        {"MainMenu",
         [](GameBase& g) { return g.titleScreen().get(); },
         {"Back", "Options", "Start", "Target"}},
        {"OptionsMenu",
         [](GameBase& g) { return g.optionsScreen().get(); },
         {"Shooters", "DelayOffset", "PracticeCheck", "Back", "DecreaseShooters", "IncreaseShooters"}},
        {"TargetMenu",
         [](GameBase& g) { return g.targetScreen().get(); },
         {"TargetScale", "Apply", "Cancel"}},
        {"ResultsMenu",
         [](GameBase& g) { return g.resultScreen().get(); },
         {"Time1", "Time2", "Time3", "Time4", "Time5", "Label1", "Label2", "Label3", "Label4", "Label5",
          "Exit", "Restart"}},
        {"PracticeResultsMenu",
         [](GameBase& g) { return g.practiceResultScreen().get(); },
         {"Time1", "Time2", "Time3", "Time4", "Time5", "Exit", "Reset"}},
    };
    for (const ScreenControls& c : cases)
    {
        SCOPED_TRACE(c.layout);
        MenuScreen* screen = c.screen(drill());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->getLayer());
        for (const std::string& name : c.controls)
            control(screen->getRoot(), name);
        // The title picture (1024 x 200) centred, 50 from the top.
        const engine::FloatRect& title = screen->getTitleRect();
        EXPECT_EQ(title.x, 128.0f);
        EXPECT_EQ(title.y, 50.0f);
        EXPECT_EQ(title.width, drill().titleSource().width);
        EXPECT_EQ(title.height, drill().titleSource().height);
    }
    // Made last, the title screen's root is current without an activate.
    EXPECT_EQ(currentRoot(), drill().titleScreen()->getRoot());
}

TEST_F(TitleScreenTest, AScreenWhoseLayoutIsMissingIsNotMadeAndSaysWhich)
{
    struct Case
    {
        std::function<bool()> create;
        const char* message;
    };
    GameBase* owner = &drill();
    const std::vector<Case> cases = {
        {[owner] { return TitleScreen::create(owner) != nullptr; }, "Unable to load title menu"},
        {[owner] { return OptionsScreen::create(owner) != nullptr; }, "Unable to load options menu"},
        {[owner] { return TargetScreen::create(owner) != nullptr; }, "Unable to load targets menu"},
        {[owner] { return ResultScreen::create(owner) != nullptr; }, "Unable to load results menu"},
        {[owner] { return PracticeResultScreen::create(owner) != nullptr; }, "Unable to load results menu"},
    };
    // A working directory without the layouts.
    const fs::path empty = folder() / "empty";
    fs::create_directory(empty);
    fs::current_path(empty);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const size_t before = Log::instance()->pieces().size();
        EXPECT_FALSE(c.create());
        std::string added;
        for (size_t i = before; i < Log::instance()->pieces().size(); ++i)
            added += Log::instance()->pieces()[i];
        EXPECT_NE(added.find(c.message), std::string::npos) << "log gained: " << added;
    }
    fs::current_path(folder());
}

TEST_F(TitleScreenTest, APressedMessageDoesNothingAndTheReleaseThatFollowsStarts)
{
    post("Start", Pressed);
    drill().titleScreen()->update();
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
    EXPECT_TRUE(queue().empty()) << "the Pressed message is consumed";

    post("Start", Released);
    drill().titleScreen()->update();
    EXPECT_EQ(drill().screenState(), ScreenState::InDrill);
    EXPECT_EQ(drill().phase(), Phase::Waiting);
    EXPECT_GT(drill().startCountdown(), 0.0f);
}

TEST_F(TitleScreenTest, TheFirstKeyInByteOrderThatOccursInTheSenderChoosesTheHandler)
{
    struct Case
    {
        const char* sender;
        ScreenState state;
        bool quit;
    };
    const Case cases[] = {
        {"BackStart", ScreenState::MainMenu, true}, // "Back" before "Start"
        {"StartNow", ScreenState::InDrill, false},  // a key anywhere in the name
        {"MyOptionsButton", ScreenState::OptionsMenu, false},
        {"Target", ScreenState::TargetMenu, false},
        {"start", ScreenState::MainMenu, false}, // keys are case-sensitive
        {"Nothing", ScreenState::MainMenu, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sender);
        drill().setScreenState(ScreenState::MainMenu);
        drill().titleScreen()->activate();
        setQuitRequested(false);
        post(c.sender, Released);
        drill().titleScreen()->update();
        EXPECT_EQ(drill().screenState(), c.state);
        EXPECT_EQ(quitRequested(), c.quit);
        EXPECT_TRUE(queue().empty());
    }
}

TEST_F(TitleScreenTest, OptionsAndTargetMakeTheirScreenCurrent)
{
    drill().setShooterCount(3);
    setCursorVisible(false);
    click("Options");
    drill().titleScreen()->update();
    EXPECT_EQ(drill().screenState(), ScreenState::OptionsMenu);
    EXPECT_EQ(currentRoot(), drill().optionsScreen()->getRoot());
    EXPECT_TRUE(cursorVisible());

    click("Target");
    drill().titleScreen()->update();
    EXPECT_EQ(drill().screenState(), ScreenState::TargetMenu);
    EXPECT_EQ(currentRoot(), drill().targetScreen()->getRoot());
    EXPECT_EQ(drill().shooterCount(), 3) << "every lane is placed";
}

TEST_F(TitleScreenTest, TwoReleasesInOneFrameAreBothHandledInOrder)
{
    drill().optionsScreen()->getRoot()->setText("Shooters", "4");
    post("Options", Released);
    post("Start", Released);
    drill().titleScreen()->update();
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(drill().screenState(), ScreenState::InDrill);
    // "Start" applied the options screen: its count is in force and saved.
    EXPECT_EQ(drill().shooterCount(), 4);
    EXPECT_EQ(reloadedOptions()->Shooters, 4) << savedOptions();
    EXPECT_EQ(traceCount("options saved"), 1u);
}

TEST_F(TitleScreenTest, StartClearsThePracticeTimesEvenWithPracticeOff)
{
    drill().optionsScreen()->getRoot()->sendMessage("App", "PracticeCheck", Uncheck, 0);
    click("Start");
    drill().titleScreen()->update();
    EXPECT_FALSE(drill().practiceMode());
    for (float t : drill().practiceTimes())
        EXPECT_EQ(t, -1.0f);
}

TEST_F(TitleScreenTest, BackAsksTheProgramToEnd)
{
    click("Back");
    drill().titleScreen()->update();
    EXPECT_TRUE(quitRequested());
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
}

TEST_F(TitleScreenTest, ExitShotByTheCameraAsksFirstAndTheMouseDoesNot)
{
    const auto& root = drill().titleScreen()->getRoot();
    GUIElement* question = control(root, "QuitDialog");
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(question->isHidden()) << "the question stands only after a shot";
    auto centre = [&](const char* name, int& x, int& y)
    {
        const engine::FloatRect b = dynamic_cast<GUIButton*>(control(root, name))->getScreenRect();
        x = static_cast<int>(b.x + b.width / 2);
        y = static_cast<int>(b.y + b.height / 2);
    };
    auto shoot = [&](const char* name)
    {
        int x = 0, y = 0;
        centre(name, x, y);
        CameraShot shot;
        shot.x = static_cast<float>(x);
        shot.y = static_cast<float>(y);
        os::queryPerformanceCounter(shot.time);
        drill().onCameraShot(shot);
        drill().update(16.0f);
    };

    shoot("Back");
    EXPECT_FALSE(quitRequested());
    EXPECT_FALSE(question->isHidden());
    EXPECT_EQ(traceCount("confirm exit"), 1u);
    shoot("QuitNo");
    EXPECT_TRUE(question->isHidden());
    EXPECT_FALSE(quitRequested());
    shoot("Back");
    shoot("QuitYes");
    EXPECT_TRUE(quitRequested());

    // The operator's mouse ends the program at once.
    setQuitRequested(false);
    int x = 0, y = 0;
    centre("Back", x, y);
    drill().mouseDown(x, y);
    drill().mouseUp(x, y);
    drill().update(16.0f);
    EXPECT_TRUE(quitRequested());
    EXPECT_EQ(traceCount("confirm exit"), 2u);
}

TEST_F(TitleScreenTest,
       TheFolderLineIsShownOnlyWhenTheFilesAreKeptElsewhereAndADeepFolderIsShortenedInItsMiddle)
{
    struct FolderCase
    {
        std::string folder;
        bool shown;
    };
    const std::string deep = "/home/range/" + std::string(40, 'x') + "/Schießstand Тир 射撃場/" +
                             std::string(60, 'y') + "/.local/share/drawdrill";
    const FolderCase cases[] = {{"", false}, {"/home/range/.local/share/drawdrill", true}, {deep, true}};
    for (const FolderCase& c : cases)
    {
        SCOPED_TRACE(c.folder);
        setDataFolder(c.folder);
        std::shared_ptr<TitleScreen> title = TitleScreen::create(&drill());
        ASSERT_TRUE(title);
        GUIElement* line = control(title->getRoot(), "DataFolder");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->isHidden(), !c.shown);
        if (!c.shown)
            continue;
        const std::string text = title->getRoot()->getText("DataFolder");
        EXPECT_EQ(text.rfind("Options, results and log are kept in /home/range/", 0), 0u) << text;
        EXPECT_EQ(text.size() - text.rfind("/drawdrill"), std::string("/drawdrill").size()) << text;
        EXPECT_LE(GUISkin::textWidth(dynamic_cast<GUILabel*>(line)->getPointSize(), text), 1240.0f) << text;
        EXPECT_TRUE(utf8::is_valid(text.begin(), text.end())) << "a character was cut in half: " << text;
        EXPECT_EQ(text.find("...") != std::string::npos, c.folder == deep) << text;
    }
    setDataFolder("");
}
