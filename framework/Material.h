#pragma once
// The material -> technique -> pass chain that ties one effect to its
// parameters and render states. The sprite batch uses the simplest form: one
// technique with one pass. A material owns its techniques, a technique its
// passes; each pass holds a reference to its effect and the vertex attribute
// binding of the mesh it draws (set by the mesh batch).

#include "framework/RenderState.h"

#include <vector>

namespace engine
{

class Effect;
class Material;
class Technique;
class VertexAttributeBinding;

class Pass : public RenderState
{
    friend class Technique;
    friend class Material;

public:
    Effect* effect() const { return effect_; }
    Technique* technique() const;

    // Takes a reference; nullptr clears it. Unbinds nothing.
    void setVertexAttributeBinding(VertexAttributeBinding* binding);
    VertexAttributeBinding* vertexAttributeBinding() const { return vaBinding_; }

    // Makes the effect current, applies the chain's parameters and states
    // (material, then technique, then pass) and binds the vertex attributes.
    void bind();
    void unbind();

private:
    Pass(Technique* technique, Effect* effect);
    ~Pass() override;

    Effect* effect_ = nullptr;
    VertexAttributeBinding* vaBinding_ = nullptr;
};

class Technique : public RenderState
{
    friend class Material;

public:
    unsigned passCount() const { return static_cast<unsigned>(passes_.size()); }
    Pass* passAt(unsigned index) const { return index < passes_.size() ? passes_[index] : nullptr; }
    Material* material() const;

private:
    explicit Technique(Material* material);
    ~Technique() override;

    std::vector<Pass*> passes_;
};

class Material : public RenderState
{
public:
    // One technique with one pass drawing with the effect (a reference is taken).
    static Material* create(Effect* effect);

    unsigned techniqueCount() const { return static_cast<unsigned>(techniques_.size()); }
    Technique* techniqueAt(unsigned index) const
    {
        return index < techniques_.size() ? techniques_[index] : nullptr;
    }
    Technique* technique() const { return techniques_.empty() ? nullptr : techniques_[0]; }

private:
    Material() = default;
    ~Material() override;

    std::vector<Technique*> techniques_;
};

} // namespace engine
