// Dialogs: the nine frame pieces laid out from the skin, the frame drawn with
// the dialog's alpha, and the dialog ruling its controls: enabling, hiding and
// keeping presses from them.

#include "gui/GUIDialog.h"
#include "gui/GUIButton.h"
#include "gui/GUINinePatch.h"
#include "tests/gui/GUIManagerFixture.h"

using guitest::GUITest;
using guitest::layer;

class GUIDialogTest : public GUITest
{
protected:
    GUIDialog* loadDialog(const std::string& properties, const std::string& controls = "")
    {
        menu_ = world().load(
            layer("<Dialog><Name>D</Name><X>100</X><Y>50</Y>" + properties + controls + "</Dialog>"));
        EXPECT_TRUE(menu_);
        return menu_ ? static_cast<GUIDialog*>(menu_->getChild(0)) : nullptr;
    }
    std::shared_ptr<GUILayer> menu_;
};

TEST_F(GUIDialogTest, NinePiecesSpanTheFrameExactly)
{
    GUIDialog* dialog = loadDialog("<Width>301</Width><Height>200</Height>");
    ASSERT_NE(dialog, nullptr);
    engine::FloatRect s[9];
    ASSERT_TRUE(GUINinePatch::lookup(*world().manager().getDialogAtlas(), "Dialog", s));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(dialog->getFrameSource(i), s[i]) << GUINinePatch::pieceName("Dialog", i);

    const float X = 100, Y = 50, W = 300, H = 200;
    const engine::FloatRect expected[9] = {
        {X, Y, s[0].width, s[0].height},
        {X + s[0].width, Y, W - (s[0].width + s[2].width), s[1].height},
        {X + W - s[2].width, Y, s[2].width, s[2].height},
        {X, Y + s[0].height, s[3].width, H - (s[0].height + s[8].height)},
        {X + s[3].width, Y + s[0].height, W - (s[3].width + s[5].width), H - (s[0].height + s[8].height)},
        {X + W - s[5].width, Y + s[0].height, s[5].width, H - (s[0].height + s[8].height)},
        {X, Y + H - s[8].height, s[6].width, s[6].height},
        {X + s[6].width, Y + H - s[8].height, W - (s[6].width + s[8].width), s[7].height},
        {X + W - s[8].width, Y + H - s[8].height, s[8].width, s[8].height},
    };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(dialog->getFrameScreen(i), expected[i]) << GUINinePatch::pieceName("Dialog", i);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dialog->getFrameScreen(row * 3 + 2).right(), X + W) << "row " << row;
}

TEST_F(GUIDialogTest, DisabledDialogDisablesItsControlsWhateverTheySay)
{
    GUIDialog* dialog =
        loadDialog("", "<Button><Name>Ok</Name><X>20</X><Y>20</Y><Enabled>true</Enabled></Button>");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(root_->find("Ok")->isEnabled());
    EXPECT_FALSE(menu_->onPress(130, 80));
    root_->sendMessage("App", "D", Enable, 0);
    EXPECT_TRUE(root_->find("Ok")->isEnabled());
    EXPECT_TRUE(menu_->onPress(130, 80));
    EXPECT_TRUE(dialog->isFocused());
    EXPECT_TRUE(root_->find("Ok")->isFocused());
    menu_->onRelease(130, 80);
}

TEST_F(GUIDialogTest, HideHidesTheControlsAndStopsPressesReachingThem)
{
    GUIDialog* dialog =
        loadDialog("<Enabled>true</Enabled>",
                   "<Button><Name>Ok</Name><X>20</X><Y>20</Y><Enabled>true</Enabled></Button>");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(root_->sendMessage("App", "D", Hide, 0));
    EXPECT_FALSE(menu_->onPress(130, 80));
    EXPECT_FALSE(static_cast<GUIButton*>(root_->find("Ok"))->isPressed());
    world().clear(0, 0, 1);
    menu_->draw(0.0f);
    EXPECT_TRUE(testsupport::near(world().gl().pixel(500, 300), {0, 0, 255, 255}))
        << "nothing of it is drawn";
    EXPECT_TRUE(world().drain().empty());
}

TEST_F(GUIDialogTest, FrameIsDrawnWithTheDialogsAlpha)
{
    GUIDialog* dialog = loadDialog("<Enabled>true</Enabled><Width>400</Width><Height>300</Height>");
    ASSERT_NE(dialog, nullptr);
    // The centre of the panel, far from the border.
    world().clear(1, 1, 1);
    menu_->draw(0.0f);
    const testsupport::RGBA opaque = world().gl().pixel(300, 200);
    root_->sendMessage("App", "D", SetAlpha, 1, "0");
    world().clear(1, 1, 1);
    menu_->draw(0.0f);
    const testsupport::RGBA clear = world().gl().pixel(300, 200);
    EXPECT_LT(int(opaque[0]) + opaque[1] + opaque[2], 400) << "a dark panel covers the white " << opaque;
    EXPECT_TRUE(testsupport::near(clear, {255, 255, 255, 255}, 3))
        << "alpha 0 shows the background " << clear;
}

TEST_F(GUIDialogTest, HiddenAndAlphaFromTheFileAndControlsPlacedInsideIt)
{
    GUIDialog* dialog = loadDialog("<Hidden>true</Hidden><Alpha>0.5</Alpha>",
                                   "<Label><Name>Caption</Name><X>12</X><Y>8</Y></Label>");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_EQ(dialog->getAlpha(), 0.5f);
    EXPECT_EQ(root_->find("Caption")->getBounds().x, 112.0f);
    EXPECT_EQ(root_->find("Caption")->getBounds().y, 58.0f);
    EXPECT_EQ(root_->find("Caption")->getParent(), dialog);
    root_->sendMessage("App", "D", Show, 0);
    EXPECT_FALSE(dialog->isHidden());
    EXPECT_EQ(root_->find("Caption")->getAlpha(), 1.0f) << "SetAlpha and Alpha belong to the frame only";
}
