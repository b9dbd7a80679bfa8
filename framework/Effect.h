#pragma once
// A compiled and linked shader program with its active attributes and
// uniforms. Effects made from files are shared through a cache keyed by the
// two paths and the defines; the cache holds no references, an effect leaves
// it when its last reference is dropped. Failures to read, compile or link
// are fatal (they end the process with a message naming the shader).

#include "framework/Matrix.h"
#include "framework/Ref.h"
#include "framework/Texture.h"
#include "framework/Vector2.h"
#include "framework/Vector3.h"
#include "framework/Vector4.h"

#include <GL/glew.h>

#include <map>
#include <string>
#include <vector>

namespace engine
{

class Effect;

// One active uniform of an effect. Owned by its effect.
class Uniform
{
    friend class Effect;

public:
    const std::string& name() const { return name_; }
    GLint location() const { return location_; }
    GLenum type() const { return type_; }
    // The first texture unit of a sampler uniform; 0 for other types.
    unsigned textureUnit() const { return index_; }
    // Back pointer; not owned.
    Effect* effect() const { return effect_; }

private:
    Uniform() = default;

    std::string name_;
    GLint location_ = -1;
    GLenum type_ = 0;
    unsigned index_ = 0;
    Effect* effect_ = nullptr;
};

class Effect : public Ref
{
public:
    // defines: ';'-separated names (each may carry a value: "NAME 1"), or nullptr.
    static Effect* createFromFile(const char* vshPath, const char* fshPath, const char* defines = nullptr);
    // A path may be nullptr; it names the shader in messages, anchors its
    // #include lines and gives the ".err" file on a compile failure.
    static Effect* createFromSource(const char* vshPath, const char* vshSource, const char* fshPath,
                                    const char* fshSource, const char* defines = nullptr);
    static Effect* createFromSource(const char* vshSource, const char* fshSource,
                                    const char* defines = nullptr)
    {
        return createFromSource(nullptr, vshSource, nullptr, fshSource, defines);
    }

    const char* id() const { return id_.c_str(); }
    GLuint program() const { return program_; }

    // The location of the attribute of that name, or -1.
    GLint attribute(const char* name) const;
    Uniform* uniform(const char* name) const;
    // Uniforms in the order the program lists them.
    Uniform* uniform(unsigned index) const;
    unsigned uniformCount() const { return static_cast<unsigned>(uniformOrder_.size()); }

    void setUniformValue(Uniform* uniform, float value);
    void setUniformValue(Uniform* uniform, const float* values, unsigned count = 1);
    void setUniformValue(Uniform* uniform, int value);
    void setUniformValue(Uniform* uniform, const int* values, unsigned count = 1);
    void setUniformValue(Uniform* uniform, const Vector2& value);
    void setUniformValue(Uniform* uniform, const Vector2* values, unsigned count = 1);
    void setUniformValue(Uniform* uniform, const Vector3& value);
    void setUniformValue(Uniform* uniform, const Vector3* values, unsigned count = 1);
    void setUniformValue(Uniform* uniform, const Vector4& value);
    void setUniformValue(Uniform* uniform, const Vector4* values, unsigned count = 1);
    void setUniformValue(Uniform* uniform, const Matrix& value);
    void setUniformValue(Uniform* uniform, const Matrix* values, unsigned count = 1);
    void setUniformValue(Uniform* uniform, const Texture::Sampler* sampler);
    void setUniformValue(Uniform* uniform, const Texture::Sampler* const* samplers, unsigned count);

    // Makes the program current (no call when it already is).
    void bind();
    static Effect* currentEffect();

    // Number of effects alive in the cache (for tests of sharing).
    static unsigned cachedCount();

private:
    Effect() = default;
    ~Effect() override;

    GLuint program_ = 0;
    std::string id_;
    std::map<std::string, GLint> attributes_;
    std::map<std::string, Uniform*> uniforms_;
    std::vector<Uniform*> uniformOrder_;
};

} // namespace engine
