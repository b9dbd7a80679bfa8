#include "framework/Material.h"

#include "framework/Effect.h"
#include "framework/VertexAttributeBinding.h"

namespace engine
{

// ---------------------------------------------------------------------------
// Pass

Pass::Pass(Technique* technique, Effect* effect) : effect_(effect)
{
    parent_ = technique;
    if (effect_ != nullptr)
        effect_->retain();
}

Pass::~Pass()
{
    safeDrop(vaBinding_);
    safeDrop(effect_);
}

Technique* Pass::technique() const
{
    return static_cast<Technique*>(parent_);
}

void Pass::setVertexAttributeBinding(VertexAttributeBinding* binding)
{
    if (binding == vaBinding_)
        return;
    if (binding != nullptr)
        binding->retain();
    safeDrop(vaBinding_);
    vaBinding_ = binding;
}

void Pass::bind()
{
    if (effect_ == nullptr)
        return;
    effect_->bind();

    // The chain, outermost first: material, technique, pass.
    RenderState* chain[3] = {nullptr, nullptr, this};
    chain[1] = parent_;
    chain[0] = parent_ != nullptr ? parent_->parent_ : nullptr;

    unsigned overrideBits = 0;
    for (RenderState* state : chain)
        if (state != nullptr && state->state_ != nullptr)
            overrideBits |= state->state_->bits_;
    StateBlock::restore(overrideBits);

    for (RenderState* state : chain)
        if (state != nullptr)
            state->bindParametersAndState(effect_);

    if (vaBinding_ != nullptr)
        vaBinding_->bind();
}

void Pass::unbind()
{
    if (vaBinding_ != nullptr)
        vaBinding_->unbind();
}

// ---------------------------------------------------------------------------
// Technique

Technique::Technique(Material* material)
{
    parent_ = material;
}

Technique::~Technique()
{
    for (Pass* pass : passes_)
        pass->drop();
}

Material* Technique::material() const
{
    return static_cast<Material*>(parent_);
}

// ---------------------------------------------------------------------------
// Material

Material* Material::create(Effect* effect)
{
    if (effect == nullptr)
        return nullptr;
    Material* material = new Material();
    Technique* technique = new Technique(material);
    technique->passes_.push_back(new Pass(technique, effect));
    material->techniques_.push_back(technique);
    return material;
}

Material::~Material()
{
    for (Technique* technique : techniques_)
        technique->drop();
}

} // namespace engine
