// Reading layout files: the rules common to every element (empty elements
// skipped, exact property names, unknown elements inside containers fail the
// whole file, properties applied in file order), the layer's alignment
// arithmetic and the value conversions of the property tables.

#include "gui/GUIButton.h"
#include "gui/GUICheckBox.h"
#include "gui/GUIDialog.h"
#include "gui/GUIEdit.h"
#include "gui/GUILabel.h"
#include "gui/GUIRadioButton.h"
#include "gui/GUIRadioGroup.h"
#include "gui/GUIToggleButton.h"
#include "tests/gui/GUIManagerFixture.h"
#include "translations/Translations.h"

using guitest::GUITest;
using guitest::layer;

class GUILayoutTest : public GUITest
{
};

TEST_F(GUILayoutTest, FailuresAnywhereFailTheWholeFile)
{
    struct Case
    {
        const char* why;
        std::string xml;
    };
    const Case cases[] = {
        {"an unknown element in a layer", layer("<Image>x.png</Image>")},
        {"a lower-case property name is a control name in a layer", layer("<x>10</x>")},
        {"a Button resource missing from Buttons.xml",
         layer("<Button><Resource>NoSuchSprite</Resource></Button>")},
        {"a RadioButton resource missing",
         layer("<RadioButton><Resource>NoSuchSprite</Resource></RadioButton>")},
        {"a ToggleButton without Type", layer("<ToggleButton><X>1</X></ToggleButton>")},
        {"a ToggleButton whose Type is not in the atlas",
         layer("<ToggleButton><Type>Nope</Type></ToggleButton>")},
        {"X inside a RadioGroup is a control name", layer("<RadioGroup><X>5</X></RadioGroup>")},
        {"an unknown control deep inside a dialog",
         layer("<Dialog><Width>300</Width><RadioGroup><Picture>1</Picture></RadioGroup></Dialog>")},
        {"a file that is not well formed", "<Layer><Button><X>1</X></Layer>"},
        {"an empty file", ""},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(world().load(c.xml)) << c.why << " should fail the layout";
    EXPECT_FALSE(GUILayer::create("UI/NoSuchLayout.xml")) << "a missing file should fail";
}

TEST_F(GUILayoutTest, LeafControlsIgnoreUnknownElementsAndEveryoneSkipsEmptyOnes)
{
    auto menu = world().load(layer(R"(
        <Button><Image>x.png</Image><Name>Go</Name><Text>Start</Text><Text/><x>99</x></Button>
        <Label><Text>Hello</Text><Text></Text><!-- a comment --></Label>
        <Button/>)"));
    ASSERT_TRUE(menu) << "unknown elements inside leaf controls, and empty elements anywhere, are not errors";
    ASSERT_EQ(menu->getChildCount(), 2u) << "the empty <Button/> is skipped, not created";
    auto* button = static_cast<GUIButton*>(menu->getChild(0));
    EXPECT_EQ(button->getCaption(), "Start") << "an empty Text leaves the caption unchanged";
    EXPECT_EQ(button->getPosition().x, 0.0f) << "x is not X";
    EXPECT_EQ(menu->getChild(1)->getText(), "Hello");
}

TEST_F(GUILayoutTest, DocumentStartingWithADeclarationLoadsAsAnEmptyLayer)
{
    auto menu = world().load("<?xml version=\"1.0\"?>\n" + layer("<Name>Menu</Name><Button/>"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->getChildCount(), 0u);
    EXPECT_EQ(root_->find("Menu"), nullptr);
    auto commented = world().load("<!-- menu -->" + layer("<Label><Text>x</Text></Label>"));
    ASSERT_TRUE(commented);
    EXPECT_EQ(commented->getChildCount(), 0u);
}

TEST_F(GUILayoutTest, LayerAlignmentUsesTheValuesReadBeforeIt)
{
    struct Case
    {
        const char* body;
        float x, y;
    };
    const Case cases[] = {
        {"<Width>600</Width><X>0</X><AlignX>Center</AlignX>", 340, 0},
        {"<Width>600</Width><X>20</X><AlignX>Right</AlignX>", 660, 0},
        {"<Width>600</Width><X>20</X><AlignX>Left</AlignX>", 20, 0},
        {"<X>15</X><AlignX>Center</AlignX><Width>600</Width>", 655, 0}, // width still 0
        {"<Width>600</Width><X>20</X><AlignX> Center</AlignX>", 20, 0}, // keyword with a blank: nothing
        {"<Width>600</Width><X>20</X><AlignX>center</AlignX>", 20, 0},  // letter case matters
        {"<Height>200</Height><Y>10</Y><AlignY>Center</AlignY>", 0, 270},
        {"<Height>200</Height><Y>10</Y><AlignY>Bottom</AlignY>", 0, 510},
        {"<Height>200</Height><Y>10</Y><AlignY>Top</AlignY><AlignY1080>Bottom</AlignY1080>", 0, 10},
    };
    for (const Case& c : cases)
    {
        auto menu = world().load(std::string("<Layer>") + c.body + "</Layer>");
        ASSERT_TRUE(menu) << c.body;
        EXPECT_EQ(menu->getBounds().x, c.x) << c.body;
        EXPECT_EQ(menu->getBounds().y, c.y) << c.body;
    }
}

TEST_F(GUILayoutTest, ControlsTakeTheParentPositionAtTheMomentTheyAreRead)
{
    auto menu = world().load(R"(<Layer><X>50</X><Y>40</Y>
        <Label><Name>Before</Name><X>10</X><Y>5</Y></Label>
        <Width>600</Width><AlignX>Center</AlignX>
        <Label><Name>After</Name><X>10</X><Y>5</Y></Label></Layer>)");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->getBounds().x, 390.0f);
    EXPECT_EQ(root_->find("Before")->getBounds().x, 60.0f)
        << "a control read before AlignX does not move with it";
    EXPECT_EQ(root_->find("After")->getBounds().x, 400.0f);
    EXPECT_EQ(root_->find("After")->getBounds().y, 45.0f);
    EXPECT_EQ(root_->find("After")->getPosition().x, 10.0f);
}

TEST_F(GUILayoutTest, ColoursAreAlphaRedGreenBlue)
{
    struct Case
    {
        const char* value;
        engine::Vector4 colour;
    };
    const Case cases[] = {
        {"FF00FF00", {0, 1, 0, 1}},
        {"00FF00", {0, 1, 0, 0}}, // alpha 0: fully transparent green
        {"0x80FF0000", {1, 0, 0, 128 / 255.0f}},
        {"not a colour", {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        auto menu = world().load(layer(std::string("<Label><Color>") + c.value + "</Color></Label>"));
        ASSERT_TRUE(menu) << c.value;
        const engine::Vector4& got = static_cast<GUILabel*>(menu->getChild(0))->getColor();
        EXPECT_EQ(got, c.colour) << c.value << " gave " << got.x << " " << got.y << " " << got.z << " "
                                 << got.w;
    }
}

TEST_F(GUILayoutTest, DefaultsOfTheControlsWhenTheFileSaysNothing)
{
    auto menu = world().load(layer(R"(
        <Button><Name>B</Name></Button>
        <Label><Name>L</Name></Label>
        <Edit><Name>E</Name></Edit>
        <Dialog><Name>D</Name></Dialog>
        <RadioButton><Name>R</Name></RadioButton>)"));
    ASSERT_TRUE(menu);
    auto* button = static_cast<GUIButton*>(root_->find("B"));
    EXPECT_EQ(button->getResource(), "Button");
    EXPECT_EQ(button->getPointSize(), 16.0f);
    EXPECT_EQ(button->getColor(), engine::Vector4(0, 0, 0, 1));
    EXPECT_FALSE(button->isEnabled());
    const engine::FloatRect sprite = world().buttonSprite("Button");
    EXPECT_EQ(button->getScreen().width, sprite.width / 3) << "the size comes from the skin";
    EXPECT_EQ(button->getScreen().height, sprite.height);

    auto* label = static_cast<GUILabel*>(root_->find("L"));
    EXPECT_EQ(label->getPointSize(), 0.0f);
    EXPECT_EQ(label->getShadowOffset(), 2);

    EXPECT_EQ(root_->find("E")->getBounds().width, 120.0f);
    EXPECT_EQ(root_->find("E")->getBounds().height, 27.0f) << "only a value read from the file is made even";
    EXPECT_EQ(root_->find("D")->getBounds().width, 960.0f);
    EXPECT_EQ(root_->find("D")->getBounds().height, 540.0f);
    EXPECT_EQ(static_cast<GUIRadioButton*>(root_->find("R"))->getResource(), "RadioButton");
}

TEST_F(GUILayoutTest, FrameSizesAreTruncatedToEvenIntegers)
{
    auto menu = world().load(layer(R"(
        <Edit><Name>E</Name><Width>121.7</Width><Height>33.9</Height></Edit>
        <Dialog><Name>D</Name><Width>301</Width><Height>200.5</Height></Dialog>)"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(root_->find("E")->getBounds().width, 120.0f);
    EXPECT_EQ(root_->find("E")->getBounds().height, 32.0f);
    EXPECT_EQ(root_->find("D")->getBounds().width, 300.0f);
    EXPECT_EQ(root_->find("D")->getBounds().height, 200.0f);
}

TEST_F(GUILayoutTest, RadioGroupSitsAtItsParentsPositionAndPlacesItsButtonsFromThere)
{
    auto menu = world().load(R"(<Layer><X>100</X><Y>50</Y><Enabled>true</Enabled>
        <RadioGroup><Name>G</Name>
          <RadioButton><Name>One</Name><X>10</X><Y>20</Y></RadioButton>
          <Label><Name>Inside</Name><X>1</X></Label>
        </RadioGroup></Layer>)");
    ASSERT_TRUE(menu);
    EXPECT_EQ(root_->find("G")->getBounds().x, 100.0f);
    EXPECT_EQ(root_->find("G")->getBounds().y, 50.0f);
    EXPECT_EQ(root_->find("One")->getBounds().x, 110.0f);
    EXPECT_EQ(root_->find("One")->getBounds().y, 70.0f);
    EXPECT_EQ(static_cast<GUIRadioGroup*>(root_->find("G"))->getChildCount(), 2u);
}

TEST_F(GUILayoutTest, TextPropertiesGoThroughTheTranslationsAndNamesDoNot)
{
    const std::filesystem::path folder = guitest::makeTempFolder("drawdrill-translations-");
    std::ofstream(folder / "English.ini")
        << "[English]\nStart = Begin\nShooters = Marksmen\nPractice = Drill\n";
    std::shared_ptr<Translations> translations = Translations::create(folder.string());
    ASSERT_TRUE(translations);
    Translations::setInstance(translations);

    auto menu = world().load(layer(R"(
        <Button><Name>Start</Name><Text>Start</Text><Enabled>true</Enabled></Button>
        <Label><Name>Plain</Name><Text>Shooters</Text></Label>
        <Label><Name>Live</Name><TranslateInput>true</TranslateInput></Label>
        <CheckBox><Name>Practice</Name><Text>Practice</Text></CheckBox>
        <Edit><Name>E</Name><DefaultText>Start</DefaultText></Edit>)"));
    Translations::setInstance(nullptr);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(menu);

    EXPECT_EQ(static_cast<GUIButton*>(root_->find("Start"))->getCaption(), "Begin");
    EXPECT_EQ(root_->getText("Plain"), "Marksmen");
    EXPECT_EQ(root_->getText("Practice"), "Drill");
    EXPECT_EQ(root_->getText("E"), "Begin");
    EXPECT_NE(root_->find("Start"), nullptr) << "names are not translated";

    Translations::setInstance(translations);
    root_->setText("Plain", "Shooters");
    root_->setText("Live", "Shooters");
    Translations::setInstance(nullptr);
    EXPECT_EQ(root_->getText("Plain"), "Shooters") << "setText of a plain label is verbatim";
    EXPECT_EQ(root_->getText("Live"), "Marksmen");
}
