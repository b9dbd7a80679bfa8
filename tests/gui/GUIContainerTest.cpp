// Where the three containers differ: a dialog passes a release only to the
// first control that takes it while a layer and a radio group give it to all,
// and while hidden a dialog still passes keys on but a radio group does not.

#include "gui/GUIButton.h"
#include "gui/GUIEdit.h"
#include "tests/gui/GUIManagerFixture.h"

using guitest::GUITest;
using guitest::layer;

class GUIContainerTest : public GUITest
{
protected:
    // The same three controls inside a container element: two buttons side
    // by side and an edit field below them.
    std::shared_ptr<GUILayer> loadInside(const std::string& container)
    {
        const std::string controls = R"(
            <Button><Name>A</Name><X>0</X><Y>0</Y><Enabled>true</Enabled></Button>
            <Button><Name>B</Name><X>300</X><Y>0</Y><Enabled>true</Enabled></Button>
            <Edit><Name>E</Name><X>0</X><Y>100</Y><Enabled>true</Enabled></Edit>)";
        if (container == "Layer")
            return world().load(layer(controls));
        const std::string extra = container == "Dialog" ? "<Enabled>true</Enabled>" : "";
        return world().load(
            layer("<" + container + "><Name>C</Name>" + extra + controls + "</" + container + ">"));
    }
};

TEST_F(GUIContainerTest, ReleaseAndHiddenRulesPerContainer)
{
    struct Case
    {
        const char* container;
        int releasedAfterTwoPresses; // Released events from one release
        bool keysWhileHidden;
    };
    const Case cases[] = {
        {"Layer", 2, true},
        {"Dialog", 1, true},
        {"RadioGroup", 2, false},
    };
    for (const Case& c : cases)
    {
        root_ = world().newRoot();
        auto menu = loadInside(c.container);
        ASSERT_TRUE(menu) << c.container;
        world().drain();
        ASSERT_TRUE(menu->onPress(10, 10)) << c.container;
        ASSERT_TRUE(menu->onPress(310, 10)) << c.container;
        menu->onRelease(0, 0);
        int released = 0;
        for (const GUIMessage& m : world().drain())
            released += m.type == Released ? 1 : 0;
        EXPECT_EQ(released, c.releasedAfterTwoPresses) << c.container;

        auto* edit = static_cast<GUIEdit*>(root_->find("E"));
        ASSERT_TRUE(menu->onPress(10, 110)) << c.container;
        ASSERT_TRUE(edit->isFocused()) << c.container;
        GUIElement* hidden =
            std::string(c.container) == "Layer" ? static_cast<GUIElement*>(menu.get()) : root_->find("C");
        hidden->setHidden(true);
        EXPECT_EQ(menu->onKeyChar('5'), c.keysWhileHidden) << c.container;
        EXPECT_EQ(edit->getText(), c.keysWhileHidden ? "5" : "") << c.container;
        EXPECT_FALSE(menu->onPress(10, 10)) << c.container << " refuses presses while hidden";
    }
}

TEST_F(GUIContainerTest, LosingFocusPassesDownButGainingItDoesNot)
{
    auto menu = loadInside("Dialog");
    ASSERT_TRUE(menu);
    GUIElement* dialog = root_->find("C");
    ASSERT_TRUE(menu->onPress(10, 110));
    EXPECT_TRUE(dialog->isFocused());
    EXPECT_TRUE(root_->find("E")->isFocused());
    EXPECT_FALSE(root_->find("A")->isFocused());
    dialog->setFocus(false);
    EXPECT_FALSE(root_->find("E")->isFocused());
    dialog->setFocus(true);
    EXPECT_FALSE(root_->find("E")->isFocused());
}
