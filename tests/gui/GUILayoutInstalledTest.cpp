// Every layout file the program installs loads through the real loader with
// the real skins: a control type, property or sprite name that the GUI does
// not know would fail the screen at start-up.

#include "tests/gui/GUIManagerFixture.h"

#include <filesystem>

using guitest::GUITest;

class GUILayoutInstalledTest : public GUITest
{
};

TEST_F(GUILayoutInstalledTest, EveryInstalledLayoutLoads)
{
    int layouts = 0;
    for (const auto& entry : std::filesystem::directory_iterator("UI"))
    {
        const std::filesystem::path& path = entry.path();
        // The skin atlases live in the same folder and are not layouts.
        const std::string stem = path.stem().string();
        if (path.extension() != ".xml" || stem == "Buttons" || stem == "Dialog" || stem == "Edit")
            continue;
        root_ = world().newRoot();
        auto layer = GUILayer::create(path.string());
        EXPECT_TRUE(layer) << path << " does not load";
        EXPECT_FALSE(root_->getControlMap().empty()) << path << " names no control";
        ++layouts;
    }
    if (layouts == 0)
        GTEST_SKIP() << "no layouts installed in the program folder yet";
}
