// test-deps: drawdrill_screens drawdrill_app
// The installed menu texts: every translation file parses into its own
// language, every language translates every text the five layouts show
// (and the texts the result screens set: "No Time", "Miss", "False start"),
// no file keeps a text the layouts no longer have, the font the GUI picks for
// a language has a glyph for every character of its translations, and every
// caption fits its button or panel at its point size.

#include "config/GlobalSettings.h"
#include "config/INIReader.h"
#include "drill/GameBase.h"
#include "gui/GUIFont.h"
#include "screens/MenuScreen.h"
#include "tests/support/GLContext.h"
#include "translations/Translations.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace
{

const std::vector<std::string> languages = {"English", "German",    "French", "Spanish",
                                            "Russian", "Ukrainian", "Korean", "Thai"};
const std::vector<std::string> layouts = {"MainMenu", "OptionsMenu", "TargetMenu", "ResultsMenu",
                                          "PracticeResultsMenu"};

// Where a translation is rightly the English word itself.
const std::set<std::pair<std::string, std::string>> sameWord = {
    {"French", "Options"}, {"French", "Menu"}, {"Spanish", "No"}};

// One text a layout shows, with what decides whether it fits.
struct ShownText
{
    std::string layout;
    std::string control; // element name: Button, Label, CheckBox, Edit
    std::string text;
    float pointSize = 0.0f;
    float x = 0.0f;         // absolute anchor
    float middle = 0.0f;    // absolute vertical middle, roughly
    bool centred = false;   // AlignX Center (labels)
    float limitLeft = 0.0f; // the container's extent
    float limitRight = 1280.0f;
    std::string resource; // buttons: the skin sprite
};

std::string childText(const tinyxml2::XMLElement* e, const char* name, const char* fallback = "")
{
    const tinyxml2::XMLElement* child = e->FirstChildElement(name);
    return child != nullptr && child->GetText() != nullptr ? child->GetText() : fallback;
}

float childFloat(const tinyxml2::XMLElement* e, const char* name, float fallback)
{
    const std::string text = childText(e, name);
    return text.empty() ? fallback : std::stof(text);
}

void collect(const std::string& layout, const tinyxml2::XMLElement* container, float originX, float left,
             float right, std::vector<ShownText>& out)
{
    static const std::set<std::string> controls = {"Button", "CheckBox", "Edit", "Label", "RadioButton"};
    for (const tinyxml2::XMLElement* e = container->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement())
    {
        const std::string type = e->Name();
        if (type == "Dialog")
        {
            const float x = originX + childFloat(e, "X", 0.0f);
            collect(layout, e, x, x, x + childFloat(e, "Width", 960.0f), out);
            continue;
        }
        if (controls.count(type) == 0)
            continue;
        ShownText shown;
        shown.layout = layout;
        shown.control = type;
        shown.text = childText(e, type == "Edit" ? "DefaultText" : "Text");
        shown.pointSize = childFloat(e, "PointSize", type == "Button" ? 16.0f : 0.0f);
        shown.x = originX + childFloat(e, "X", 0.0f);
        shown.centred = childText(e, "AlignX") == "Center";
        const float y = childFloat(e, "Y", 0.0f);
        if (type == "Label")
            shown.middle = y + (childText(e, "AlignY") == "Center" ? 0.0f : shown.pointSize * 0.5f);
        else if (type == "Edit")
            shown.middle = y + childFloat(e, "Height", 27.0f) * 0.5f;
        else
            shown.middle = y + 32.0f; // the skins' buttons are 64 high
        shown.limitLeft = left;
        shown.limitRight = right;
        shown.resource = childText(e, "Resource", "Button");
        if (!shown.text.empty())
            out.push_back(shown);
    }
    // A left-aligned label must end before the next control of its row.
    for (ShownText& label : out)
    {
        if (label.control != "Label" || label.centred)
            continue;
        for (const ShownText& other : out)
        {
            if (&other != &label && other.layout == label.layout && other.x > label.x &&
                std::abs(other.middle - label.middle) < 30.0f)
                label.limitRight = std::min(label.limitRight, other.x);
        }
    }
}

std::vector<ShownText> shownTexts()
{
    std::vector<ShownText> out;
    for (const std::string& layout : layouts)
    {
        tinyxml2::XMLDocument doc;
        const std::string path = std::string(DRAWDRILL_PROGRAM_DIR) + "/UI/" + layout + ".xml";
        EXPECT_EQ(doc.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS) << path;
        if (doc.RootElement() != nullptr)
            collect(layout, doc.RootElement(), 0.0f, 0.0f, 1280.0f, out);
    }
    return out;
}

bool hasLetter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// The texts that go through translation: letters, not starting with a digit.
std::set<std::string> translatedSources()
{
    std::set<std::string> sources = {formatResultTime(GameBase::NoTime),
                                     formatPracticeEntry(GameBase::MissTime),
                                     formatPracticeEntry(GameBase::FalseStartTime)};
    for (const ShownText& s : shownTexts())
        if (hasLetter(s.text) && !(s.text[0] >= '0' && s.text[0] <= '9'))
            sources.insert(s.text);
    return sources;
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The installed translations as the program makes them for a language.
std::shared_ptr<Translations> translationsFor(const std::string& language)
{
    auto settings = GlobalSettings::create(std::string(DRAWDRILL_PROGRAM_DIR) + "/no-such-settings.ini");
    settings->language = language;
    GlobalSettings::setInstance(settings);
    auto translations = Translations::create(std::string(DRAWDRILL_PROGRAM_DIR) + "/Translations");
    GlobalSettings::setInstance(nullptr);
    return translations;
}

class WorkingDirectory
{
public:
    explicit WorkingDirectory(const fs::path& to) : previous_(fs::current_path()) { fs::current_path(to); }
    ~WorkingDirectory() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

} // namespace

TEST(LayoutTranslationsTest, EveryTranslationFileParsesIntoItsOwnLanguageOnly)
{
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(std::string(DRAWDRILL_PROGRAM_DIR) + "/Translations"))
    {
        const std::string language = entry.path().stem().string();
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(entry.path().extension(), ".ini");
        auto reader = INIReader::create(entry.path().string());
        ASSERT_TRUE(reader) << "the file does not parse";
        EXPECT_FALSE(reader->ValueMap().empty());
        for (const auto& pair : reader->ValueMap())
            EXPECT_EQ(pair.first.rfind(lower(language) + ".", 0), 0u)
                << "key outside its language: " << pair.first;
        found.insert(language);
    }
    EXPECT_EQ(found, std::set<std::string>(languages.begin(), languages.end()));
}

TEST(LayoutTranslationsTest, EveryLanguageTranslatesEveryTextTheMenusShow)
{
    const std::set<std::string> sources = translatedSources();
    ASSERT_GT(sources.size(), 20u) << "the layouts were not read";
    for (const std::string& language : languages)
    {
        SCOPED_TRACE(language);
        auto translations = translationsFor(language);
        ASSERT_TRUE(translations);
        ASSERT_EQ(translations->language(), language);
        auto reader =
            INIReader::create(std::string(DRAWDRILL_PROGRAM_DIR) + "/Translations/" + language + ".ini");
        ASSERT_TRUE(reader);
        for (const std::string& source : sources)
        {
            // The language's own file holds it (no fall-back to English).
            EXPECT_EQ(reader->ValueMap().count(lower(language + "." + source)), 1u) << "missing: " << source;
            const std::string shown = translations->translate(source);
            EXPECT_FALSE(shown.empty()) << source;
            if (language == "English")
            {
                EXPECT_EQ(shown, source);
            }
            else if (sameWord.count({language, source}) == 0)
            {
                EXPECT_NE(shown, source) << "left in English: " << source;
            }
        }
        // Nothing stale: every pair is a text some layout shows.
        for (const auto& pair : reader->ValueMap())
        {
            const std::string source = pair.first.substr(language.size() + 1);
            const bool used = std::any_of(sources.begin(), sources.end(),
                                          [&](const std::string& s) { return lower(s) == source; });
            EXPECT_TRUE(used) << "no layout shows " << source;
        }
    }
}

TEST(LayoutTranslationsTest, TheFontOfEachLanguageHasEveryCharacterOfItsTranslations)
{
    const std::set<std::string> sources = translatedSources();
    WorkingDirectory inProgram(DRAWDRILL_PROGRAM_DIR);
    for (const std::string& language : languages)
    {
        SCOPED_TRACE(language);
        const std::string fontPath = GUIFont::fileForLanguage("UI/", language);
        std::ifstream in(fontPath, std::ios::binary);
        const std::vector<unsigned char> font((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        stbtt_fontinfo info;
        ASSERT_TRUE(!font.empty() &&
                    stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0)))
            << "cannot read " << fontPath;
        auto translations = translationsFor(language);
        ASSERT_TRUE(translations);
        std::set<std::string> texts = {"0123456789.-+%"};
        for (const std::string& source : sources)
            texts.insert(translations->translate(source));
        for (const std::string& text : texts)
        {
            ASSERT_TRUE(utf8::is_valid(text.begin(), text.end())) << text;
            for (auto it = text.begin(); it != text.end();)
            {
                const uint32_t cp = utf8::next(it, text.end());
                if (cp != ' ')
                {
                    EXPECT_NE(stbtt_FindGlyphIndex(&info, static_cast<int>(cp)), 0)
                        << fontPath << " has no glyph U+" << std::hex << cp << " of \"" << text << "\"";
                }
            }
        }
    }
}

TEST(LayoutTranslationsTest, EveryCaptionFitsItsButtonAndPanelInEveryLanguage)
{
    testsupport::GLContext gl(64, 64);
    ASSERT_TRUE(gl.valid()) << gl.error() << " (run under xvfb-run)";
    WorkingDirectory inProgram(DRAWDRILL_PROGRAM_DIR);

    // Frame widths of the button skins: a third of each sprite strip.
    std::map<std::string, float> frameWidth;
    tinyxml2::XMLDocument skin;
    ASSERT_EQ(skin.LoadFile("UI/Buttons.xml"), tinyxml2::XML_SUCCESS);
    for (const tinyxml2::XMLElement* s = skin.RootElement()->FirstChildElement("sprite"); s != nullptr;
         s = s->NextSiblingElement("sprite"))
        frameWidth[s->Attribute("n")] = s->FloatAttribute("w") / 3.0f;

    const std::vector<ShownText> shown = shownTexts();
    for (const std::string& language : languages)
    {
        SCOPED_TRACE(language);
        auto font = GUIFont::createForLanguage("UI/", language);
        ASSERT_TRUE(font);
        auto translations = translationsFor(language);
        ASSERT_TRUE(translations);
        for (const ShownText& s : shown)
        {
            const std::string text = translations->translate(s.text);
            float width = 0.0f;
            float height = 0.0f;
            font->measureText(s.pointSize, text, width, height);
            const std::string where =
                s.layout + " " + s.control + " \"" + text + "\" width " + std::to_string(width);
            if (s.control == "Button")
            {
                ASSERT_EQ(frameWidth.count(s.resource), 1u) << s.resource;
                // The frame's rim takes about 8 units on either side.
                EXPECT_LE(width, frameWidth[s.resource] - 16.0f) << where;
            }
            else if (s.control == "Label")
            {
                const float left = s.centred ? s.x - width * 0.5f : s.x;
                EXPECT_GE(left, s.limitLeft + 8.0f) << where;
                EXPECT_LE(left + width, s.limitRight - 8.0f) << where;
            }
        }
    }
}
