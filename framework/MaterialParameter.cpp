#include "framework/MaterialParameter.h"

#include "framework/Effect.h"
#include "framework/Logger.h"

#include <cstring>

namespace engine
{

MaterialParameter::MaterialParameter(const char* name) : name_(name ? name : "") {}

MaterialParameter::~MaterialParameter()
{
    clearValue();
}

void MaterialParameter::clearValue()
{
    method_ = nullptr;
    if (kind_ == SAMPLER)
    {
        safeDrop(value_.samplerValue);
    }
    else if (kind_ == SAMPLER_ARRAY)
    {
        for (unsigned i = 0; i < count_; ++i)
            safeDrop(value_.samplerArray[i]);
        delete[] value_.samplerArray;
    }
    else if (dynamic_ && kind_ == FLOAT_ARRAY)
    {
        delete[] value_.floatPtr;
    }
    else if (dynamic_ && kind_ == INT_ARRAY)
    {
        delete[] value_.intPtr;
    }
    dynamic_ = false;
    kind_ = NONE;
    count_ = 0;
    std::memset(&value_, 0, sizeof(value_));
}

void MaterialParameter::setValue(float value)
{
    clearValue();
    value_.floatValue = value;
    kind_ = FLOAT;
    count_ = 1;
}

void MaterialParameter::setValue(int value)
{
    clearValue();
    value_.intValue = value;
    kind_ = INT;
    count_ = 1;
}

void MaterialParameter::setValue(const Vector2& value)
{
    clearValue();
    value_.vectorValue[0] = value.x;
    value_.vectorValue[1] = value.y;
    kind_ = VECTOR2;
    count_ = 1;
}

void MaterialParameter::setValue(const Vector3& value)
{
    clearValue();
    value_.vectorValue[0] = value.x;
    value_.vectorValue[1] = value.y;
    value_.vectorValue[2] = value.z;
    kind_ = VECTOR3;
    count_ = 1;
}

void MaterialParameter::setValue(const Vector4& value)
{
    clearValue();
    value_.vectorValue[0] = value.x;
    value_.vectorValue[1] = value.y;
    value_.vectorValue[2] = value.z;
    value_.vectorValue[3] = value.w;
    kind_ = VECTOR4;
    count_ = 1;
}

void MaterialParameter::setValue(const Matrix& value)
{
    clearValue();
    std::memcpy(value_.vectorValue, value.m, sizeof(value.m));
    kind_ = MATRIX;
    count_ = 1;
}

void MaterialParameter::setValue(const float* values, unsigned count, bool copy)
{
    clearValue();
    if (copy && values != nullptr)
    {
        float* owned = new float[count];
        std::memcpy(owned, values, count * sizeof(float));
        value_.floatPtr = owned;
        dynamic_ = true;
    }
    else
    {
        value_.floatPtr = values;
    }
    kind_ = FLOAT_ARRAY;
    count_ = count;
}

void MaterialParameter::setValue(const int* values, unsigned count, bool copy)
{
    clearValue();
    if (copy && values != nullptr)
    {
        int* owned = new int[count];
        std::memcpy(owned, values, count * sizeof(int));
        value_.intPtr = owned;
        dynamic_ = true;
    }
    else
    {
        value_.intPtr = values;
    }
    kind_ = INT_ARRAY;
    count_ = count;
}

void MaterialParameter::setValue(Texture::Sampler* sampler)
{
    // Take the new reference before dropping the old one: they may be the same.
    if (sampler != nullptr)
        sampler->retain();
    clearValue();
    value_.samplerValue = sampler;
    kind_ = SAMPLER;
    count_ = 1;
}

void MaterialParameter::setValue(Texture::Sampler* const* samplers, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        if (samplers[i] != nullptr)
            samplers[i]->retain();
    clearValue();
    value_.samplerArray = new Texture::Sampler*[count];
    for (unsigned i = 0; i < count; ++i)
        value_.samplerArray[i] = samplers[i];
    kind_ = SAMPLER_ARRAY;
    count_ = count;
}

Texture::Sampler* MaterialParameter::sampler(unsigned index) const
{
    if (kind_ == SAMPLER && index == 0)
        return value_.samplerValue;
    if (kind_ == SAMPLER_ARRAY && index < count_)
        return value_.samplerArray[index];
    return nullptr;
}

void MaterialParameter::bind(Effect* effect)
{
    if (effect == nullptr)
        return;
    if (effect != lastEffect_)
    {
        uniform_ = effect->uniform(name_.c_str());
        lastEffect_ = effect;
    }
    if (uniform_ == nullptr)
    {
        if (!loggedMissingUniform_)
        {
            ENGINE_WARN("Material parameter for uniform '%s' not found in effect: '%s'.", name_.c_str(),
                        effect->id());
            loggedMissingUniform_ = true;
        }
        return;
    }

    switch (kind_)
    {
    case FLOAT:
        effect->setUniformValue(uniform_, value_.floatValue);
        break;
    case FLOAT_ARRAY:
        effect->setUniformValue(uniform_, value_.floatPtr, count_);
        break;
    case INT:
        effect->setUniformValue(uniform_, value_.intValue);
        break;
    case INT_ARRAY:
        effect->setUniformValue(uniform_, value_.intPtr, count_);
        break;
    case VECTOR2:
        effect->setUniformValue(uniform_, Vector2(value_.vectorValue[0], value_.vectorValue[1]));
        break;
    case VECTOR3:
        effect->setUniformValue(uniform_,
                                Vector3(value_.vectorValue[0], value_.vectorValue[1], value_.vectorValue[2]));
        break;
    case VECTOR4:
        effect->setUniformValue(uniform_, Vector4(value_.vectorValue[0], value_.vectorValue[1],
                                                  value_.vectorValue[2], value_.vectorValue[3]));
        break;
    case MATRIX:
    {
        Matrix m;
        std::memcpy(m.m, value_.vectorValue, sizeof(m.m));
        effect->setUniformValue(uniform_, m);
        break;
    }
    case SAMPLER:
        effect->setUniformValue(uniform_, value_.samplerValue);
        break;
    case SAMPLER_ARRAY:
        effect->setUniformValue(uniform_, value_.samplerArray, count_);
        break;
    case METHOD:
        method_(effect, uniform_);
        break;
    case NONE:
    default:
        if (!loggedMissingValue_)
        {
            ENGINE_WARN("Material parameter value not set for: '%s' in effect: '%s'.", name_.c_str(),
                        effect->id());
            loggedMissingValue_ = true;
        }
        break;
    }
}

} // namespace engine
