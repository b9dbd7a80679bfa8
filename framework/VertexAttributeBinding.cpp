#include "framework/VertexAttributeBinding.h"

#include "framework/Effect.h"
#include "framework/Logger.h"

#include <string>

namespace engine
{

namespace
{

// Read once: the device's limit does not change while the program runs.
GLint maxVertexAttribs_ = 0;

const char* attributeName(VertexFormat::Usage usage)
{
    switch (usage)
    {
    case VertexFormat::POSITION:
        return "a_position";
    case VertexFormat::NORMAL:
        return "a_normal";
    case VertexFormat::COLOR:
        return "a_color";
    case VertexFormat::TANGENT:
        return "a_tangent";
    case VertexFormat::BINORMAL:
        return "a_binormal";
    case VertexFormat::BLENDWEIGHTS:
        return "a_blendWeights";
    case VertexFormat::BLENDINDICES:
        return "a_blendIndices";
    default:
        return nullptr;
    }
}

} // namespace

VertexAttributeBinding* VertexAttributeBinding::create(const VertexFormat& format, void* vertexPointer,
                                                       Effect* effect)
{
    if (maxVertexAttribs_ == 0)
    {
        GLint value = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &value);
        if (value <= 0)
            ENGINE_ERROR(
                "The maximum number of vertex attributes supported by OpenGL on the current device is 0 "
                "or less.");
        maxVertexAttribs_ = value;
    }
    if (effect == nullptr)
        return nullptr;

    VertexAttributeBinding* binding = new VertexAttributeBinding();
    binding->effect_ = effect;
    effect->retain();

    const GLsizei stride = static_cast<GLsizei>(format.vertexSize());
    size_t offset = 0;
    for (unsigned i = 0; i < format.elementCount(); ++i)
    {
        const VertexFormat::Element& element = format.element(i);
        GLint location = -1;
        if (element.usage >= VertexFormat::TEXCOORD0 && element.usage <= VertexFormat::TEXCOORD7)
        {
            int index = element.usage - VertexFormat::TEXCOORD0;
            if (index == 0)
                location = effect->attribute("a_texCoord");
            if (location == -1)
                location = effect->attribute(("a_texCoord" + std::to_string(index)).c_str());
        }
        else if (const char* name = attributeName(element.usage))
        {
            location = effect->attribute(name);
        }
        if (location >= 0 && location < maxVertexAttribs_)
            binding->attributes_.push_back(Attribute{location, static_cast<GLint>(element.size), stride,
                                                     static_cast<const char*>(vertexPointer) + offset});
        offset += element.size * sizeof(float);
    }
    return binding;
}

VertexAttributeBinding::~VertexAttributeBinding()
{
    safeDrop(effect_);
}

void VertexAttributeBinding::bind()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (const Attribute& a : attributes_)
    {
        glVertexAttribPointer(static_cast<GLuint>(a.location), a.size, GL_FLOAT, GL_FALSE, a.stride,
                              a.pointer);
        glEnableVertexAttribArray(static_cast<GLuint>(a.location));
    }
}

void VertexAttributeBinding::unbind()
{
    for (const Attribute& a : attributes_)
        glDisableVertexAttribArray(static_cast<GLuint>(a.location));
}

} // namespace engine
