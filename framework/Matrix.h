#pragma once
// A 4 x 4 float matrix stored column-major, as OpenGL takes it: m[column * 4 + row].

namespace engine
{

struct Matrix
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix identity() { return Matrix(); }

    // The OpenGL orthographic projection (glOrtho) of the given box.
    static Matrix orthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                        float zFar)
    {
        Matrix r;
        r.m[0] = 2.0f / (right - left);
        r.m[5] = 2.0f / (top - bottom);
        r.m[10] = 2.0f / (zNear - zFar);
        r.m[12] = (left + right) / (left - right);
        r.m[13] = (top + bottom) / (bottom - top);
        r.m[14] = (zNear + zFar) / (zNear - zFar);
        return r;
    }

    // this * other, so that other is applied to a vector first.
    Matrix operator*(const Matrix& other) const
    {
        Matrix r;
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += m[k * 4 + row] * other.m[col * 4 + k];
                r.m[col * 4 + row] = sum;
            }
        return r;
    }
};

} // namespace engine
