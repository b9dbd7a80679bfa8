// The backdrop drawn from a picture file through the engine's texture loader.
#include "drill/Background.h"
#include "tests/support/RenderFixture.h"

#include <gtest/gtest.h>

using testsupport::near;
using testsupport::RGBA;

namespace
{

class BackgroundTest : public testsupport::RenderFixtureT<64, 64>
{
};

TEST_F(BackgroundTest, PictureIsDrawnAtItsNaturalSizeAtTheOrigin)
{
    // The generated shot mark: 16 x 16, red centre, yellow rim, transparent corners.
    auto background = Background::create("res/Textures/Shot.png");
    ASSERT_TRUE(background);
    EXPECT_EQ(background->source, engine::FloatRect(0, 0, 16, 16));
    EXPECT_EQ(background->destination, engine::FloatRect(0, 0, 16, 16));
    background->draw();

    RGBA centre = pixel(8, 8);
    EXPECT_GT(centre[0], 200) << centre;
    EXPECT_LT(centre[1], 60) << centre;
    RGBA rim = pixel(8, 2);
    EXPECT_GT(rim[0], 200) << rim;
    EXPECT_GT(rim[1], 180) << rim;
    EXPECT_TRUE(near(pixel(0, 0), RGBA{0, 0, 0, 0})) << "corner " << pixel(0, 0);
    EXPECT_TRUE(near(pixel(20, 8), RGBA{0, 0, 0, 0})) << "right of the picture " << pixel(20, 8);
    EXPECT_TRUE(near(pixel(8, 20), RGBA{0, 0, 0, 0})) << "below the picture " << pixel(8, 20);
}

} // namespace
