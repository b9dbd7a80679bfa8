// Enter and Escape on the menu screens, through the round controller's key
// entry with the installed layouts: Enter presses the first shown button,
// Escape goes back one screen (never the title screen's quit button), and
// on the options screen Enter first ends a field's entry, staying when the
// entry is refused, while Escape drops every change.

#include "screens/OptionsScreen.h"
#include "screens/TitleScreen.h"
#include "tests/screens/ScreenFixture.h"

#include "gui/GUIEdit.h"
#include "gui/GUILayer.h"

using namespace screentest;

namespace
{
const int enter = 13, escape = 27;
} // namespace

class MenuScreenKeysTest : public ScreenTest
{
protected:
    // A key as the platform hands it over, then the frame that reads the
    // buttons' events.
    void press(int key)
    {
        EXPECT_TRUE(drill().keyDown(key, 0)) << "key " << key << " not taken";
        drill().update(16.0f);
    }
};

TEST_F(MenuScreenKeysTest, OnTheTitleScreenEnterStartsAndEscapeNeverQuits)
{
    setQuitRequested(false);
    press(escape);
    EXPECT_FALSE(quitRequested()) << "Escape pressed the quit button";
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);

    // With the quit question on show, Escape answers it with no.
    auto& root = *drill().titleScreen()->getRoot();
    root.sendMessage("App", "QuitDialog", Show, 0);
    ASSERT_FALSE(control(drill().titleScreen()->getRoot(), "QuitDialog")->isHidden());
    press(escape);
    EXPECT_TRUE(control(drill().titleScreen()->getRoot(), "QuitDialog")->isHidden());
    EXPECT_FALSE(quitRequested());

    press(enter);
    EXPECT_EQ(drill().screenState(), ScreenState::InDrill) << "Enter did not press Start";
    setQuitRequested(false);
}

TEST_F(MenuScreenKeysTest, OnTheOptionsScreenEnterAppliesUnlessAnEntryIsRefusedAndEscapeDropsChanges)
{
    drill().setScreenState(ScreenState::OptionsMenu);
    drill().optionsScreen()->activate();
    auto root = drill().optionsScreen()->getRoot();
    auto* shooters = static_cast<GUIEdit*>(control(root, "Shooters"));
    ASSERT_NE(shooters, nullptr);

    // Nine typed over the selected count: Enter refuses it and stays.
    const engine::FloatRect field = shooters->getClickRect();
    GUILayer& layer = *drill().optionsScreen()->getLayer();
    layer.onPress(static_cast<int>(field.x + 5), static_cast<int>(field.y + 5));
    layer.onRelease(static_cast<int>(field.x + 5), static_cast<int>(field.y + 5));
    drill().update(16.0f);
    ASSERT_TRUE(shooters->isFocused());
    drill().keyChar('9');
    press(enter);
    EXPECT_EQ(drill().screenState(), ScreenState::OptionsMenu) << "a refused entry left the screen";
    EXPECT_TRUE(shooters->isWarning());
    EXPECT_EQ(shooters->getText(), "1");
    EXPECT_EQ(traceCount("options saved"), 0u);

    // A step, then Escape: the title screen, the step gone, nothing saved.
    click("IncreaseShooters");
    drill().update(16.0f);
    ASSERT_EQ(shooters->getText(), "2");
    press(escape);
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
    EXPECT_EQ(shooters->getText(), "1");
    EXPECT_EQ(traceCount("options saved"), 0u);

    // Enter applies and leaves as Back does.
    drill().setScreenState(ScreenState::OptionsMenu);
    drill().optionsScreen()->activate();
    click("IncreaseShooters");
    drill().update(16.0f);
    press(enter);
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);
    EXPECT_EQ(drill().shooterCount(), 2);
    EXPECT_EQ(traceCount("options saved"), 1u);
}
