// The installed menu texts: every translation file parses into its own
// language, every language translates every text the five layouts show
// (and the texts the result screens set: the outcome words, the countdown),
// no file keeps a text the layouts no longer have, the font the GUI picks for
// a language has a glyph for every character of its translations, every
// caption fits its button or panel at its point size, and every caption is
// drawn at the size its English one is: its drawn x-height within 15 % of
// the English.

#include "config/GlobalSettings.h"
#include "config/INIReader.h"
#include "drill/GameBase.h"
#include "framework/FileSystem.h"
#include "framework/RenderState.h"
#include "gui/GUIFont.h"
#include "screens/MenuScreen.h"
#include "tests/support/GLContext.h"
#include "translations/Translations.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <array>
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

// Not a text but the separator a decimal field shows: "." or ",".
const std::string separatorKey = "Decimal separator";

// The texts that go through translation: letters, not starting with a digit.
std::set<std::string> translatedSources()
{
    // The outcome words the result screens show (the results file's words,
    // the translation files spelling them as a caption), the practice
    // screen's countdown, the edit fields' decimal separator and the options
    // screen's line on the camera's lag.
    std::set<std::string> sources = {"Next round in %d", separatorKey, "camera lag %d ms (measured %s)",
                                     "camera lag %d ms", "camera lag not measured"};
    for (ShooterOutcome outcome : {ShooterOutcome::NoScore, ShooterOutcome::NoShot,
                                   ShooterOutcome::FalseStart, ShooterOutcome::Cancelled})
    {
        std::string word = outcomeWord(outcome);
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
        sources.insert(word);
    }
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
            if (source == separatorKey)
            {
                EXPECT_TRUE(shown == "." || shown == ",") << shown;
            }
            else if (language == "English")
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

TEST(LayoutTranslationsTest, TheResultsBusyLineStandsClearOfEveryOtherTextOfItsPanelInEveryLanguage)
{
    testsupport::GLContext gl(64, 64);
    ASSERT_TRUE(gl.valid()) << gl.error() << " (run under xvfb-run)";
    WorkingDirectory inProgram(DRAWDRILL_PROGRAM_DIR);
    const std::string busy = "Results file busy — the rounds are kept";
    const std::vector<ShownText> shown = shownTexts();
    int checked = 0;
    for (const std::string& language : languages)
    {
        SCOPED_TRACE(language);
        auto font = GUIFont::createForLanguage("UI/", language);
        ASSERT_TRUE(font);
        auto translations = translationsFor(language);
        ASSERT_TRUE(translations);
        // Left, right, top and bottom of a label's text as drawn.
        const auto box = [&](const ShownText& s)
        {
            float width = 0.0f, height = 0.0f;
            font->measureText(s.pointSize, translations->translate(s.text), width, height);
            const float left = s.centred ? s.x - width * 0.5f : s.x;
            return std::array<float, 4>{left, left + width, s.middle - s.pointSize * 0.5f,
                                        s.middle + s.pointSize * 0.5f};
        };
        for (const ShownText& line : shown)
        {
            if (line.text != busy)
                continue;
            const std::array<float, 4> a = box(line);
            for (const ShownText& other : shown)
            {
                if (other.layout != line.layout || other.control != "Label" || other.text == busy)
                    continue;
                const std::array<float, 4> b = box(other);
                const bool apart = a[1] + 6.0f <= b[0] || b[1] + 6.0f <= a[0] || a[3] <= b[2] || b[3] <= a[2];
                EXPECT_TRUE(apart) << line.layout << ": \"" << translations->translate(busy)
                                   << "\" runs into \"" << translations->translate(other.text) << "\"";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0) << "no busy line found in the result layouts";
}

namespace
{

// The letters of each script that stand between the baseline and the
// x-height, with nothing above or below: their drawn height is the
// x-height. Hangul has no x-height: a Korean caption's is that of the face
// drawing it, measured on its Latin "x" at the caption's size.
bool isXHeightLetter(const std::string& language, uint32_t cp)
{
    static const std::u32string latin = U"acemnorsuvwxz";
    static const std::u32string cyrillic = U"авгежзиклмнопстхчшыьэюя";
    static const std::u32string thai = U"กขคฆงจฉชซฌฑณดตถทธนบผพภมยรลวศษสหอฮ";
    if (language == "Thai")
        return thai.find(cp) != std::u32string::npos;
    if (language == "Russian" || language == "Ukrainian")
        return cyrillic.find(cp) != std::u32string::npos;
    return latin.find(cp) != std::u32string::npos;
}

// Rows of ink of one character drawn at the size (top-aligned near the
// bottom of the frame, which is read back bottom row first).
float inkHeight(testsupport::GLContext& gl, GUIFont& font, uint32_t cp, float size)
{
    std::string text;
    utf8::append(static_cast<char32_t>(cp), std::back_inserter(text));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    font.drawText(20.0f, 600.0f, text, engine::Vector4(1, 0, 0, 1), size);
    const int w = 160, h = 140;
    const std::vector<testsupport::RGBA> px = gl.pixels(w, h);
    int top = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[static_cast<size_t>(y) * w + static_cast<size_t>(x)][0] > 100)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    return top < 0 ? 0.0f : static_cast<float>(bottom - top + 1);
}

// The median height of the text's x-height letters, 0 when it has none.
float drawnXHeight(testsupport::GLContext& gl, GUIFont& font, const std::string& language,
                   const std::string& text, float size, std::map<std::pair<uint32_t, float>, float>& cache)
{
    std::vector<float> heights;
    for (auto it = text.begin(); it != text.end();)
    {
        const uint32_t cp = utf8::next(it, text.end());
        if (!isXHeightLetter(language, cp))
            continue;
        auto found = cache.find({cp, size});
        if (found == cache.end())
            found = cache.emplace(std::make_pair(cp, size), inkHeight(gl, font, cp, size)).first;
        heights.push_back(found->second);
    }
    if (heights.empty())
        return 0.0f;
    std::sort(heights.begin(), heights.end());
    return heights[heights.size() / 2];
}

} // namespace

TEST(LayoutTranslationsTest, EveryCaptionIsDrawnAtTheSizeOfItsEnglishOne)
{
    testsupport::GLContext gl(1280, 720);
    ASSERT_TRUE(gl.valid()) << gl.error() << " (run under xvfb-run)";
    WorkingDirectory inProgram(DRAWDRILL_PROGRAM_DIR);
    engine::FileSystem::setResourcePath("./");
    engine::RenderState::createDefaultState();
    glDisable(GL_DEPTH_TEST);

    auto english = GUIFont::createForLanguage("UI/", "English");
    ASSERT_TRUE(english);
    std::map<std::pair<uint32_t, float>, float> englishCache;
    std::vector<ShownText> captions;
    for (const ShownText& s : shownTexts())
        if (hasLetter(s.text) && !(s.text[0] >= '0' && s.text[0] <= '9'))
            captions.push_back(s);
    ASSERT_GT(captions.size(), 20u);

    for (const std::string& language : languages)
    {
        SCOPED_TRACE(language);
        auto font = GUIFont::createForLanguage("UI/", language);
        ASSERT_TRUE(font);
        auto translations = translationsFor(language);
        ASSERT_TRUE(translations);
        std::map<std::pair<uint32_t, float>, float> cache;
        int measured = 0;
        for (const ShownText& shown : captions)
        {
            const std::string text = translations->translate(shown.text);
            const float height = language == "Korean"
                                     ? drawnXHeight(gl, *font, "English", "x", shown.pointSize, cache)
                                     : drawnXHeight(gl, *font, language, text, shown.pointSize, cache);
            const float reference =
                drawnXHeight(gl, *english, "English", shown.text, shown.pointSize, englishCache);
            if (height == 0.0f || reference == 0.0f)
                continue;
            ++measured;
            EXPECT_NEAR(height / reference, 1.0f, 0.15f)
                << "\"" << text << "\" at " << shown.pointSize << ": " << height
                << " rows against the English " << reference;
        }
        EXPECT_GT(measured, 15) << "too few captions had letters to measure";
    }
    engine::RenderState::releaseDefaultState();
    engine::FileSystem::setResourcePath("");
}
