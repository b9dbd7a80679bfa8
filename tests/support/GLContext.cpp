#include "tests/support/GLContext.h"

#include "framework/PlatformWindowSystem.h"

#include <GL/glew.h>

#include <cstdlib>

// Sanitizer builds: the address sanitizer's tracking of dynamically loaded
// TLS blocks misreads the thread vectors that Mesa's driver libraries leave
// (this glibc's layout), and the leak checker's tracer then crashes at exit
// ("Tracer caught signal 11") although no test failed. Turning the tracking
// off keeps the leak check itself; variables set in ASAN_OPTIONS still win.
// Linked into every test that makes a GL context.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace testsupport
{

GLContext::GLContext(int width, int height) : width_(width), height_(height)
{
    // Video stays initialised for the rest of the process: quitting it
    // unloads the GL driver, whose per-process allocations would then show
    // up as leaks from an unknown module, and re-initialising it for every
    // test only costs time.
    // The driver the engine's GL loading works with (X11 for GLEW's GLX
    // display on Linux): without it a display that cannot be reached sends
    // SDL to its offscreen driver and the failure shows up later as GLEW's
    // "Unknown error".
    static const bool videoReady =
        (engine::selectWindowSystem("drawdrill-test"), SDL_InitSubSystem(SDL_INIT_VIDEO) == 0);
    if (!videoReady)
    {
        error_ = std::string("SDL video: ") + SDL_GetError();
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    // A shown window: a hidden one may not own its pixels, so reading the
    // back buffer would be undefined.
    window_ =
        SDL_CreateWindow("drawdrill test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    if (window_ == nullptr)
    {
        error_ = std::string("SDL window: ") + SDL_GetError();
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr)
    {
        error_ = std::string("GL context: ") + SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    glewExperimental = GL_TRUE;
    GLenum status = glewInit();
    if (status != GLEW_OK)
    {
        error_ = std::string("GLEW: ") + reinterpret_cast<const char*>(glewGetErrorString(status));
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        return;
    }
    // glewInit may leave an error behind on some drivers; tests that check
    // glGetError must start clean.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glViewport(0, 0, width, height);
    SDL_GL_SetSwapInterval(0);
}

GLContext::~GLContext()
{
    if (context_ != nullptr)
        SDL_GL_DeleteContext(context_);
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
}

RGBA GLContext::pixel(int x, int yFromTop, int boundHeight) const
{
    int h = boundHeight > 0 ? boundHeight : height_;
    RGBA p{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, h - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

std::vector<RGBA> GLContext::pixels(int w, int h) const
{
    std::vector<RGBA> bottomFirst(static_cast<size_t>(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    std::vector<RGBA> topFirst(bottomFirst.size());
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            topFirst[static_cast<size_t>(row) * w + col] =
                bottomFirst[static_cast<size_t>(h - 1 - row) * w + col];
    return topFirst;
}

void GLContext::swap()
{
    if (window_ != nullptr)
        SDL_GL_SwapWindow(window_);
}

bool near(const RGBA& a, const RGBA& b, int tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
            return false;
    return true;
}

} // namespace testsupport
