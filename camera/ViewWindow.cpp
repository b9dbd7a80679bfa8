#include "camera/ViewWindow.h"

#include "config/GlobalSettings.h"
#include "framework/PlatformDesktop.h"

#include <SDL.h>

#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <cstring>

namespace camera
{

namespace
{

bool named(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// SDL's video, started once and kept until the process ends: stopping it
// unloads the D-Bus library SDL loaded for it, after which that library's
// buffers can be told from ours by no leak check, and a window opened
// later (calibration's result after its pattern) would connect again.
bool startVideo()
{
    static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return started;
}

// The monitors of a real display, or false. Without a display named in the
// environment SDL is not even asked: it would try each of its drivers in
// turn, let the Wayland library complain about XDG_RUNTIME_DIR on the way,
// and might end on a driver without a screen whose made-up 1024x768 monitor
// would pass for the drill's.
bool realMonitors(std::vector<engine::MonitorInfo>& monitors)
{
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY"))
        return false;
    if (!startVideo())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool real =
        driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
    // The subsystem stays started meanwhile, so the listing uses this driver.
    return real && engine::listMonitors(monitors);
}

} // namespace

bool drillMonitor(const std::string& rangeSettingsPath, int* x, int* y, int* width, int* height)
{
    std::shared_ptr<GlobalSettings> settings = GlobalSettings::create(rangeSettingsPath);
    const bool secondary = settings && settings->secondaryMonitor;
    std::vector<engine::MonitorInfo> monitors;
    if (!realMonitors(monitors))
        return false;
    const engine::MonitorInfo* chosen = nullptr;
    for (const engine::MonitorInfo& monitor : monitors)
        if (monitor.primary)
            chosen = &monitor;
    if (secondary)
        for (const engine::MonitorInfo& monitor : monitors)
            if (!monitor.primary)
            {
                chosen = &monitor;
                break;
            }
    if (chosen == nullptr)
        return false;
    // The drill's window sits at the monitor's position only when the
    // secondary one is used; the primary one starts at the desktop origin.
    *x = chosen->primary ? 0 : chosen->x;
    *y = chosen->primary ? 0 : chosen->y;
    *width = chosen->width;
    *height = chosen->height;
    return true;
}

struct ViewWindow::Parts
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    cv::Mat rgb;
};

std::unique_ptr<ViewWindow> ViewWindow::open(const std::string& title, int x, int y, int width, int height,
                                             bool borderless)
{
    if (!startVideo())
        return nullptr;
    std::unique_ptr<ViewWindow> view(new ViewWindow());
    view->parts_ = std::make_unique<Parts>();
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (borderless)
        flags |= SDL_WINDOW_BORDERLESS;
    view->parts_->window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (view->parts_->window == nullptr)
        return nullptr;
    // The software renderer needs no GL context, so it also runs beside the
    // drill on a machine whose GL driver allows one context only.
    view->parts_->renderer = SDL_CreateRenderer(view->parts_->window, -1, SDL_RENDERER_SOFTWARE);
    if (view->parts_->renderer == nullptr)
        return nullptr;
    return view;
}

ViewWindow::~ViewWindow()
{
    if (!parts_)
        return;
    if (parts_->texture != nullptr)
        SDL_DestroyTexture(parts_->texture);
    if (parts_->renderer != nullptr)
        SDL_DestroyRenderer(parts_->renderer);
    if (parts_->window != nullptr)
        SDL_DestroyWindow(parts_->window);
}

void ViewWindow::show(const cv::Mat& bgr)
{
    Parts& p = *parts_;
    if (p.texture == nullptr || p.textureWidth != bgr.cols || p.textureHeight != bgr.rows)
    {
        if (p.texture != nullptr)
            SDL_DestroyTexture(p.texture);
        p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                      bgr.cols, bgr.rows);
        p.textureWidth = bgr.cols;
        p.textureHeight = bgr.rows;
        if (p.texture == nullptr)
            return;
    }
    cv::cvtColor(bgr, p.rgb, cv::COLOR_BGR2RGB);
    SDL_UpdateTexture(p.texture, nullptr, p.rgb.data, static_cast<int>(p.rgb.step));
    SDL_RenderClear(p.renderer);
    SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
    SDL_RenderPresent(p.renderer);
}

bool ViewWindow::pump()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            open_ = false;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)
            open_ = false;
    }
    return open_;
}

void ViewWindow::size(int* width, int* height) const
{
    SDL_GetWindowSize(parts_->window, width, height);
}

} // namespace camera
