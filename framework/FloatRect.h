#pragma once
// An axis-aligned rectangle in floats (x, y, width, height) on the canvas,
// y downwards. Edges belong to the rectangle.

namespace engine
{

struct FloatRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr FloatRect() = default;
    constexpr FloatRect(float width_, float height_) : width(width_), height(height_) {}
    constexpr FloatRect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_)
    {
    }

    constexpr float left() const { return x; }
    constexpr float top() const { return y; }
    constexpr float right() const { return x + width; }
    constexpr float bottom() const { return y + height; }

    constexpr bool containsPoint(float px, float py) const
    {
        return x <= px && px <= right() && y <= py && py <= bottom();
    }

    // Touching edges count as intersecting.
    constexpr bool intersects(const FloatRect& o) const
    {
        return !(o.x > right() || o.right() < x || o.y > bottom() || o.bottom() < y);
    }

    // All zero unless the overlap has positive width and height.
    constexpr FloatRect intersection(const FloatRect& o) const
    {
        float l = x > o.x ? x : o.x;
        float t = y > o.y ? y : o.y;
        float r = right() < o.right() ? right() : o.right();
        float b = bottom() < o.bottom() ? bottom() : o.bottom();
        if (r - l > 0.0f && b - t > 0.0f)
            return FloatRect(l, t, r - l, b - t);
        return FloatRect();
    }

    constexpr bool operator==(const FloatRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

} // namespace engine
