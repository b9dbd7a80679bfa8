// On the range (no TestMode) the window covers its monitor and goes back
// there when something moves it. (Being kept above other windows is a
// window manager's job on X, and the test's X server has none; the Windows
// test checks it.)

#include "tests/e2e/harness/E2EFixture.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace e2e
{
namespace
{

class ProjectorTest : public ProgramTest
{
protected:
    // "X,Y WxH" of the window, from xdotool; empty when it cannot be read.
    std::string geometry()
    {
        std::string output;
        if (display.run({"xdotool", "search", "--name", "^Drawdrill$", "getwindowgeometry", "--shell"},
                        &output) != 0)
            return std::string();
        std::istringstream lines(output);
        std::string line, x, y, width, height;
        while (std::getline(lines, line))
        {
            const auto value = [&](const char* key, std::string& into)
            {
                if (line.rfind(key, 0) == 0)
                    into = line.substr(std::string(key).size());
            };
            value("X=", x);
            value("Y=", y);
            value("WIDTH=", width);
            value("HEIGHT=", height);
        }
        return x + "," + y + " " + width + "x" + height;
    }

    bool waitForGeometry(const std::string& wanted, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 50)
        {
            if (geometry() == wanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return geometry() == wanted;
    }
};

TEST_F(ProjectorTest, TheWindowCoversItsMonitorAndGoesBackWhenMoved)
{
    const size_t before = program->trace().size();
    ASSERT_TRUE(program->start({}));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StartTimeoutMs, before), 0);
    const std::string monitor = "0,0 1920x1080";
    ASSERT_TRUE(waitForGeometry(monitor, StepTimeoutMs)) << geometry();

    ASSERT_EQ(display.run({"xdotool", "search", "--name", "^Drawdrill$", "windowmove", "300", "200"}), 0);
    EXPECT_TRUE(waitForGeometry(monitor, StepTimeoutMs)) << "still at " << geometry();
    EXPECT_GE(program->findTrace("monitor 0 0 1920 1080", before), 0);
}

} // namespace
} // namespace e2e
