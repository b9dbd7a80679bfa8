#pragma once
// Four floats; above all colours as red, green, blue, alpha in 0-1.

#include <cstdint>

namespace engine
{

struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Vector4 zero() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    static constexpr Vector4 one() { return Vector4(1.0f, 1.0f, 1.0f, 1.0f); }

    // A packed 0xRRGGBBAA colour, each byte divided by 255.
    static constexpr Vector4 fromColor(uint32_t rgba)
    {
        return Vector4(((rgba >> 24) & 0xFF) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f,
                       ((rgba >> 8) & 0xFF) / 255.0f, (rgba & 0xFF) / 255.0f);
    }

    constexpr bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Vector4& o) const { return !(*this == o); }
};

} // namespace engine
