// The per-screen registry and the messages every element understands: names
// register in the current root, the first holder of a name keeps it, and a
// screen reaches controls only through names that are registered.

#include "gui/GUIButton.h"
#include "gui/GUIDialog.h"
#include "gui/GUILabel.h"
#include "tests/gui/GUIManagerFixture.h"

using guitest::GUITest;
using guitest::layer;

class GUIRootTest : public GUITest
{
protected:
    std::shared_ptr<GUILayer> loadTwoLabels()
    {
        return world().load(layer(R"(
            <Label><Name>First</Name><Text>one</Text></Label>
            <Label><Name>Second</Name><Text>two</Text></Label>
            <Button><Name>Go</Name><Enabled>true</Enabled></Button>)"));
    }
};

TEST_F(GUIRootTest, RenamingMovesTheEntryAndTheFirstHolderKeepsAName)
{
    auto menu = loadTwoLabels();
    ASSERT_TRUE(menu);
    GUIElement* first = menu->getChild(0);
    GUIElement* second = menu->getChild(1);

    // Renaming to a name someone else holds: the old entry goes, the name
    // stays with its holder.
    first->setName("Second");
    EXPECT_EQ(root_->find("First"), nullptr);
    EXPECT_EQ(root_->find("Second"), second);
    EXPECT_EQ(first->getName(), "Second");

    // Renaming the second element now erases the entry for "Second" although
    // both carry that name, and registers its new one.
    second->setName("Third");
    EXPECT_EQ(root_->find("Second"), nullptr);
    EXPECT_EQ(root_->find("Third"), second);
    EXPECT_EQ(root_->getControlMap().size(), 2u); // Third and Go
}

TEST_F(GUIRootTest, NamesGoIntoTheRootThatWasCurrentWhenTheFileWasRead)
{
    auto menu = loadTwoLabels();
    ASSERT_TRUE(menu);
    auto otherRoot = world().newRoot();
    auto other = world().load(layer("<Label><Name>First</Name><Text>elsewhere</Text></Label>"));
    ASSERT_TRUE(other);
    EXPECT_EQ(root_->getText("First"), "one");
    EXPECT_EQ(otherRoot->getText("First"), "elsewhere");
}

TEST_F(GUIRootTest, TextAccessByName)
{
    auto menu = loadTwoLabels();
    ASSERT_TRUE(menu);
    root_->setText("First", "changed");
    EXPECT_EQ(menu->getChild(0)->getText(), "changed");
    EXPECT_EQ(root_->getText("First"), "changed");
    EXPECT_EQ(root_->getText("Nobody"), "");
    root_->setText("Nobody", "ignored"); // nothing to change, nothing breaks
    EXPECT_EQ(root_->getText("Go"), "Go") << "a button's text is its name";
}

TEST_F(GUIRootTest, BaseMessageTable)
{
    auto menu = loadTwoLabels();
    ASSERT_TRUE(menu);
    GUIElement* go = root_->find("Go");
    ASSERT_NE(go, nullptr);

    struct Step
    {
        int type;
        bool result;
        bool enabled, focused, hidden;
    };
    const Step steps[] = {
        {IsEnabled, true, true, false, false},   {Disable, true, false, false, false},
        {IsEnabled, false, false, false, false}, {Enable, true, true, false, false},
        {FocusOn, true, true, true, false},      {HasFocus, true, true, true, false},
        {FocusOff, true, true, false, false},    {HasFocus, false, true, false, false},
        {Hide, false, true, false, true},        {Show, false, true, false, false},
        {IsChecked, false, true, false, false},  {99, false, true, false, false},
        {-1, false, true, false, false},
    };
    for (const Step& s : steps)
    {
        EXPECT_EQ(root_->sendMessage("App", "Go", s.type, 0), s.result) << "type " << s.type;
        EXPECT_EQ(go->isEnabled(), s.enabled) << "after type " << s.type;
        EXPECT_EQ(go->isFocused(), s.focused) << "after type " << s.type;
        EXPECT_EQ(go->isHidden(), s.hidden) << "after type " << s.type;
    }
    EXPECT_FALSE(root_->sendMessage("App", "Nobody", Enable, 0));
}

TEST_F(GUIRootTest, SetAlphaReadsItsFirstArgument)
{
    auto menu = loadTwoLabels();
    ASSERT_TRUE(menu);
    GUIElement* first = root_->find("First");
    EXPECT_FALSE(root_->sendMessage("App", "First", SetAlpha, 1, "0.25"));
    EXPECT_EQ(first->getAlpha(), 0.25f);
    root_->sendMessage("App", "First", SetAlpha, 0);
    EXPECT_EQ(first->getAlpha(), 0.25f) << "no argument leaves alpha unchanged";
    root_->sendMessage("App", "First", SetAlpha, 2, "0.75", "ignored");
    EXPECT_EQ(first->getAlpha(), 0.75f);
    root_->sendMessage("App", "First", SetAlpha, 1, "opaque");
    EXPECT_EQ(first->getAlpha(), 0.0f) << "a value that is not a number gives 0";
}

TEST_F(GUIRootTest, WithoutAManagerNamesAreKeptButNotRegistered)
{
    std::shared_ptr<GUIManager> manager = getGUIManager();
    setGUIManager(nullptr);
    GUILabel label(nullptr);
    label.setName("Loose");
    setGUIManager(manager);
    EXPECT_EQ(label.getName(), "Loose");
    EXPECT_EQ(root_->find("Loose"), nullptr);
}

TEST_F(GUIRootTest, DestroyedControlsLeaveTheRootTheyRegisteredIn)
{
    auto menu = loadTwoLabels();
    ASSERT_TRUE(menu);
    static_cast<GUIButton*>(root_->find("Go"))->setText("Renamed"); // entry stays under "Go"
    menu.reset();
    EXPECT_TRUE(root_->getControlMap().empty());
    EXPECT_FALSE(root_->sendMessage("App", "Go", IsEnabled, 0));
    EXPECT_EQ(root_->getText("First"), "");
}
