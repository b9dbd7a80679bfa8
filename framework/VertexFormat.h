#pragma once
// The layout of one vertex: a list of float elements, each with a usage that
// names the shader attribute it feeds. Plain value type.

#include <vector>

namespace engine
{

class VertexFormat
{
public:
    enum Usage
    {
        POSITION = 1,
        NORMAL = 2,
        COLOR = 3,
        TANGENT = 4,
        BINORMAL = 5,
        BLENDWEIGHTS = 6,
        BLENDINDICES = 7,
        TEXCOORD0 = 8,
        TEXCOORD1 = 9,
        TEXCOORD2 = 10,
        TEXCOORD3 = 11,
        TEXCOORD4 = 12,
        TEXCOORD5 = 13,
        TEXCOORD6 = 14,
        TEXCOORD7 = 15
    };

    struct Element
    {
        Usage usage = POSITION;
        unsigned size = 0; // floats
    };

    VertexFormat() = default;
    VertexFormat(const Element* elements, unsigned count) : elements_(elements, elements + count)
    {
        for (const Element& e : elements_)
            vertexSize_ += e.size * sizeof(float);
    }

    const Element& element(unsigned index) const { return elements_[index]; }
    unsigned elementCount() const { return static_cast<unsigned>(elements_.size()); }
    // In bytes.
    unsigned vertexSize() const { return vertexSize_; }

private:
    std::vector<Element> elements_;
    unsigned vertexSize_ = 0;
};

} // namespace engine
