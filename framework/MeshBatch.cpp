#include "framework/MeshBatch.h"

#include "framework/Logger.h"
#include "framework/Material.h"
#include "framework/VertexAttributeBinding.h"

#include <algorithm>
#include <cstring>

namespace engine
{

MeshBatch::MeshBatch(const VertexFormat& format, PrimitiveType type, Material* material, bool indexed,
                     unsigned growSize)
    : format_(format), primitiveType_(type), material_(material), indexed_(indexed), growSize_(growSize)
{
    if (material_ != nullptr)
        material_->retain();
}

MeshBatch* MeshBatch::create(const VertexFormat& format, PrimitiveType type, Material* material, bool indexed,
                             unsigned initialCapacity, unsigned growSize)
{
    MeshBatch* batch = new MeshBatch(format, type, material, indexed, growSize);
    batch->resize(initialCapacity);
    return batch;
}

MeshBatch::~MeshBatch()
{
    safeDrop(material_);
    delete[] vertices_;
    delete[] indices_;
}

void MeshBatch::updateVertexAttributeBinding()
{
    if (material_ == nullptr)
        return;
    for (unsigned t = 0; t < material_->techniqueCount(); ++t)
    {
        Technique* technique = material_->techniqueAt(t);
        for (unsigned p = 0; p < technique->passCount(); ++p)
        {
            Pass* pass = technique->passAt(p);
            VertexAttributeBinding* binding =
                VertexAttributeBinding::create(format_, vertices_, pass->effect());
            pass->setVertexAttributeBinding(binding);
            safeDrop(binding);
        }
    }
}

void MeshBatch::setCapacity(unsigned capacity)
{
    resize(capacity);
}

bool MeshBatch::resize(unsigned capacity)
{
    if (capacity == 0)
        ENGINE_ERROR("Invalid resize capacity (0).");
    if (capacity == capacity_)
        return true;

    unsigned vertexCapacity = 0;
    switch (primitiveType_)
    {
    case POINTS:
        vertexCapacity = capacity;
        break;
    case LINES:
        vertexCapacity = capacity * 2;
        break;
    case LINE_STRIP:
        vertexCapacity = capacity + 1;
        break;
    case TRIANGLES:
        vertexCapacity = capacity * 3;
        break;
    case TRIANGLE_STRIP:
        vertexCapacity = capacity + 2;
        break;
    default:
        ENGINE_ERROR("Unsupported primitive type for mesh batch (%d).", static_cast<int>(primitiveType_));
    }
    // Indices are 16 bits: a larger batch could not address its vertices,
    // and the wrapped indices would draw garbage. For lists of lines or
    // triangles the vertex count outgrows the primitive count, so it is
    // checked too.
    if (indexed_ && capacity >= 65536)
        ENGINE_ERROR("Index capacity is greater than the maximum unsigned short value (%d > %d).",
                     static_cast<int>(capacity), 65535);
    if (indexed_ && vertexCapacity > 65536)
        ENGINE_ERROR("Index capacity is greater than the maximum unsigned short value (%d > %d).",
                     static_cast<int>(vertexCapacity), 65535);
    const unsigned indexCapacity = vertexCapacity;

    const unsigned floatsPerVertex = format_.vertexSize() / sizeof(float);
    float* vertices = new float[static_cast<size_t>(vertexCapacity) * floatsPerVertex];
    const unsigned keepVertices = std::min(vertexCount_, vertexCapacity);
    if (vertices_ != nullptr && keepVertices > 0)
        std::memcpy(vertices, vertices_, static_cast<size_t>(keepVertices) * format_.vertexSize());
    delete[] vertices_;
    vertices_ = vertices;
    verticesPtr_ = vertices_ + static_cast<size_t>(keepVertices) * floatsPerVertex;
    vertexCount_ = keepVertices;

    if (indexed_)
    {
        unsigned short* indices = new unsigned short[indexCapacity];
        const unsigned keepIndices = std::min(indexCount_, indexCapacity);
        if (indices_ != nullptr && keepIndices > 0)
            std::memcpy(indices, indices_, keepIndices * sizeof(unsigned short));
        delete[] indices_;
        indices_ = indices;
        indicesPtr_ = indices_ + keepIndices;
        indexCount_ = keepIndices;
    }

    capacity_ = capacity;
    vertexCapacity_ = vertexCapacity;
    indexCapacity_ = indexed_ ? indexCapacity : 0;
    // The attribute pointers aim into the old array.
    updateVertexAttributeBinding();
    return true;
}

bool MeshBatch::append(const float* vertices, unsigned vertexCount, const unsigned short* indices,
                       unsigned indexCount)
{
    const bool joinStrip = indexed_ && primitiveType_ == TRIANGLE_STRIP && vertexCount_ > 0 && indexCount > 0;
    const unsigned newVertexCount = vertexCount_ + vertexCount;
    const unsigned newIndexCount = indexCount_ + indexCount + (joinStrip ? 2 : 0);

    while (newVertexCount > vertexCapacity_ || (indexed_ && newIndexCount > indexCapacity_))
    {
        if (growSize_ == 0)
            return false;
        resize(capacity_ + growSize_);
    }

    const unsigned floatsPerVertex = format_.vertexSize() / sizeof(float);
    std::memcpy(verticesPtr_, vertices, static_cast<size_t>(vertexCount) * format_.vertexSize());

    if (indexed_)
    {
        // Two repeated indices make degenerate triangles, so separate strips
        // draw as one.
        if (joinStrip)
        {
            indicesPtr_[0] = indicesPtr_[-1];
            indicesPtr_[1] = static_cast<unsigned short>(vertexCount_ + indices[0]);
            indicesPtr_ += 2;
        }
        for (unsigned i = 0; i < indexCount; ++i)
            indicesPtr_[i] = static_cast<unsigned short>(vertexCount_ + indices[i]);
        indicesPtr_ += indexCount;
        indexCount_ = newIndexCount;
    }

    verticesPtr_ += static_cast<size_t>(vertexCount) * floatsPerVertex;
    vertexCount_ = newVertexCount;
    return true;
}

void MeshBatch::start()
{
    vertexCount_ = 0;
    indexCount_ = 0;
    verticesPtr_ = vertices_;
    indicesPtr_ = indices_;
    started_ = true;
}

void MeshBatch::finish()
{
    started_ = false;
}

void MeshBatch::draw()
{
    if (vertexCount_ == 0 || (indexed_ && indexCount_ == 0) || material_ == nullptr)
        return;
    // Client-side index array: no element buffer may be bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    Technique* technique = material_->technique();
    if (technique == nullptr)
        return;
    for (unsigned p = 0; p < technique->passCount(); ++p)
    {
        Pass* pass = technique->passAt(p);
        pass->bind();
        if (indexed_)
            glDrawElements(static_cast<GLenum>(primitiveType_), static_cast<GLsizei>(indexCount_),
                           GL_UNSIGNED_SHORT, indices_);
        else
            glDrawArrays(static_cast<GLenum>(primitiveType_), 0, static_cast<GLsizei>(vertexCount_));
        pass->unbind();
    }
}

} // namespace engine
