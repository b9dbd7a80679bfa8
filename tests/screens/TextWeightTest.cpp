// Text as heavy in every script as in Latin, measured on what is drawn: each
// language's captions, field digits and panel times drawn with the font the
// GUI picks for it, their median stroke width (the runs of ink across each
// row) against the English text's at the same size; the width of the digits
// against the English digits; and, on the result panels as the screens draw
// them, the room between the topmost ink of the texts and the frame's top
// line, and the height of the marks and times as a shooter sees them at
// 1080p.

#include "config/GlobalSettings.h"
#include "framework/FileSystem.h"
#include "framework/RenderState.h"
#include "gui/GUIDialog.h"
#include "gui/GUIFont.h"
#include "gui/GUILabel.h"
#include "gui/GUILayer.h"
#include "screens/PracticeResultScreen.h"
#include "screens/ResultScreen.h"
#include "screens/TargetScreen.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/GLContext.h"
#include "translations/Translations.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const std::vector<std::string> languages = {"English", "German",    "French", "Spanish",
                                            "Russian", "Ukrainian", "Korean", "Thai"};

std::shared_ptr<Translations> translationsFor(const std::string& language)
{
    auto settings = GlobalSettings::create(std::string(DRAWDRILL_PROGRAM_DIR) + "/no-such-settings.ini");
    settings->language = language;
    GlobalSettings::setInstance(settings);
    auto translations = Translations::create(std::string(DRAWDRILL_PROGRAM_DIR) + "/Translations");
    GlobalSettings::setInstance(nullptr);
    return translations;
}

// What one text looks like drawn white on black at the canvas size.
struct Ink
{
    std::vector<float> runs; // ink across a row between gaps, canvas pixels
    int left = -1, right = -1;
};

float median(std::vector<float> values)
{
    if (values.empty())
        return 0.0f;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Ink measure(testsupport::GLContext& gl, GUIFont& font, const std::string& text, float size)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    font.drawText(20.0f, 20.0f, text, engine::Vector4(1, 1, 1, 1), size);
    const int w = 1200, h = 720;
    const std::vector<testsupport::RGBA> px = gl.pixels(w, h);
    // A run is the ink between two gaps across a row, its width the sum of
    // its coverage, so an anti-aliased edge counts by its share.
    Ink ink;
    for (int y = 0; y < h; ++y)
    {
        float run = 0.0f;
        for (int x = 0; x <= w; ++x)
        {
            const int value = x < w ? px[static_cast<size_t>(y) * w + static_cast<size_t>(x)][0] : 0;
            if (value >= 32)
            {
                run += static_cast<float>(value) / 255.0f;
                if (value >= 128)
                {
                    ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
            }
            else if (run > 0.0f)
            {
                if (run >= 0.5f)
                    ink.runs.push_back(run / size);
                run = 0.0f;
            }
        }
    }
    return ink;
}

class InProgramFolder
{
public:
    InProgramFolder() : previous_(fs::current_path()) { fs::current_path(DRAWDRILL_PROGRAM_DIR); }
    ~InProgramFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

} // namespace

TEST(TextWeightTest, EveryScriptIsDrawnAsBoldAsLatinAndItsDigitsAsWide)
{
    testsupport::GLContext gl(1280, 720);
    ASSERT_TRUE(gl.valid()) << gl.error() << " (run under xvfb-run)";
    InProgramFolder inProgram;
    engine::FileSystem::setResourcePath("./");
    engine::RenderState::createDefaultState();
    glDisable(GL_DEPTH_TEST);

    struct Sample
    {
        std::string source;
        float size;
        bool digits;
    };
    // Captions of the options screen and the result panel, the delay field's
    // digits, the panel's times.
    const std::vector<Sample> samples = {{"Shooters", 34.0f, false},  {"Practice mode", 34.0f, false},
                                         {"Shooter 1", 26.0f, false}, {"False start", 38.0f, false},
                                         {"0.170", 36.0f, true},      {"0.412", 42.0f, true}};
    auto english = GUIFont::createForLanguage("UI/", "English");
    ASSERT_TRUE(english);
    auto englishTexts = translationsFor("English");
    for (const std::string& language : languages)
    {
        SCOPED_TRACE(language);
        auto font = GUIFont::createForLanguage("UI/", language);
        ASSERT_TRUE(font);
        auto translations = translationsFor(language);
        ASSERT_TRUE(translations);
        // Every stroke of the language's texts against every stroke of the
        // English ones, each as a share of the size it was drawn at; text
        // and digits apart, since the digits may come from another face.
        std::vector<float> text[2], latin[2];
        for (const Sample& s : samples)
        {
            const std::string shown = translations->translate(s.source);
            const Ink drawn = measure(gl, *font, shown, s.size);
            const Ink reference = measure(gl, *english, englishTexts->translate(s.source), s.size);
            ASSERT_FALSE(reference.runs.empty()) << s.source;
            ASSERT_FALSE(drawn.runs.empty()) << shown;
            text[s.digits].insert(text[s.digits].end(), drawn.runs.begin(), drawn.runs.end());
            latin[s.digits].insert(latin[s.digits].end(), reference.runs.begin(), reference.runs.end());
            if (s.digits)
            {
                const float width = static_cast<float>(drawn.right - drawn.left);
                const float latinWidth = static_cast<float>(reference.right - reference.left);
                EXPECT_NEAR(width / latinWidth, 1.0f, 0.15f)
                    << "\"" << shown << "\" at " << s.size << ": " << width << " wide against " << latinWidth;
            }
        }
        for (int digits = 0; digits < 2; ++digits)
        {
            // At 1080p the canvas is drawn 1.5 times as large: figures at 36.
            const float stroke = median(text[digits]), reference = median(latin[digits]);
            std::printf("%s %s: stroke %.2f px at size 36 in 1080p against %.2f\n", language.c_str(),
                        digits ? "digits" : "captions", stroke * 36.0f * 1.5f, reference * 36.0f * 1.5f);
            EXPECT_NEAR(stroke / reference, 1.0f, 0.2f)
                << (digits ? "digits" : "captions") << ": strokes " << stroke * 54.0f
                << " px at size 36 in 1080p against the English " << reference * 54.0f;
        }
    }
    engine::RenderState::releaseDefaultState();
    engine::FileSystem::setResourcePath("");
}

namespace
{

// The canvas as drawn, rows top first, three bytes a pixel.
std::vector<uint8_t> readCanvas()
{
    std::vector<uint8_t> rgba(1280u * 720u * 4u);
    glReadPixels(0, 0, 1280, 720, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rgb(1280u * 720u * 3u);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * 1280 + x) * 3 + c] =
                    rgba[(static_cast<size_t>(719 - y) * 1280 + x) * 4 + c];
    return rgb;
}

void writePpm(const std::vector<uint8_t>& rgb, const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n1280 720\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

} // namespace

class ResultPanelDrawnTest : public screentest::ScreenTest, public ::testing::WithParamInterface<std::string>
{
protected:
    std::string language() const override { return GetParam(); }

    // Rows of the panel between its frame's inner line and the topmost ink
    // of its texts, on the screen as the round controller draws it: the
    // texts are found as what changes when every label is hidden.
    int gapAboveTexts(ResultScreenBase& screen, const std::string& name)
    {
        drill().setScreenState(ScreenState::InDrill);
        drill().setPhase(Phase::Results);
        auto* panel = dynamic_cast<GUIDialog*>(screentest::control(screen.getRoot(), "ResultsPanel"));
        if (panel == nullptr)
            return -1;
        std::vector<GUILabel*> labels;
        for (size_t i = 0; i < panel->getChildCount(); ++i)
            if (auto* label = dynamic_cast<GUILabel*>(panel->getChild(i)))
                labels.push_back(label);
        return gapBelowFrameLine(panel->getBounds(), labels, name);
    }

    // The same for any frame and the labels drawn in it, on the screen the
    // round controller shows now.
    int gapBelowFrameLine(const engine::FloatRect& frame, const std::vector<GUILabel*>& labels,
                          const std::string& name)
    {
        drill().render(16.0f);
        const std::vector<uint8_t> shown = readCanvas();
        if (const char* keep = std::getenv("DRAWDRILL_KEEP_SHOTS"))
            writePpm(shown, fs::path(keep) / (name + "-" + GetParam() + ".ppm"));
        for (GUILabel* label : labels)
            label->setHidden(true);
        drill().render(16.0f);
        const std::vector<uint8_t> bare = readCanvas();
        for (GUILabel* label : labels)
            label->setHidden(false);
        // The frame's gold line ends 13 rows into the frame's top piece.
        const int line = static_cast<int>(frame.y) + 13;
        for (int y = line; y < static_cast<int>(frame.y + frame.height); ++y)
            for (int x = static_cast<int>(frame.x) + 16; x < static_cast<int>(frame.x + frame.width) - 16;
                 ++x)
            {
                const size_t at = (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 3;
                int difference = 0;
                for (int c = 0; c < 3; ++c)
                    difference = std::max(difference, std::abs(shown[at + c] - bare[at + c]));
                if (difference > 24)
                    return y - line;
            }
        return -1;
    }
};

TEST_P(ResultPanelDrawnTest, TheTargetPlacementTitleKeepsClearOfItsBandsFrame)
{
    drill().setScreenState(ScreenState::TargetMenu);
    drill().targetScreen()->show();
    drill().update(16.0f);
    const GUILayer& layer = *drill().targetScreen()->getLayer();
    std::vector<GUILabel*> labels;
    engine::FloatRect band;
    for (size_t i = 0; i < layer.getChildCount(); ++i)
    {
        if (auto* label = dynamic_cast<GUILabel*>(layer.getChild(i)))
            labels.push_back(label);
        else if (layer.getChild(i)->getName() == "InstructionBand")
            band = layer.getChild(i)->getBounds();
    }
    ASSERT_GT(band.height, 0.0f) << "no band behind the instructions";
    const int gap = gapBelowFrameLine(band, labels, "placement");
    std::printf("%s: %d rows above the placement title (canvas)\n", GetParam().c_str(), gap);
    EXPECT_GE(gap * 1.5f, 3.0f) << "the title touches the band's frame";
}

TEST_P(ResultPanelDrawnTest, NoTextOfAResultPanelTouchesTheFrameLineAbove)
{
    // Five shooters at the default placement: every column shows its
    // caption and a word.
    drill().setPracticeMode(false);
    drill().setShooterCount(5);
    drill().layoutTargets();
    drill().resultScreen()->show();
    const int results = gapAboveTexts(*drill().resultScreen(), "results");
    // The practice panel after a round with a time and a false start.
    drill().setPracticeMode(true);
    drill().layoutTargets();
    drill().practiceResultScreen()->show();
    const int practice = gapAboveTexts(*drill().practiceResultScreen(), "practice");
    std::printf("%s: %d rows above the results' texts, %d above the practice texts (canvas)\n",
                GetParam().c_str(), results, practice);
    // At 1080p at least three pixels of panel between the line and any ink.
    EXPECT_GE(results * 1.5f, 3.0f) << "the result panel's texts touch its frame";
    EXPECT_GE(practice * 1.5f, 3.0f) << "the practice panel's texts touch its frame";
}

TEST_P(ResultPanelDrawnTest, MarksAndTimesOfTheResultPanelAreLargeEnoughToReadFromTheLine)
{
    // Three shooters: a time, the fastest mark and a false start shown.
    drill().setPracticeMode(false);
    drill().setShooterCount(3);
    drill().layoutTargets();
    drill().resultScreen()->show();
    drill().setScreenState(ScreenState::InDrill);
    drill().setPhase(Phase::Results);
    const auto root = drill().resultScreen()->getRoot();
    auto* panel = dynamic_cast<GUIDialog*>(screentest::control(root, "ResultsPanel"));
    ASSERT_NE(panel, nullptr);
    root->setText("Time1", "0.412");
    std::vector<GUILabel*> labels;
    for (size_t i = 0; i < panel->getChildCount(); ++i)
        if (auto* label = dynamic_cast<GUILabel*>(panel->getChild(i)))
        {
            label->setHidden(true);
            labels.push_back(label);
        }
    drill().render(16.0f);
    const std::vector<uint8_t> bare = readCanvas();
    // Each text alone on the panel; its ink's height is what changed.
    auto inkHeight = [&](const std::string& name)
    {
        auto* label = dynamic_cast<GUILabel*>(screentest::control(root, name));
        if (label == nullptr)
            return 0;
        label->setHidden(false);
        drill().render(16.0f);
        const std::vector<uint8_t> shown = readCanvas();
        label->setHidden(true);
        int top = -1, bottom = -1;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
            {
                const size_t at = (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 3;
                int difference = 0;
                for (int c = 0; c < 3; ++c)
                    difference = std::max(difference, std::abs(shown[at + c] - bare[at + c]));
                if (difference > 64)
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
        return top < 0 ? 0 : bottom - top + 1;
    };
    // At 1080p the canvas is drawn 1.5 times as large.
    const float fastest = inkHeight("Fastest2") * 1.5f;
    const float falseStart = inkHeight("FalseStart3") * 1.5f;
    const float time = inkHeight("Time1") * 1.5f;
    std::printf("%s at 1080p: Fastest %.0f px, False start %.0f px, time %.0f px tall\n", GetParam().c_str(),
                fastest, falseStart, time);
    EXPECT_GE(fastest, 32.0f) << "\"" << root->getText("Fastest2") << "\"";
    EXPECT_GE(falseStart, 32.0f) << "\"" << root->getText("FalseStart3") << "\"";
    EXPECT_GE(time, 36.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, ResultPanelDrawnTest,
                         ::testing::Values("English", "German", "French", "Spanish", "Russian", "Ukrainian",
                                           "Korean", "Thai"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
