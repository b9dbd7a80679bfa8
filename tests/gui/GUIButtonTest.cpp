// The push button: the frame it draws with after press, release, enable and
// disable (read from its source rectangle and from the pixels it draws), its
// click sound, and the events it posts.

#include "gui/GUIButton.h"
#include "framework/AudioSource.h"
#include "gui/GUISound.h"
#include "gui/GUISoundManager.h"
#include "tests/gui/GUIManagerFixture.h"

#include <chrono>
#include <thread>

using guitest::frameOf;
using guitest::GUITest;
using guitest::layer;

class GUIButtonTest : public GUITest
{
protected:
    GUIButton* loadButton(const std::string& properties)
    {
        menu_ = world().load(layer("<Button><Name>Go</Name><X>100</X><Y>200</Y>" + properties + "</Button>"));
        EXPECT_TRUE(menu_);
        return menu_ ? static_cast<GUIButton*>(menu_->getChild(0)) : nullptr;
    }

    int frame(const GUIButton& button)
    {
        const engine::FloatRect sprite = world().buttonSprite(button.getResource());
        return frameOf(button.getSource().x, sprite.x, sprite.width / 3);
    }

    std::shared_ptr<GUILayer> menu_;
};

TEST_F(GUIButtonTest, FrameFollowsPressReleaseAndEnabledState)
{
    GUIButton* button = loadButton("<Enabled>true</Enabled>");
    ASSERT_NE(button, nullptr);
    const engine::FloatRect sprite = world().buttonSprite("Button");
    EXPECT_EQ(button->getSource(), engine::FloatRect(sprite.x, sprite.y, sprite.width / 3, sprite.height));
    EXPECT_EQ(button->getScreen(), engine::FloatRect(100, 200, sprite.width / 3, sprite.height));

    struct Step
    {
        const char* what;
        int action; // 0 press inside, 1 release, 2 disable, 3 enable
        int frame;
    };
    const Step steps[] = {
        {"press", 0, 1},  {"release", 1, 0}, {"disable", 2, 2}, {"press while disabled", 0, 2},
        {"enable", 3, 0},
    };
    for (const Step& s : steps)
    {
        switch (s.action)
        {
        case 0:
            menu_->onPress(110, 210);
            break;
        case 1:
            menu_->onRelease(110, 210);
            break;
        case 2:
            button->setEnabled(false);
            break;
        case 3:
            button->setEnabled(true);
            break;
        }
        EXPECT_EQ(frame(*button), s.frame) << "after " << s.what;
    }
}

TEST_F(GUIButtonTest, AButtonLoadedWithoutEnabledIsDisabledButShowsTheNormalFrame)
{
    GUIButton* button = loadButton("");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(frame(*button), 0);
    EXPECT_FALSE(menu_->onPress(110, 210));
    EXPECT_TRUE(world().drain().empty()) << "a disabled button posts nothing";
    EXPECT_FALSE(button->isFocused()) << "and does not take the focus";
}

TEST_F(GUIButtonTest, OnlyAnEnabledPressPlaysTheClickSound)
{
    GUIButton* button = loadButton("");
    ASSERT_NE(button, nullptr);
    std::shared_ptr<GUISound> click = world().manager().getSoundManager()->getSound("ClickSound");
    ASSERT_TRUE(click);
    engine::AudioSource* source = click->getSource();
    // An earlier test may have clicked; the null output plays in real time.
    for (int i = 0; i < 300 && source->getState() == engine::AudioSource::PLAYING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(source->getState(), engine::AudioSource::PLAYING);

    menu_->onPress(110, 210);
    EXPECT_NE(source->getState(), engine::AudioSource::PLAYING) << "a disabled button does not click";
    button->setEnabled(true);
    menu_->onPress(110, 210);
    EXPECT_EQ(source->getState(), engine::AudioSource::PLAYING);
    menu_->onRelease(110, 210);
}

TEST_F(GUIButtonTest, ReleaseAnywhereCompletesThePressAndUsesThePresentName)
{
    GUIButton* button = loadButton("<Enabled>true</Enabled>");
    ASSERT_NE(button, nullptr);
    const engine::FloatRect screen = button->getScreen();
    // Hit tests include the edges.
    EXPECT_TRUE(menu_->onPress(static_cast<int>(screen.right()), static_cast<int>(screen.bottom())));
    button->setText("Renamed"); // setText renames a button
    EXPECT_TRUE(menu_->onRelease(1200, 700)) << "moved away before release";
    auto events = world().drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].sender, "Go");
    EXPECT_EQ(events[0].type, Pressed);
    EXPECT_EQ(events[1].sender, "Renamed");
    EXPECT_EQ(events[1].type, Released);
    EXPECT_TRUE(events[1].args.empty());
    EXPECT_EQ(root_->find("Renamed"), nullptr) << "setText does not touch the registry";
    EXPECT_EQ(root_->find("Go"), button);
}

TEST_F(GUIButtonTest, HiddenButtonIgnoresPressesAndDrawsNothing)
{
    GUIButton* button = loadButton("<Enabled>true</Enabled>");
    ASSERT_NE(button, nullptr);
    root_->sendMessage("App", "Go", Hide, 0);
    EXPECT_FALSE(menu_->onPress(110, 210));
    world().clear(0, 0, 1);
    menu_->draw(0.0f);
    EXPECT_TRUE(testsupport::near(world().gl().pixel(150, 215), {0, 0, 255, 255}));
}

TEST_F(GUIButtonTest, DrawsTheChosenFrameFromTheSkin)
{
    GUIButton* button = loadButton("<Enabled>true</Enabled>");
    ASSERT_NE(button, nullptr);
    const engine::FloatRect screen = button->getScreen();
    // A point on the face, clear of the caption (none here) and the outline.
    const int px = static_cast<int>(screen.x + screen.width / 2);
    const int py = static_cast<int>(screen.y + screen.height * 0.7f);

    world().clear(0, 0, 1);
    menu_->draw(0.0f);
    const testsupport::RGBA normal = world().gl().pixel(px, py);
    button->setEnabled(false);
    world().clear(0, 0, 1);
    menu_->draw(0.0f);
    const testsupport::RGBA disabled = world().gl().pixel(px, py);

    EXPECT_FALSE(testsupport::near(normal, {0, 0, 255, 255}, 8)) << "the face covers the background";
    // The disabled frame is grey (red = green = blue); the normal face is not.
    EXPECT_TRUE(std::abs(int(disabled[0]) - int(disabled[2])) < 8) << disabled;
    EXPECT_GT(int(normal[0]) - int(normal[2]), 60) << normal;
}
