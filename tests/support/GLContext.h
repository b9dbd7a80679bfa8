#pragma once
// A real OpenGL 2.1 context for tests: an SDL2 window of the given size on
// the X display (Xvfb with Mesa's software renderer in headless runs), made
// current, with GLEW initialised and the viewport covering the window. Run
// GL tests under: xvfb-run -a -s "-screen 0 1920x1080x24".
//
//     testsupport::GLContext ctx(64, 64);
//     ASSERT_TRUE(ctx.valid()) << ctx.error();
//     ... draw ...
//     EXPECT_EQ(ctx.pixel(10, 10), (testsupport::RGBA{255, 0, 0, 255}));
//
// One context at a time per process.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport
{

using RGBA = std::array<uint8_t, 4>;

class GLContext
{
public:
    GLContext(int width, int height);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    bool valid() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Window* window() const { return window_; }

    // Reads one pixel of the framebuffer currently bound for reading; y counts
    // from the top (height is the height of what is bound: the window's
    // unless given).
    RGBA pixel(int x, int yFromTop, int boundHeight = 0) const;
    // All pixels of a w x h area at (0, 0) of what is bound, rows top first.
    std::vector<RGBA> pixels(int w, int h) const;

    void swap();

private:
    int width_;
    int height_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string error_;
};

// Close enough for software rasterising and 8-bit rounding.
bool near(const RGBA& a, const RGBA& b, int tolerance = 2);

} // namespace testsupport

namespace std
{
// Lets gtest print pixels in failure messages.
inline ostream& operator<<(ostream& out, const array<uint8_t, 4>& p)
{
    return out << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ", " << int(p[3]) << ")";
}
} // namespace std
