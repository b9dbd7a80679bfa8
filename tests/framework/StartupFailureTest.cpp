// The OpenGL version the engine needs, judged from the driver's own words.
#include "framework/StartupFailure.h"

#include <gtest/gtest.h>

namespace
{

TEST(StartupFailure, OpenGLBelowTwoPointOneIsNamedWithTheDriverAndWhatToDo)
{
    struct Case
    {
        const char* version;
        const char* needed; // in the reason; nullptr: no reason
    };
    const Case cases[] = {
        {"2.1 Mesa 22.3.6", nullptr},
        {"4.6 (Compatibility Profile) Mesa 22.3.6", nullptr},
        {"3.0.0 - Build 10.18.10.4358", nullptr},
        {"1.1.0", "offers OpenGL 1.1."},
        {"2.0 ATI-1.0", "offers OpenGL 2.0."},
        {"1.4 (Compatibility Profile) Mesa", "offers OpenGL 1.4."},
        {"OpenGL ES 3.2 Mesa", "offers no OpenGL version it can name."},
        {"", "offers no OpenGL version it can name."},
        {nullptr, "offers no OpenGL version it can name."},
    };
    for (const Case& test : cases)
    {
        const std::string reason = engine::openGLShortfall(test.version, "GDI Generic");
        const std::string shown = test.version != nullptr ? test.version : "(none)";
        if (test.needed == nullptr)
        {
            EXPECT_EQ(reason, "") << shown;
            continue;
        }
        EXPECT_NE(reason.find(test.needed), std::string::npos) << shown << ": " << reason;
        EXPECT_NE(reason.find("(GDI Generic)"), std::string::npos) << reason;
        EXPECT_NE(reason.find("needs OpenGL 2.1 or later"), std::string::npos) << reason;
    }
    EXPECT_NE(engine::openGLShortfall("1.1.0", nullptr).find("(an unnamed renderer)"), std::string::npos);
}

} // namespace
