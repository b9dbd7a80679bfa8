// Creating the GUI manager from a base folder: the folder's separator, and
// that every piece it needs (font, the three skins, the click sound) is
// required, so a folder missing any of them yields no manager.

#include "tests/gui/GUIManagerFixture.h"

#include <filesystem>

using guitest::GUITest;

namespace fs = std::filesystem;

class GUIManagerTest : public GUITest
{
protected:
    // A copy of the installed UI folder without the named file.
    std::string copyWithout(const std::string& missing)
    {
        const fs::path folder = guitest::makeTempFolder("drawdrill-ui-");
        for (const char* file : {"Buttons.xml", "Buttons.png", "Dialog.xml", "Dialog.png", "Edit.xml",
                                 "Edit.png", "UI_Click.wav", "English.ttf"})
            if (missing != file)
                fs::copy_file(fs::path("UI") / file, folder / file);
        made_.push_back(folder);
        return folder.string();
    }

    void TearDown() override
    {
        std::error_code ignored;
        for (const fs::path& folder : made_)
            fs::remove_all(folder, ignored);
        GUITest::TearDown();
    }

    std::vector<fs::path> made_;
};

TEST_F(GUIManagerTest, BaseFolderGetsItsOwnKindOfSeparator)
{
    struct Case
    {
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {"UI", "UI/"},          {"UI/", "UI/"},         {"a\\UI", "a\\UI\\"},
        {"a\\UI\\", "a\\UI\\"}, {"a\\UI/", "a\\UI/\\"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUIManager::normalizeBasePath(c.given), c.expected) << "'" << c.given << "'";
}

TEST_F(GUIManagerTest, CompleteFolderGivesAManagerWithEveryPart)
{
    const std::string folder = copyWithout("");
    auto manager = GUIManager::create(folder); // no separator at the end
    ASSERT_TRUE(manager);
    // The temporary folder's own kind of separator: a backslash on Windows.
    const char* const separator = fs::path::preferred_separator == '\\' ? "\\" : "/";
    EXPECT_EQ(manager->getBasePath(), folder + separator);
    EXPECT_TRUE(manager->getFont());
    EXPECT_TRUE(manager->getButtonsAtlas());
    EXPECT_TRUE(manager->getDialogAtlas());
    EXPECT_TRUE(manager->getEditAtlas());
    EXPECT_TRUE(manager->getMessageQueue());
    EXPECT_TRUE(manager->getSoundManager());
    EXPECT_FALSE(manager->getCurrentRoot()) << "a screen sets the root";

    auto root = GUIRoot::create();
    manager->setCurrentRoot(root);
    EXPECT_EQ(manager->getCurrentRoot(), root);
    manager->setCurrentRoot(nullptr);
    EXPECT_EQ(root.use_count(), 1) << "the manager lets go of the old root";
}

TEST_F(GUIManagerTest, AnyMissingPieceFailsCreation)
{
    for (const char* missing :
         {"English.ttf", "Buttons.xml", "Buttons.png", "Dialog.xml", "Edit.xml", "UI_Click.wav"})
        EXPECT_FALSE(GUIManager::create(copyWithout(missing))) << "without " << missing;
}

TEST_F(GUIManagerTest, InstalledSkinsHoldEverySpriteTheControlsLookUp)
{
    GUIManager& manager = world().manager();
    for (const char* name : {"Button", "RadioButton", "ToggleButton", "SmallButton"})
        EXPECT_NE(manager.getButtonsAtlas()->lookup(name), nullptr) << name;
    for (const char* piece : {"UpperLeft", "UpperCenter", "UpperRight", "Left", "Center", "Right",
                              "LowerLeft", "LowerCenter", "LowerRight"})
    {
        EXPECT_NE(manager.getDialogAtlas()->lookup(std::string("Dialog") + piece), nullptr) << piece;
        EXPECT_NE(manager.getEditAtlas()->lookup(std::string("Edit") + piece), nullptr) << piece;
    }
    // Button strips split into whole frames: three, or six for toggles and
    // radio buttons.
    EXPECT_EQ(static_cast<int>(manager.getButtonsAtlas()->lookup("Button")->width) % 3, 0);
    EXPECT_EQ(static_cast<int>(manager.getButtonsAtlas()->lookup("RadioButton")->width) % 6, 0);
    EXPECT_EQ(static_cast<int>(manager.getButtonsAtlas()->lookup("ToggleButton")->width) % 6, 0);
}
