#pragma once
// Connects the elements of a client-side vertex array to an effect's
// attributes by name ("a_position", "a_texCoord", "a_color" ...). Elements the
// shader does not use are skipped. Made again whenever the array moves.

#include "framework/Ref.h"
#include "framework/VertexFormat.h"

#include <GL/glew.h>

#include <vector>

namespace engine
{

class Effect;

class VertexAttributeBinding : public Ref
{
public:
    // vertexPointer: the client-side array the attributes point into.
    static VertexAttributeBinding* create(const VertexFormat& format, void* vertexPointer, Effect* effect);

    // Sets the array pointers and enables the matched attributes.
    void bind();
    void unbind();

    // Attributes that found a shader attribute (for tests).
    unsigned boundCount() const { return static_cast<unsigned>(attributes_.size()); }

private:
    VertexAttributeBinding() = default;
    ~VertexAttributeBinding() override;

    struct Attribute
    {
        GLint location;
        GLint size;
        GLsizei stride;
        const void* pointer;
    };
    std::vector<Attribute> attributes_;
    Effect* effect_ = nullptr;
};

} // namespace engine
