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
    // screen is WIDTHxHEIGHTxDEPTH; extraArguments go to Xvfb as they are
    // (for example "-extension", "GLX" for a server without OpenGL).
    explicit Xvfb(const std::string& screen = "1920x1080x24",
                  const std::vector<std::string>& extraArguments = {});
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
