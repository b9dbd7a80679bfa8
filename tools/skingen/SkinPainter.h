#pragma once
// The skin generator's drawing surface: anti-aliased filled shapes blended
// source-over into straight-alpha RGBA, written as PNG (rows top down). Shapes
// are measured in pixels with the origin at the top left corner of the image;
// a pixel's centre is at (x + 0.5, y + 0.5). Output is deterministic.

#include <cstdint>
#include <string>
#include <vector>

namespace skingen
{

struct Colour
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f; // each 0..1
};

Colour rgb(int r, int g, int b, float a = 1.0f);

class Painter
{
public:
    Painter(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // A rectangle from (x0, y0) to (x1, y1) with corners of the given radius,
    // shaded from top to bottom between the two colours.
    void roundRect(float x0, float y0, float x1, float y1, float radius, const Colour& top,
                   const Colour& bottom);
    void circle(float cx, float cy, float radius, const Colour& colour);
    // A stroke with round ends.
    void line(float ax, float ay, float bx, float by, float thickness, const Colour& colour);

    // The pixel as 8-bit RGBA.
    void pixel(int x, int y, std::uint8_t out[4]) const;
    bool writePng(const std::string& path) const;

private:
    void blend(int x, int y, const Colour& c, float coverage);

    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

} // namespace skingen
