// A graphics driver below OpenGL 2.1 (Windows' own 1.1 driver, a remote
// desktop): the program says so and ends with the engine's error status,
// before any shader call could go through a missing entry point. Mesa is
// told to offer OpenGL 1.4 only.

#include "os/UserNotice.h"
#include "tests/e2e/harness/E2EFixture.h"
#include "tests/support/Environment.h"

namespace e2e
{
namespace
{

class GraphicsRequirementTest : public ProgramTest
{
};

TEST_F(GraphicsRequirementTest, ADriverBelowOpenGL21IsNamedAndTheProgramEndsWithoutAWindow)
{
    ASSERT_TRUE(testsupport::setEnvironment("MESA_GL_VERSION_OVERRIDE", "1.4"));
    ASSERT_TRUE(testsupport::setEnvironment(os::NO_DIALOG_VARIABLE, "1"));
    ASSERT_TRUE(program->start({"TestMode"}));
    EXPECT_EQ(program->wait(StartTimeoutMs), 255);
    const std::string output = program->standardError();
    EXPECT_NE(output.find("engine::initializeGL -- This computer's graphics driver ("), std::string::npos)
        << output;
    EXPECT_NE(output.find("offers OpenGL 1.4. drawdrill needs OpenGL 2.1 or later."), std::string::npos)
        << output;
    // Through the program's one fatal path: said as a start that failed,
    // and kept in Log.html for a window program whose error stream nobody
    // sees.
    EXPECT_NE(output.find("drawdrill cannot start: engine::initializeGL -- This computer's graphics driver"),
              std::string::npos)
        << output;
    const std::string log = installation.read(installation.programPath("Log.html"));
    EXPECT_NE(log.find("offers OpenGL 1.4. drawdrill needs OpenGL 2.1 or later."), std::string::npos) << log;
    EXPECT_LT(program->findTrace("screen"), 0);
}

} // namespace
} // namespace e2e
