// Where the result panels and the menu buttons stand against the targets, on
// the real round controller and screens: for every shooter count and a
// spread of target scales (and two heights), the panel and its buttons cover
// no time drawn above a target, no target's aim area (its scoring rows, where
// the shot marks of hits land) and stay on the canvas; the buttons of the
// title and options screens (and every field, box and caption of the latter)
// lie over no aim area for any shooter count and placement. The
// targets' rectangles come from the round controller's own placement; the
// time boxes are measured with the drill's font.

#include "config/GlobalSettings.h"
#include "drill/Target.h"
#include "gui/GUIButton.h"
#include "gui/GUICheckBox.h"
#include "gui/GUIFont.h"
#include "gui/GUILabel.h"
#include "gui/GUILayer.h"
#include "gui/GUIToggleButton.h"
#include "screens/OptionsScreen.h"
#include "screens/PracticeResultScreen.h"
#include "screens/ResultScreen.h"
#include "screens/TitleScreen.h"
#include "tests/screens/ScreenFixture.h"
#include "translations/Translations.h"

#include <tinyxml2.h>

#include <algorithm>
#include <sstream>

using namespace screentest;

namespace
{

struct Box
{
    float left, top, right, bottom;
    std::string what;
};

Box box(const engine::FloatRect& r, const std::string& what)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height, what};
}

bool overlap(const Box& a, const Box& b)
{
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

std::string describe(const Box& b)
{
    std::ostringstream text;
    text << b.what << " (" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
    return text.str();
}

const float scales[] = {0.1f, 0.2f, 0.35f, 0.5f, 0.5633803f, 0.62f, 0.66f,
                        0.7f, 0.8f, 1.0f,  1.2f, 1.5f,       2.0f};
const float positions[] = {700.0f, 520.0f};

} // namespace

class PanelLayoutTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        // The times above the targets: their widest text at the size drawn.
        auto font = GUIFont::create("Oswald-Bold", "res/Fonts/Oswald-Bold.ttf");
        ASSERT_TRUE(font);
        for (const char* text : {"0.000", "8.888", "7.777", "4.444"})
        {
            float w = 0.0f, h = 0.0f;
            font->measureText(36.0f, text, w, h);
            timeWidth_ = std::max(timeWidth_, w);
            timeHeight_ = std::max(timeHeight_, h);
        }
        ASSERT_GT(timeWidth_, 20.0f);
    }

    // What n targets at this placement need seen, from the targets as the
    // round controller placed them.
    std::vector<Box> keepClear(int n, float position, float scale, bool withTimes)
    {
        drill().setTargetPosition(position);
        drill().setTargetScale(scale);
        drill().layoutTargets();
        std::vector<Box> boxes;
        for (int i = 0; i < n; ++i)
        {
            const engine::FloatRect d = drill().targets()[i]->destination;
            // The scoring rows (the upper 250 of the picture's 610), grown
            // by half a shot mark.
            Box aim{d.x - 4.0f, d.y - 4.0f, d.x + d.width + 4.0f, d.y + d.height * 250.0f / 610.0f + 4.0f,
                    "aim area of target " + std::to_string(i + 1)};
            boxes.push_back(aim);
            if (withTimes)
            {
                const float x = d.x + d.width * 0.5f;
                // At the scale drawn: the one set, bounded for the lanes.
                const float y = std::max(position - drill().targetScale() * 630.0f, 20.0f);
                // Centred on (x, y), its shadow 2 further right and down.
                boxes.push_back({x - timeWidth_ * 0.5f, y - timeHeight_ * 0.5f, x + timeWidth_ * 0.5f + 2.0f,
                                 y + timeHeight_ * 0.5f + 2.0f,
                                 "time above target " + std::to_string(i + 1)});
            }
        }
        // Only what is on the canvas can be covered.
        std::vector<Box> onCanvas;
        for (Box b : boxes)
        {
            b.left = std::max(b.left, 0.0f);
            b.top = std::max(b.top, 0.0f);
            b.right = std::min(b.right, 1280.0f);
            b.bottom = std::min(b.bottom, 720.0f);
            if (b.right > b.left && b.bottom > b.top)
                onCanvas.push_back(b);
        }
        return onCanvas;
    }

    // The panel and each named button of the screen's current layer.
    static std::vector<Box> panelParts(const ResultScreenBase& screen,
                                       const std::vector<std::string>& buttons)
    {
        std::vector<Box> parts{box(screen.panelRect(), "panel")};
        for (const std::string& name : buttons)
        {
            if (auto* button = dynamic_cast<GUIButton*>(control(screen.getRoot(), name)))
                parts.push_back(box(button->getScreenRect(), "button " + name));
        }
        return parts;
    }

    void expectClear(const std::vector<Box>& parts, const std::vector<Box>& keep, const std::string& where)
    {
        for (const Box& part : parts)
        {
            EXPECT_GE(part.left, 0.0f) << where << ": " << describe(part);
            EXPECT_GE(part.top, 0.0f) << where << ": " << describe(part);
            EXPECT_LE(part.right, 1280.0f) << where << ": " << describe(part);
            EXPECT_LE(part.bottom, 720.0f) << where << ": " << describe(part);
            for (const Box& k : keep)
                EXPECT_FALSE(overlap(part, k))
                    << where << ": " << describe(part) << " covers " << describe(k);
        }
    }

    // Every part of each shooter's column stands centred inside that
    // shooter's own lane, where its target is.
    void expectColumnsOverLanes(int n, const std::string& where)
    {
        const float lane = 1280.0f / static_cast<float>(n);
        for (int i = 0; i < n; ++i)
            for (const char* part : {"Label", "Time", "FalseStart", "Fastest", "Outcome"})
            {
                const std::string name = part + std::to_string(i + 1);
                auto* label = dynamic_cast<GUILabel*>(control(drill().resultScreen()->getRoot(), name));
                ASSERT_NE(label, nullptr) << name;
                const float centre = label->getBounds().x;
                EXPECT_GT(centre, lane * static_cast<float>(i)) << where << ": " << name << " at " << centre;
                EXPECT_LT(centre, lane * static_cast<float>(i + 1))
                    << where << ": " << name << " at " << centre;
                // Over its target; a long word over an outer lane moves in a
                // little to stay inside the frame.
                const engine::FloatRect d = drill().targets()[static_cast<size_t>(i)]->destination;
                EXPECT_NEAR(centre, d.x + d.width * 0.5f, 24.0f)
                    << where << ": " << name << " not over its target";
                const engine::FloatRect text = label->textRect();
                const engine::FloatRect frame = label->getParent()->getBounds();
                EXPECT_GE(text.x, frame.x + 13.0f) << where << ": " << name << " runs into the frame";
                EXPECT_LE(text.x + text.width, frame.x + frame.width - 13.0f)
                    << where << ": " << name << " runs into the frame";
            }
    }

    float timeWidth_ = 0.0f;
    float timeHeight_ = 0.0f;
};

TEST_F(PanelLayoutTest, ResultPanelsCoverNoTimeAndNoAimAreaAtAnyCountAndScale)
{
    for (float position : positions)
        for (float scale : scales)
        {
            for (int n = 1; n <= 5; ++n)
            {
                const std::string where = "n " + std::to_string(n) + " scale " + std::to_string(scale) +
                                          " position " + std::to_string(position);
                drill().setPracticeMode(false);
                drill().setShooterCount(n);
                const std::vector<Box> keep = keepClear(n, position, scale, true);
                drill().resultScreen()->show();
                expectClear(panelParts(*drill().resultScreen(), {"Restart", "Exit"}), keep,
                            "results " + where);
                expectColumnsOverLanes(n, where);
            }
            // Practice uses the first target, alone in the middle.
            drill().setPracticeMode(true);
            const std::vector<Box> keep = keepClear(1, position, scale, true);
            drill().practiceResultScreen()->show();
            expectClear(panelParts(*drill().practiceResultScreen(), {"Reset", "Exit"}), keep,
                        "practice scale " + std::to_string(scale) + " position " + std::to_string(position));
        }
    drill().setPracticeMode(false);
}

TEST_F(PanelLayoutTest, AMovedPanelStillTakesItsClicksAndItsTexts)
{
    drill().setShooterCount(5);
    keepClear(5, 700.0f, 1.0f, true);
    drill().resultScreen()->show();
    ASSERT_GT(drill().resultScreen()->panelOffset().y, 0.0f)
        << "at scale 1 the panel belongs below the targets";
    EXPECT_EQ(currentRoot(), drill().resultScreen()->getRoot());
    EXPECT_EQ(drill().resultScreen()->getRoot()->getText("Time5"), "");
    EXPECT_EQ(drill().resultScreen()->getRoot()->getText("Outcome5"), "No shot");
    EXPECT_EQ(traceCount("panel ResultsMenu 0 " +
                         std::to_string(static_cast<int>(drill().resultScreen()->panelOffset().y))),
              1u);

    // A click on the moved "Menu" button leaves for the title screen.
    drill().setScreenState(ScreenState::InDrill);
    drill().setPhase(Phase::Results);
    const engine::FloatRect exit =
        dynamic_cast<GUIButton*>(control(drill().resultScreen()->getRoot(), "Exit"))->getScreenRect();
    const int x = static_cast<int>(exit.x + exit.width / 2), y = static_cast<int>(exit.y + exit.height / 2);
    drill().mouseDown(x, y);
    drill().mouseUp(x, y);
    drill().update(16.0f);
    EXPECT_EQ(drill().screenState(), ScreenState::MainMenu);

    // Back at the default placement the panel stands where the file has it.
    keepClear(5, 700.0f, 0.5633803f, true);
    drill().resultScreen()->show();
    EXPECT_EQ(drill().resultScreen()->panelOffset().x, 0.0f);
    EXPECT_EQ(drill().resultScreen()->panelOffset().y, 0.0f);
}

TEST_F(PanelLayoutTest, MenuButtonsLieOverNoTargetAtAnyShooterCount)
{
    auto buttonsOf = [](const std::shared_ptr<GUIRoot>& root, const std::vector<const char*>& names)
    {
        std::vector<Box> buttons;
        for (const char* name : names)
            if (auto* button = dynamic_cast<GUIButton*>(control(root, name)))
                buttons.push_back(box(button->getScreenRect(), name));
        return buttons;
    };
    // The title screen moves its buttons for every placement.
    for (float position : positions)
        for (float scale : scales)
            for (int n = 1; n <= 5; ++n)
            {
                drill().setShooterCount(n);
                const std::vector<Box> keep = keepClear(n, position, scale, false);
                drill().titleScreen()->update();
                EXPECT_EQ(currentRoot(), drill().titleScreen()->getRoot());
                const std::vector<Box> buttons =
                    buttonsOf(drill().titleScreen()->getRoot(),
                              {"Start", "Options", "Target", "Back", "QuitYes", "QuitNo"});
                ASSERT_EQ(buttons.size(), 6u);
                expectClear(buttons, keep,
                            "title with " + std::to_string(n) + " at scale " + std::to_string(scale) +
                                " position " + std::to_string(position));
            }
    // At the default placement it stands where its file has it.
    for (int n = 1; n <= 5; ++n)
    {
        drill().setShooterCount(n);
        keepClear(n, 700.0f, 0.5633803f, false);
        drill().titleScreen()->update();
        EXPECT_EQ(drill().titleScreen()->layerOffset().x, 0.0f);
        EXPECT_EQ(drill().titleScreen()->layerOffset().y, 0.0f);
    }
}

namespace
{

// Every control of the options screen's layer where a shot would act on it:
// the buttons' frames, the fields, the check box's box, the captions' texts
// (the practice caption toggles the box).
std::vector<Box> optionsControls(const GUILayer& layer)
{
    std::vector<Box> controls;
    for (size_t i = 0; i < layer.getChildCount(); ++i)
    {
        GUIElement* child = layer.getChild(i);
        if (auto* button = dynamic_cast<GUIButton*>(child))
            controls.push_back(box(button->getScreenRect(), "button " + button->getName()));
        else if (auto* check = dynamic_cast<GUICheckBox*>(child))
            controls.push_back(box(check->getToggle()->getScreen(), "check box " + check->getName()));
        else if (auto* label = dynamic_cast<GUILabel*>(child))
            controls.push_back(box(label->textRect(), "caption " + label->getText()));
        else
            controls.push_back(box(child->getBounds(), "field " + child->getName()));
    }
    return controls;
}

} // namespace

TEST_F(PanelLayoutTest, OptionsControlsLieOverNoTargetAtAnyCountAndPlacement)
{
    for (float position : positions)
        for (float scale : scales)
            for (int n = 1; n <= 5; ++n)
            {
                drill().setShooterCount(n);
                const std::vector<Box> keep = keepClear(n, position, scale, false);
                drill().optionsScreen()->activate();
                drill().optionsScreen()->update();
                EXPECT_EQ(currentRoot(), drill().optionsScreen()->getRoot());
                const std::vector<Box> controls = optionsControls(*drill().optionsScreen()->getLayer());
                // Three captions, the camera lag's line, two steppers, two
                // fields, the box, "Back".
                ASSERT_EQ(controls.size(), 10u);
                expectClear(controls, keep,
                            "options with " + std::to_string(n) + " at scale " + std::to_string(scale) +
                                " position " + std::to_string(position));
                if (position == 700.0f && scale == 0.5633803f)
                {
                    EXPECT_EQ(drill().optionsScreen()->layerOffset().x, 0.0f) << n;
                    EXPECT_EQ(drill().optionsScreen()->layerOffset().y, 0.0f) << n;
                }
            }
}

TEST_F(PanelLayoutTest, MovedOptionsKeepWhatWasEnteredAndTakeTheirClicks)
{
    drill().setShooterCount(1);
    keepClear(1, 700.0f, 0.5633803f, false);
    drill().setScreenState(ScreenState::OptionsMenu);
    drill().optionsScreen()->activate();
    drill().update(16.0f);
    auto root = drill().optionsScreen()->getRoot();
    root->setText("Shooters", "3");
    root->setText("DelayOffset", "0.250");
    root->sendMessage("App", "PracticeCheck", Check, 0);

    // Smaller targets' aim areas come down over the rows: the layer goes
    // elsewhere.
    keepClear(1, 700.0f, 0.4f, false);
    drill().update(16.0f);
    ASSERT_NE(drill().optionsScreen()->getRoot(), root) << "the layer was not moved";
    root = drill().optionsScreen()->getRoot();
    EXPECT_EQ(currentRoot(), root);
    EXPECT_EQ(root->getText("Shooters"), "3");
    EXPECT_EQ(root->getText("DelayOffset"), "0.250");
    EXPECT_TRUE(root->sendMessage("App", "PracticeCheck", IsChecked, 0));
    const engine::Vector2 offset = drill().optionsScreen()->layerOffset();
    EXPECT_EQ(traceCount("panel OptionsMenu " + std::to_string(static_cast<int>(offset.x)) + " " +
                         std::to_string(static_cast<int>(offset.y))),
              1u);

    // The moved "+" steps the count.
    const engine::FloatRect plus =
        dynamic_cast<GUIButton*>(control(root, "IncreaseShooters"))->getScreenRect();
    const int x = static_cast<int>(plus.x + plus.width / 2), y = static_cast<int>(plus.y + plus.height / 2);
    drill().mouseDown(x, y);
    drill().mouseUp(x, y);
    drill().update(16.0f);
    EXPECT_EQ(root->getText("Shooters"), "4");
}

namespace
{

// The translations of one language as the program makes them.
std::shared_ptr<Translations> translationsFor(const std::string& language)
{
    auto settings = GlobalSettings::create(std::string(DRAWDRILL_PROGRAM_DIR) + "/no-such-settings.ini");
    settings->language = language;
    GlobalSettings::setInstance(settings);
    auto translations = Translations::create(std::string(DRAWDRILL_PROGRAM_DIR) + "/Translations");
    GlobalSettings::setInstance(nullptr);
    return translations;
}

} // namespace

TEST(PanelColumnTest, EveryTextAResultColumnShowsFitsItsColumnInEveryLanguage)
{
    testsupport::GLContext gl(64, 64);
    ASSERT_TRUE(gl.valid()) << gl.error() << " (run under xvfb-run)";
    // The font's shaders load from the program folder.
    struct InProgramFolder
    {
        fs::path previous = fs::current_path();
        InProgramFolder() { fs::current_path(DRAWDRILL_PROGRAM_DIR); }
        ~InProgramFolder() { fs::current_path(previous); }
    } inProgram;
    // The texts a column may show besides its layout text: a time in a
    // time row, the outcome words in the outcome row and in the practice
    // list.
    const std::vector<std::string> words = {
        outcomeWord(ShooterOutcome::NoScore), outcomeWord(ShooterOutcome::NoShot),
        outcomeWord(ShooterOutcome::FalseStart), outcomeWord(ShooterOutcome::Cancelled)};
    for (const char* file : {"ResultsMenu.xml", "PracticeResultsMenu.xml"})
    {
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.LoadFile((std::string(DRAWDRILL_PROGRAM_DIR) + "/UI/" + file).c_str()),
                  tinyxml2::XML_SUCCESS);
        // Columns are the labels named ...1 to ...5; their pitch is the room
        // each has.
        struct Column
        {
            std::string name, text;
            float x, size;
        };
        std::vector<Column> columns;
        const tinyxml2::XMLElement* dialog = doc.RootElement()->FirstChildElement("Dialog");
        ASSERT_NE(dialog, nullptr);
        for (const tinyxml2::XMLElement* e = dialog->FirstChildElement("Label"); e != nullptr;
             e = e->NextSiblingElement("Label"))
        {
            const tinyxml2::XMLElement* name = e->FirstChildElement("Name");
            const tinyxml2::XMLElement* text = e->FirstChildElement("Text");
            if (name == nullptr || name->GetText() == nullptr)
                continue;
            const std::string n = name->GetText();
            if (n.empty() || n.back() < '1' || n.back() > '5')
                continue;
            columns.push_back({n, text != nullptr && text->GetText() != nullptr ? text->GetText() : "",
                               e->FirstChildElement("X")->FloatText(),
                               e->FirstChildElement("PointSize")->FloatText()});
        }
        ASSERT_GE(columns.size(), 5u) << file;
        float pitch = 1280.0f;
        for (const Column& a : columns)
            for (const Column& b : columns)
                if (b.x > a.x)
                    pitch = std::min(pitch, b.x - a.x);
        // Neighbouring columns keep a gap; the outer ones move inward to
        // keep inside the frame (ResultScreenBase::keepInsideFrame), which
        // keeps them over their lanes as long as a text is this narrow.
        const float room = pitch - 24.0f;
        for (const char* language :
             {"English", "German", "French", "Spanish", "Russian", "Ukrainian", "Korean", "Thai"})
        {
            SCOPED_TRACE(language);
            auto font = GUIFont::createForLanguage(std::string(DRAWDRILL_PROGRAM_DIR) + "/UI/", language);
            ASSERT_TRUE(font);
            auto translations = translationsFor(language);
            ASSERT_TRUE(translations);
            for (const Column& c : columns)
            {
                std::vector<std::string> texts;
                if (c.name.rfind("Time", 0) == 0)
                    texts.push_back("8.888");
                // A cancelled practice round leaves no place in the list.
                if (c.name.rfind("Outcome", 0) == 0)
                    texts.insert(texts.end(), words.begin(), words.end());
                else if (c.name.rfind("Time", 0) == 0 && std::string(file) == "PracticeResultsMenu.xml")
                    texts.insert(texts.end(), words.begin(), words.end() - 1);
                if (!c.text.empty())
                    texts.push_back(c.text);
                for (const std::string& source : texts)
                {
                    const std::string text = translations->translate(source);
                    // The practice list draws a word smaller than a time.
                    const bool word = std::string(file) == "PracticeResultsMenu.xml" &&
                                      c.name.rfind("Time", 0) == 0 && source != "8.888";
                    float w = 0.0f, h = 0.0f;
                    font->measureText(word ? c.size * PracticeResultScreen::WordShare : c.size, text, w, h);
                    EXPECT_LE(w, room) << file << " " << c.name << " \"" << text << "\"";
                }
            }
        }
    }
}
