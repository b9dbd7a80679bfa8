#include "tools/skingen/SkinPainter.h"

#include "tools/assetgen/PngWriter.h"

#include <algorithm>
#include <cmath>

namespace skingen
{

Colour rgb(int r, int g, int b, float a)
{
    return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

Painter::Painter(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), Colour{0.0f, 0.0f, 0.0f, 0.0f})
{
}

void Painter::blend(int x, int y, const Colour& c, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f)
        return;
    Colour& d = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    const float sa = c.a * std::min(coverage, 1.0f);
    const float outA = sa + d.a * (1.0f - sa);
    if (outA <= 0.0f)
        return;
    d.r = (c.r * sa + d.r * d.a * (1.0f - sa)) / outA;
    d.g = (c.g * sa + d.g * d.a * (1.0f - sa)) / outA;
    d.b = (c.b * sa + d.b * d.a * (1.0f - sa)) / outA;
    d.a = outA;
}

namespace
{

// Coverage of a pixel whose centre lies at signed distance d from the edge
// (negative inside): a one-pixel ramp across the edge.
float coverageOf(float d)
{
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

float roundRectDistance(float px, float py, float x0, float y0, float x1, float y1, float radius)
{
    const float cx = (x0 + x1) / 2.0f;
    const float cy = (y0 + y1) / 2.0f;
    const float hx = (x1 - x0) / 2.0f;
    const float hy = (y1 - y0) / 2.0f;
    radius = std::clamp(radius, 0.0f, std::min(hx, hy));
    const float qx = std::fabs(px - cx) - (hx - radius);
    const float qy = std::fabs(py - cy) - (hy - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    const float inside = std::min(std::max(qx, qy), 0.0f);
    return outside + inside - radius;
}

Colour lerp(const Colour& a, const Colour& b, float t)
{
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

void Painter::roundRect(float x0, float y0, float x1, float y1, float radius, const Colour& top,
                        const Colour& bottom)
{
    if (x1 <= x0 || y1 <= y0)
        return;
    for (int y = std::max(0, static_cast<int>(y0) - 1); y < std::min(height_, static_cast<int>(y1) + 2); ++y)
    {
        const float py = y + 0.5f;
        const Colour c = lerp(top, bottom, std::clamp((py - y0) / (y1 - y0), 0.0f, 1.0f));
        for (int x = std::max(0, static_cast<int>(x0) - 1); x < std::min(width_, static_cast<int>(x1) + 2);
             ++x)
            blend(x, y, c, coverageOf(roundRectDistance(x + 0.5f, py, x0, y0, x1, y1, radius)));
    }
}

void Painter::circle(float cx, float cy, float radius, const Colour& colour)
{
    if (radius <= 0.0f)
        return;
    for (int y = std::max(0, static_cast<int>(cy - radius) - 1);
         y < std::min(height_, static_cast<int>(cy + radius) + 2); ++y)
        for (int x = std::max(0, static_cast<int>(cx - radius) - 1);
             x < std::min(width_, static_cast<int>(cx + radius) + 2); ++x)
            blend(x, y, colour, coverageOf(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius));
}

void Painter::line(float ax, float ay, float bx, float by, float thickness, const Colour& colour)
{
    const float half = thickness / 2.0f;
    const float dx = bx - ax;
    const float dy = by - ay;
    const float lengthSquared = dx * dx + dy * dy;
    const int minX = std::max(0, static_cast<int>(std::min(ax, bx) - half) - 1);
    const int maxX = std::min(width_, static_cast<int>(std::max(ax, bx) + half) + 2);
    const int minY = std::max(0, static_cast<int>(std::min(ay, by) - half) - 1);
    const int maxY = std::min(height_, static_cast<int>(std::max(ay, by) + half) + 2);
    for (int y = minY; y < maxY; ++y)
        for (int x = minX; x < maxX; ++x)
        {
            const float px = x + 0.5f - ax;
            const float py = y + 0.5f - ay;
            const float t =
                lengthSquared > 0.0f ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
            blend(x, y, colour, coverageOf(std::hypot(px - t * dx, py - t * dy) - half));
        }
}

void Painter::pixel(int x, int y, std::uint8_t out[4]) const
{
    const Colour& c = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    auto byte = [](float v)
    { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    out[0] = byte(c.r);
    out[1] = byte(c.g);
    out[2] = byte(c.b);
    out[3] = byte(c.a);
}

bool Painter::writePng(const std::string& path) const
{
    std::vector<std::uint8_t> rows(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            pixel(x, y,
                  &rows[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4]);

    return assetgen::writePng(path, width_, height_, rows.data());
}

} // namespace skingen
