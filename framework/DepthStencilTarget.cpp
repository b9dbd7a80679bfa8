#include "framework/DepthStencilTarget.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine
{

namespace
{

// Live depth/stencil targets in creation order; no references of their own.
std::vector<DepthStencilTarget*>& depthStencilTargets()
{
    static std::vector<DepthStencilTarget*> list;
    return list;
}

bool hasExtension(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, name) != nullptr;
}

} // namespace

DepthStencilTarget::DepthStencilTarget(const char* id, Format format, unsigned width, unsigned height)
    : id_(id ? id : ""), format_(format), width_(width), height_(height)
{
}

DepthStencilTarget::~DepthStencilTarget()
{
    if (depthBuffer_ != 0)
        glDeleteRenderbuffers(1, &depthBuffer_);
    if (stencilBuffer_ != 0)
        glDeleteRenderbuffers(1, &stencilBuffer_);
    auto& list = depthStencilTargets();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

DepthStencilTarget* DepthStencilTarget::create(const char* id, Format format, unsigned width, unsigned height)
{
    DepthStencilTarget* target = new DepthStencilTarget(id, format, width, height);
    const GLsizei w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);

    // Errors left by earlier calls must not be taken for this one's.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glGenRenderbuffers(1, &target->depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, target->depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    if (glGetError() == GL_NO_ERROR)
    {
        target->packed_ = true;
    }
    else if (hasExtension("GL_OES_packed_depth_stencil"))
    {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        target->packed_ = true;
    }
    else
    {
        glRenderbufferStorage(GL_RENDERBUFFER,
                              hasExtension("GL_OES_depth24") ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, w,
                              h);
        if (format == DEPTH_STENCIL)
        {
            glGenRenderbuffers(1, &target->stencilBuffer_);
            glBindRenderbuffer(GL_RENDERBUFFER, target->stencilBuffer_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
        }
    }
    depthStencilTargets().push_back(target);
    return target;
}

DepthStencilTarget* DepthStencilTarget::find(const char* id)
{
    for (DepthStencilTarget* target : depthStencilTargets())
        if (id != nullptr && target->id_ == id)
            return target;
    return nullptr;
}

} // namespace engine
