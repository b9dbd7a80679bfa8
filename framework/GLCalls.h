#pragma once
// The state-changing OpenGL calls of the render layer go through these thin
// wrappers so that tests and benchmarks can count what really reached the
// driver (the render-state record exists to keep that number small). The
// wrappers only count and forward; they never filter or cache.

#include <GL/glew.h>

namespace engine
{

class GLCalls
{
public:
    enum Call
    {
        ENABLE = 0,
        DISABLE,
        BLEND_FUNC,
        DEPTH_MASK,
        DEPTH_FUNC,
        CULL_FACE,
        FRONT_FACE,
        STENCIL_MASK,
        STENCIL_FUNC,
        STENCIL_OP,
        BIND_TEXTURE,
        TEX_PARAMETER,
        BIND_FRAMEBUFFER,
        USE_PROGRAM,
        CALL_COUNT
    };

    static unsigned count(Call call) { return counts_[call]; }
    // Every counted call since the last reset.
    static unsigned total()
    {
        unsigned sum = 0;
        for (unsigned c : counts_)
            sum += c;
        return sum;
    }
    static void reset()
    {
        for (unsigned& c : counts_)
            c = 0;
    }

    static void enable(GLenum cap)
    {
        ++counts_[ENABLE];
        glEnable(cap);
    }
    static void disable(GLenum cap)
    {
        ++counts_[DISABLE];
        glDisable(cap);
    }
    static void blendFunc(GLenum src, GLenum dst)
    {
        ++counts_[BLEND_FUNC];
        glBlendFunc(src, dst);
    }
    static void depthMask(GLboolean on)
    {
        ++counts_[DEPTH_MASK];
        glDepthMask(on);
    }
    static void depthFunc(GLenum func)
    {
        ++counts_[DEPTH_FUNC];
        glDepthFunc(func);
    }
    static void cullFace(GLenum face)
    {
        ++counts_[CULL_FACE];
        glCullFace(face);
    }
    static void frontFace(GLenum mode)
    {
        ++counts_[FRONT_FACE];
        glFrontFace(mode);
    }
    static void stencilMask(GLuint mask)
    {
        ++counts_[STENCIL_MASK];
        glStencilMask(mask);
    }
    static void stencilFunc(GLenum func, GLint ref, GLuint mask)
    {
        ++counts_[STENCIL_FUNC];
        glStencilFunc(func, ref, mask);
    }
    static void stencilOp(GLenum sfail, GLenum dpfail, GLenum dppass)
    {
        ++counts_[STENCIL_OP];
        glStencilOp(sfail, dpfail, dppass);
    }
    static void bindTexture(GLenum target, GLuint name)
    {
        ++counts_[BIND_TEXTURE];
        glBindTexture(target, name);
    }
    static void texParameter(GLenum target, GLenum name, GLint value)
    {
        ++counts_[TEX_PARAMETER];
        glTexParameteri(target, name, value);
    }
    static void bindFramebuffer(GLuint name)
    {
        ++counts_[BIND_FRAMEBUFFER];
        glBindFramebuffer(GL_FRAMEBUFFER, name);
    }
    static void useProgram(GLuint program)
    {
        ++counts_[USE_PROGRAM];
        glUseProgram(program);
    }

private:
    GLCalls() = delete;
    static inline unsigned counts_[CALL_COUNT] = {};
};

} // namespace engine
