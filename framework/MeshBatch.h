#pragma once
// Growing client-side vertex and index arrays drawn with one material. The
// arrays grow in steps and are reused from one start() to the next, never
// shrunk. Indexed triangle strips are joined by degenerate triangles so the
// whole batch is one draw. Owned by whoever made it (delete).

#include "framework/VertexFormat.h"

#include <GL/glew.h>

namespace engine
{

class Material;

class MeshBatch
{
public:
    enum PrimitiveType
    {
        TRIANGLES = GL_TRIANGLES,
        TRIANGLE_STRIP = GL_TRIANGLE_STRIP,
        LINES = GL_LINES,
        LINE_STRIP = GL_LINE_STRIP,
        POINTS = GL_POINTS
    };

    // Capacity and growth step are counted in primitives; a growth step of 0
    // makes append() fail once the batch is full. Takes a reference to material.
    static MeshBatch* create(const VertexFormat& format, PrimitiveType type, Material* material, bool indexed,
                             unsigned initialCapacity = 1024, unsigned growSize = 1024);
    ~MeshBatch();

    // vertices: vertexCount vertices of the batch's format (floats).
    bool append(const float* vertices, unsigned vertexCount, const unsigned short* indices = nullptr,
                unsigned indexCount = 0);

    void start();
    void finish();
    bool isStarted() const { return started_; }
    // One draw per pass of the material with what was added since start().
    void draw();

    unsigned capacity() const { return capacity_; }
    void setCapacity(unsigned capacity);
    unsigned vertexCapacity() const { return vertexCapacity_; }
    unsigned indexCapacity() const { return indexCapacity_; }
    unsigned vertexCount() const { return vertexCount_; }
    unsigned indexCount() const { return indexCount_; }
    const float* vertices() const { return vertices_; }
    const unsigned short* indices() const { return indices_; }
    Material* material() const { return material_; }
    const VertexFormat& vertexFormat() const { return format_; }

private:
    MeshBatch(const VertexFormat& format, PrimitiveType type, Material* material, bool indexed,
              unsigned growSize);
    MeshBatch(const MeshBatch&) = delete;
    MeshBatch& operator=(const MeshBatch&) = delete;

    bool resize(unsigned capacity);
    void updateVertexAttributeBinding();

    VertexFormat format_;
    PrimitiveType primitiveType_;
    Material* material_;
    bool indexed_;
    unsigned capacity_ = 0;
    unsigned growSize_;
    unsigned vertexCapacity_ = 0;
    unsigned indexCapacity_ = 0;
    unsigned vertexCount_ = 0;
    unsigned indexCount_ = 0;
    float* vertices_ = nullptr;
    float* verticesPtr_ = nullptr;
    unsigned short* indices_ = nullptr;
    unsigned short* indicesPtr_ = nullptr;
    bool started_ = false;
};

} // namespace engine
