// The numbers in the options screen's fields as the round controller draws
// them in every language the program ships: their ink stands inside the
// field's white writing surface, clear of its upper and lower edges. The
// fields hang their text from their top edge and are only as tall as their
// digits, so a row too high cuts the digits off. Thai and Korean draw digits
// with the Latin face inside a text of their own script, so this is where a
// placement by the script's face rather than the face that draws the digits
// shows.

#include "drill/GameBase.h"
#include "gui/GUIEdit.h"
#include "screens/OptionsScreen.h"
#include "tests/screens/ScreenFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// The canvas as drawn, rows top first, four bytes a pixel.
std::vector<uint8_t> readCanvas()
{
    std::vector<uint8_t> rgba(1280u * 720u * 4u);
    glReadPixels(0, 0, 1280, 720, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rows(rgba.size());
    for (int y = 0; y < 720; ++y)
        std::copy_n(&rgba[static_cast<size_t>(719 - y) * 1280 * 4], 1280 * 4,
                    &rows[static_cast<size_t>(y) * 1280 * 4]);
    return rows;
}

} // namespace

class FieldTextPlacementTest : public screentest::ScreenTest,
                               public ::testing::WithParamInterface<std::string>
{
protected:
    std::string language() const override { return GetParam(); }
};

TEST_P(FieldTextPlacementTest, TheNumbersStandInsideTheirFieldsWritingSurface)
{
    drill().setScreenState(ScreenState::OptionsMenu);
    drill().optionsScreen()->activate();
    drill().update(16.0f);
    const auto root = drill().optionsScreen()->getRoot();
    for (const char* name : {"Shooters", "DelayOffset"})
    {
        auto* field = dynamic_cast<GUIEdit*>(screentest::control(root, name));
        ASSERT_NE(field, nullptr) << name << " is no edit field";
        // Focused, the field draws its text red, so the text's ink is told
        // from the black caret, the dark frame and the white surface alike,
        // wherever the text may have strayed to.
        field->setFocus(true);
        drill().render(16.0f);
        const std::vector<uint8_t> canvas = readCanvas();
        field->setFocus(false);

        // The white surface as drawn: its rows at the left end of the field,
        // where no text reaches; the text's ink across the whole field.
        const engine::FloatRect& bounds = field->getBounds();
        auto at = [&canvas](int x, int y)
        { return &canvas[(static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4]; };
        const int edge = static_cast<int>(bounds.x) + 6;
        int surfaceTop = -1, surfaceBottom = -1;
        for (int y = static_cast<int>(bounds.y); y < static_cast<int>(bounds.y + bounds.height); ++y)
            if (std::min({at(edge, y)[0], at(edge, y)[1], at(edge, y)[2]}) > 235)
            {
                surfaceTop = surfaceTop < 0 ? y : surfaceTop;
                surfaceBottom = y;
            }
        ASSERT_GE(surfaceTop, 0) << name << ": no white surface at column " << edge;
        const int left = static_cast<int>(bounds.x), right = static_cast<int>(bounds.x + bounds.width);
        int top = -1, bottom = -1;
        for (int y = static_cast<int>(bounds.y - bounds.height / 2);
             y < static_cast<int>(bounds.y + bounds.height * 1.5f); ++y)
            for (int x = left; x < right; ++x)
                if (at(x, y)[0] - std::max(at(x, y)[1], at(x, y)[2]) > 96)
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
        ASSERT_GE(top, 0) << name << ": no text drawn";
        const std::string shown = field->shownText();
        std::printf("%s \"%s\": ink rows %d to %d on the surface's %d to %d\n", GetParam().c_str(),
                    shown.c_str(), top, bottom, surfaceTop, surfaceBottom);
        // A row of white above the digits and one below them.
        EXPECT_GE(top - surfaceTop, 1) << "\"" << shown << "\" touches the top of its field: ink from row "
                                       << top << ", the surface from " << surfaceTop;
        EXPECT_GE(surfaceBottom - bottom, 1)
            << "\"" << shown << "\" touches the bottom of its field: ink to row " << bottom
            << ", the surface to " << surfaceBottom;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, FieldTextPlacementTest,
                         ::testing::Values("English", "German", "French", "Spanish", "Russian", "Ukrainian",
                                           "Korean", "Thai"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
