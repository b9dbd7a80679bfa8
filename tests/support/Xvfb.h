#pragma once
// A private X server for tests that send real input: starts Xvfb on a free
// display number (the server picks it and reports it through -displayfd),
// points DISPLAY at it for this process and the programs it starts, and
// kills it again at the end. Also runs the X tools (xdotool, xprop) against
// it with an argument vector, never through a shell.

#include <string>
#include <vector>

namespace testsupport
{

class Xvfb
{
public:
    // How the server treats its last client leaving. EndsWithTest: the
    // server ends then, and the test holds one idle connection until its
    // end, so a crashed test takes its server with it. ResetsWhenIdle: the
    // server resets and goes on, as an X server started for one program
    // does, and refuses connections for a moment while it resets.
    enum class Lifetime
    {
        EndsWithTest,
        ResetsWhenIdle
    };

    // screen is WIDTHxHEIGHTxDEPTH; extraArguments go to Xvfb as they are
    // (for example "-extension", "GLX" for a server without OpenGL). The
    // server's own messages go to logPath when given (with "-audit", "4" it
    // logs every client's connection and its end), else nowhere.
    explicit Xvfb(const std::string& screen = "1920x1080x24",
                  const std::vector<std::string>& extraArguments = {},
                  Lifetime lifetime = Lifetime::EndsWithTest, const std::string& logPath = "");
    ~Xvfb();

    bool running() const { return _pid > 0 && !_display.empty(); }
    // ":N", or empty when the server did not start.
    const std::string& display() const { return _display; }

    // Runs a program to its end with DISPLAY set to this server; returns its
    // exit status (-1 when it could not run). Its standard output is kept in
    // output when given.
    int run(const std::vector<std::string>& argv, std::string* output = nullptr) const;

    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

private:
    int _pid = -1;
    std::string _display;
    // An Xlib Display*, kept open for the server's lifetime.
    void* _keepAlive = nullptr;
    bool _hadDisplay = false;
    std::string _previousDisplay;
};

} // namespace testsupport
