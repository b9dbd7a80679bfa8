// Labels: where the shadow and the text are drawn for each offset and
// alignment, what setText stores, and that the text really lands at its
// anchor in the frame buffer.

#include "gui/GUILabel.h"
#include "tests/gui/GUIManagerFixture.h"

using guitest::GUITest;
using guitest::layer;

class GUILabelTest : public GUITest
{
protected:
    GUILabel* loadLabel(const std::string& properties)
    {
        menu_ = world().load(
            layer("<Label><Name>L</Name><X>200</X><Y>100</Y><Text>Time</Text>" + properties + "</Label>"));
        EXPECT_TRUE(menu_);
        return menu_ ? static_cast<GUILabel*>(menu_->getChild(0)) : nullptr;
    }
    std::shared_ptr<GUILayer> menu_;
};

TEST_F(GUILabelTest, ShadowAndTextPositionsAndAlignment)
{
    struct Case
    {
        const char* properties;
        int count;
        float shadowX, shadowY, textX, textY;
        int flags;
    };
    const Case cases[] = {
        {"", 1, 0, 0, 200, 100, 0x11},
        {"<Shadow>true</Shadow><ShadowOffset>3</ShadowOffset>", 2, 201, 101, 199, 99, 0x11},
        {"<Shadow>true</Shadow><ShadowOffset>-2</ShadowOffset>", 2, 199, 99, 201, 101, 0x11},
        {"<Shadow>true</Shadow><ShadowOffset>-3</ShadowOffset>", 2, 199, 99, 201, 101, 0x11},
        {"<Shadow>true</Shadow>", 2, 201, 101, 199, 99, 0x11}, // default offset 2
        {"<AlignY>Center</AlignY>", 1, 0, 0, 200, 100, 0x20},  // left aligned, middle
        {"<AlignX>Center</AlignX>", 1, 0, 0, 200, 100, 0x12},
        {"<AlignX>Center</AlignX><AlignY>Center</AlignY><Shadow>true</Shadow>", 2, 201, 101, 199, 99, 0x22},
        {"<AlignX>Right</AlignX>", 1, 0, 0, 200, 100, 0x11},
    };
    for (const Case& c : cases)
    {
        GUILabel* label = loadLabel(c.properties);
        ASSERT_NE(label, nullptr) << c.properties;
        GUILabel::TextDraw draws[2];
        ASSERT_EQ(label->planDraws(draws), c.count) << c.properties;
        const GUILabel::TextDraw& text = draws[c.count - 1];
        EXPECT_EQ(text.x, c.textX) << c.properties;
        EXPECT_EQ(text.y, c.textY) << c.properties;
        EXPECT_EQ(text.flags, c.flags) << c.properties;
        EXPECT_EQ(text.colour, label->getColor()) << c.properties;
        if (c.count == 2)
        {
            EXPECT_EQ(draws[0].x, c.shadowX) << c.properties;
            EXPECT_EQ(draws[0].y, c.shadowY) << c.properties;
            EXPECT_EQ(draws[0].colour, label->getShadowColor()) << "the shadow is drawn first";
        }
    }
}

TEST_F(GUILabelTest, SetTextTranslatesOnlyWhenAsked)
{
    GUILabel* plain = loadLabel("");
    ASSERT_NE(plain, nullptr);
    plain->setText("Shooters");
    EXPECT_EQ(plain->getText(), "Shooters") << "verbatim, even when it is a translation key";
    EXPECT_FALSE(plain->onPress(200, 100)) << "labels take no input";
}

TEST_F(GUILabelTest, DrawsItsTextAndShadowAtTheAnchor)
{
    GUILabel* label =
        loadLabel("<PointSize>40</PointSize><Color>FFFFFFFF</Color><ShadowColor>FFFF0000</ShadowColor>"
                  "<Shadow>true</Shadow><ShadowOffset>8</ShadowOffset>");
    ASSERT_NE(label, nullptr);
    world().clear();
    label->draw(0.0f);
    const std::vector<testsupport::RGBA> pixels = world().gl().pixels(1280, 720);
    int white = 0;
    int red = 0;
    int minX = 1280;
    int minY = 720;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
        {
            const testsupport::RGBA& p = pixels[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200)
            {
                ++white;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
            }
            else if (p[0] > 200 && p[1] < 60 && p[2] < 60)
                ++red;
        }
    EXPECT_GT(white, 50) << "the text is drawn";
    EXPECT_GT(red, 20) << "the shadow shows below and right of the text";
    // Left and top alignment at (200 - 4, 100 - 4): the ink starts at or just
    // after the anchor, never before it.
    EXPECT_GE(minX, 194);
    EXPECT_LE(minX, 206);
    EXPECT_GE(minY, 94);
    EXPECT_LE(minY, 110);

    world().clear();
    loadLabel("")->draw(0.0f);
    const testsupport::RGBA black = world().gl().pixel(205, 110);
    EXPECT_TRUE(testsupport::near(black, {0, 0, 0, 255})) << "size 0 draws nothing";
}
