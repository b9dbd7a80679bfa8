#pragma once
// A named uniform value, set on whatever effect a pass is drawn with. The
// uniform is looked up again only when the effect changes; a parameter whose
// uniform the effect lacks (often optimised away by the compiler) warns once,
// not every frame. Owned by the RenderState that made it.

#include "framework/Matrix.h"
#include "framework/Ref.h"
#include "framework/Texture.h"
#include "framework/Vector2.h"
#include "framework/Vector3.h"
#include "framework/Vector4.h"

#include <functional>
#include <string>

namespace engine
{

class Effect;
class Uniform;

class MaterialParameter : public Ref
{
    friend class RenderState;

public:
    enum Kind
    {
        NONE = 0,
        FLOAT = 1,
        FLOAT_ARRAY = 2,
        INT = 3,
        INT_ARRAY = 4,
        VECTOR2 = 5,
        VECTOR3 = 6,
        VECTOR4 = 7,
        MATRIX = 8,
        SAMPLER = 9,
        SAMPLER_ARRAY = 10,
        METHOD = 11
    };

    const char* name() const { return name_.c_str(); }
    Kind kind() const { return kind_; }
    unsigned count() const { return count_; }

    void setValue(float value);
    void setValue(int value);
    void setValue(const Vector2& value);
    void setValue(const Vector3& value);
    void setValue(const Vector4& value);
    void setValue(const Matrix& value);
    // Arrays are copied when copy is true; otherwise the caller keeps them alive.
    void setValue(const float* values, unsigned count, bool copy = false);
    void setValue(const int* values, unsigned count, bool copy = false);
    // Takes a reference to the sampler (or to each of the array's samplers).
    void setValue(Texture::Sampler* sampler);
    void setValue(Texture::Sampler* const* samplers, unsigned count);
    // The first value of the sampler kind, or nullptr.
    Texture::Sampler* sampler(unsigned index = 0) const;

    // The value is read from object->getter() each time the parameter binds.
    template <class T, class V> void bindValue(T* object, V (T::*getter)() const)
    {
        clearValue();
        kind_ = METHOD;
        count_ = 1;
        method_ = [object, getter](Effect* effect, Uniform* uniform)
        { setOn(effect, uniform, (object->*getter)()); };
    }

    // Sets the value on the effect's uniform of this name (see the header note).
    void bind(Effect* effect);

private:
    explicit MaterialParameter(const char* name);
    ~MaterialParameter() override;

    void clearValue();
    template <class V> static void setOn(Effect* effect, Uniform* uniform, const V& value);

    std::string name_;
    Kind kind_ = NONE;
    union
    {
        float floatValue;
        int intValue;
        float vectorValue[16];
        const float* floatPtr;
        const int* intPtr;
        Texture::Sampler* samplerValue;
        Texture::Sampler** samplerArray;
    } value_{};
    unsigned count_ = 0;
    bool dynamic_ = false;
    std::function<void(Effect*, Uniform*)> method_;
    bool loggedMissingUniform_ = false;
    bool loggedMissingValue_ = false;
    Uniform* uniform_ = nullptr;
    Effect* lastEffect_ = nullptr;
};

} // namespace engine

#include "framework/Effect.h"

template <class V> void engine::MaterialParameter::setOn(Effect* effect, Uniform* uniform, const V& value)
{
    effect->setUniformValue(uniform, value);
}
