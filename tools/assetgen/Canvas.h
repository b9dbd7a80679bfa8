#pragma once
// A small RGBA drawing surface for generated pictures: filled shapes with
// anti-aliased edges, blended source-over. Coordinates are pixels, origin top
// left, y downwards; rows are kept top row first as PNG wants them, and
// bottomUp() gives the layout textures and frame files use.

#include <cstdint>
#include <vector>

namespace assetgen
{

struct Colour
{
    float r = 0, g = 0, b = 0, a = 1; // 0..1
};

Colour rgb(int r, int g, int b, float a = 1.0f);
Colour mix(const Colour& x, const Colour& y, float t);

class Canvas
{
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Blends `c` with the given coverage (0..1) over the pixel; outside the
    // canvas nothing happens.
    void blend(int x, int y, const Colour& c, float coverage = 1.0f);
    void set(int x, int y, const Colour& c);
    Colour get(int x, int y) const;

    void fill(const Colour& c);
    void fillRect(float x0, float y0, float x1, float y1, const Colour& c);
    // A rectangle with rounded corners of `radius`.
    void fillRoundRect(float x0, float y0, float x1, float y1, float radius, const Colour& c);
    void fillCircle(float cx, float cy, float radius, const Colour& c);
    // A ring between two radii.
    void fillRing(float cx, float cy, float inner, float outer, const Colour& c);
    // A vertical gradient over the whole canvas.
    void verticalGradient(const Colour& top, const Colour& bottom);

    const std::vector<std::uint8_t>& topDown() const { return pixels_; }
    std::vector<std::uint8_t> bottomUp() const;

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

} // namespace assetgen
