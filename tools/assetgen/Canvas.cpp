#include "tools/assetgen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace assetgen
{

Colour rgb(int r, int g, int b, float a)
{
    return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

Colour mix(const Colour& x, const Colour& y, float t)
{
    return Colour{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

namespace
{

uint8_t toByte(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

// Coverage of a pixel by a shape whose signed distance from the pixel centre
// is d (negative inside): a one-pixel soft edge.
float coverageOf(float d)
{
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

} // namespace

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0)
{
}

void Canvas::set(int x, int y, const Colour& c)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

Colour Canvas::get(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Colour{0, 0, 0, 0};
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Colour{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Canvas::blend(int x, int y, const Colour& c, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f)
        return;
    Colour d = get(x, y);
    float sa = c.a * std::min(coverage, 1.0f);
    float oa = sa + d.a * (1.0f - sa);
    if (oa <= 0.0f)
    {
        set(x, y, Colour{0, 0, 0, 0});
        return;
    }
    Colour o{(c.r * sa + d.r * d.a * (1.0f - sa)) / oa, (c.g * sa + d.g * d.a * (1.0f - sa)) / oa,
             (c.b * sa + d.b * d.a * (1.0f - sa)) / oa, oa};
    set(x, y, o);
}

void Canvas::fill(const Colour& c)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            set(x, y, c);
}

void Canvas::fillRect(float x0, float y0, float x1, float y1, const Colour& c)
{
    fillRoundRect(x0, y0, x1, y1, 0.0f, c);
}

void Canvas::fillRoundRect(float x0, float y0, float x1, float y1, float radius, const Colour& c)
{
    int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    int ix1 = std::min(width_ - 1, static_cast<int>(std::ceil(x1)) + 1);
    int iy1 = std::min(height_ - 1, static_cast<int>(std::ceil(y1)) + 1);
    float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
    float cx = x0 + hx, cy = y0 + hy;
    radius = std::min({radius, hx, hy});
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x)
        {
            // Signed distance to a rounded box.
            float qx = std::fabs(x + 0.5f - cx) - (hx - radius);
            float qy = std::fabs(y + 0.5f - cy) - (hy - radius);
            float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
            blend(x, y, c, coverageOf(d));
        }
}

void Canvas::fillCircle(float cx, float cy, float radius, const Colour& c)
{
    fillRing(cx, cy, -1.0f, radius, c);
}

void Canvas::fillRing(float cx, float cy, float inner, float outer, const Colour& c)
{
    int ix0 = std::max(0, static_cast<int>(cx - outer) - 2);
    int iy0 = std::max(0, static_cast<int>(cy - outer) - 2);
    int ix1 = std::min(width_ - 1, static_cast<int>(cx + outer) + 2);
    int iy1 = std::min(height_ - 1, static_cast<int>(cy + outer) + 2);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x)
        {
            float r = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float d = std::max(r - outer, inner - r);
            blend(x, y, c, coverageOf(d));
        }
}

void Canvas::verticalGradient(const Colour& top, const Colour& bottom)
{
    for (int y = 0; y < height_; ++y)
    {
        Colour c = mix(top, bottom, height_ > 1 ? float(y) / float(height_ - 1) : 0.0f);
        for (int x = 0; x < width_; ++x)
            set(x, y, c);
    }
}

std::vector<std::uint8_t> Canvas::bottomUp() const
{
    std::vector<std::uint8_t> out(pixels_.size());
    const size_t row = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::memcpy(&out[static_cast<size_t>(height_ - 1 - y) * row], &pixels_[static_cast<size_t>(y) * row],
                    row);
    return out;
}

} // namespace assetgen
