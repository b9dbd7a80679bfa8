#include "framework/RenderState.h"

#include "framework/GLCalls.h"
#include "framework/MaterialParameter.h"

#include <cstring>

namespace engine
{

namespace
{

// What OpenGL currently has, as far as the render layer set it.
RenderState::StateBlock* defaultState_ = nullptr;

} // namespace

// ---------------------------------------------------------------------------
// RenderState

RenderState::~RenderState()
{
    safeDrop(state_);
    for (MaterialParameter* parameter : parameters_)
        parameter->drop();
}

MaterialParameter* RenderState::parameterNamed(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (MaterialParameter* parameter : parameters_)
        if (std::strcmp(parameter->name(), name) == 0)
            return parameter;
    MaterialParameter* parameter = new MaterialParameter(name);
    parameters_.push_back(parameter);
    return parameter;
}

RenderState::StateBlock* RenderState::stateBlock()
{
    if (state_ == nullptr)
        state_ = StateBlock::create();
    return state_;
}

void RenderState::setStateBlock(StateBlock* block)
{
    if (block == state_)
        return;
    if (block != nullptr)
        block->retain();
    safeDrop(state_);
    state_ = block;
}

void RenderState::bindParametersAndState(Effect* effect)
{
    for (MaterialParameter* parameter : parameters_)
        parameter->bind(effect);
    if (state_ != nullptr)
        state_->bindNoRestore();
}

void RenderState::createDefaultState()
{
    if (defaultState_ == nullptr)
        defaultState_ = StateBlock::create();
}

void RenderState::releaseDefaultState()
{
    safeDrop(defaultState_);
}

void RenderState::enableDepthWrites()
{
    if (defaultState_ == nullptr)
        return;
    if (!defaultState_->depthWriteEnabled_)
    {
        GLCalls::depthMask(GL_TRUE);
        defaultState_->depthWriteEnabled_ = true;
    }
    defaultState_->bits_ &= ~STATE_DEPTH_WRITE;
}

// ---------------------------------------------------------------------------
// StateBlock

RenderState::StateBlock* RenderState::StateBlock::create()
{
    return new StateBlock();
}

RenderState::StateBlock* RenderState::StateBlock::record()
{
    return defaultState_;
}

void RenderState::StateBlock::bind()
{
    restore(bits_);
    bindNoRestore();
}

void RenderState::StateBlock::bindNoRestore()
{
    StateBlock* r = defaultState_;
    if (r == nullptr)
        return;

    if ((bits_ & STATE_BLEND) && blendEnabled_ != r->blendEnabled_)
    {
        if (blendEnabled_)
            GLCalls::enable(GL_BLEND);
        else
            GLCalls::disable(GL_BLEND);
        r->blendEnabled_ = blendEnabled_;
    }
    if ((bits_ & STATE_BLEND_FUNC) && (blendSrc_ != r->blendSrc_ || blendDst_ != r->blendDst_))
    {
        GLCalls::blendFunc(static_cast<GLenum>(blendSrc_), static_cast<GLenum>(blendDst_));
        r->blendSrc_ = blendSrc_;
        r->blendDst_ = blendDst_;
    }
    if ((bits_ & STATE_CULL_FACE) && cullFaceEnabled_ != r->cullFaceEnabled_)
    {
        if (cullFaceEnabled_)
            GLCalls::enable(GL_CULL_FACE);
        else
            GLCalls::disable(GL_CULL_FACE);
        r->cullFaceEnabled_ = cullFaceEnabled_;
    }
    if ((bits_ & STATE_CULL_FACE_SIDE) && cullFaceSide_ != r->cullFaceSide_)
    {
        GLCalls::cullFace(static_cast<GLenum>(cullFaceSide_));
        r->cullFaceSide_ = cullFaceSide_;
    }
    if ((bits_ & STATE_FRONT_FACE) && frontFace_ != r->frontFace_)
    {
        GLCalls::frontFace(static_cast<GLenum>(frontFace_));
        r->frontFace_ = frontFace_;
    }
    if ((bits_ & STATE_DEPTH_TEST) && depthTestEnabled_ != r->depthTestEnabled_)
    {
        if (depthTestEnabled_)
            GLCalls::enable(GL_DEPTH_TEST);
        else
            GLCalls::disable(GL_DEPTH_TEST);
        r->depthTestEnabled_ = depthTestEnabled_;
    }
    if ((bits_ & STATE_DEPTH_WRITE) && depthWriteEnabled_ != r->depthWriteEnabled_)
    {
        GLCalls::depthMask(depthWriteEnabled_ ? GL_TRUE : GL_FALSE);
        r->depthWriteEnabled_ = depthWriteEnabled_;
    }
    if ((bits_ & STATE_DEPTH_FUNC) && depthFunction_ != r->depthFunction_)
    {
        GLCalls::depthFunc(static_cast<GLenum>(depthFunction_));
        r->depthFunction_ = depthFunction_;
    }
    if ((bits_ & STATE_STENCIL_TEST) && stencilTestEnabled_ != r->stencilTestEnabled_)
    {
        if (stencilTestEnabled_)
            GLCalls::enable(GL_STENCIL_TEST);
        else
            GLCalls::disable(GL_STENCIL_TEST);
        r->stencilTestEnabled_ = stencilTestEnabled_;
    }
    if ((bits_ & STATE_STENCIL_WRITE) && stencilWrite_ != r->stencilWrite_)
    {
        GLCalls::stencilMask(stencilWrite_);
        r->stencilWrite_ = stencilWrite_;
    }
    if ((bits_ & STATE_STENCIL_FUNC) &&
        (stencilFunction_ != r->stencilFunction_ || stencilFunctionRef_ != r->stencilFunctionRef_ ||
         stencilFunctionMask_ != r->stencilFunctionMask_))
    {
        GLCalls::stencilFunc(static_cast<GLenum>(stencilFunction_), stencilFunctionRef_,
                             stencilFunctionMask_);
        r->stencilFunction_ = stencilFunction_;
        r->stencilFunctionRef_ = stencilFunctionRef_;
        r->stencilFunctionMask_ = stencilFunctionMask_;
    }
    if ((bits_ & STATE_STENCIL_OP) &&
        (stencilOpSfail_ != r->stencilOpSfail_ || stencilOpDpfail_ != r->stencilOpDpfail_ ||
         stencilOpDppass_ != r->stencilOpDppass_))
    {
        GLCalls::stencilOp(static_cast<GLenum>(stencilOpSfail_), static_cast<GLenum>(stencilOpDpfail_),
                           static_cast<GLenum>(stencilOpDppass_));
        r->stencilOpSfail_ = stencilOpSfail_;
        r->stencilOpDpfail_ = stencilOpDpfail_;
        r->stencilOpDppass_ = stencilOpDppass_;
    }

    r->bits_ |= bits_;
}

void RenderState::StateBlock::restore(unsigned overrideBits)
{
    StateBlock* r = defaultState_;
    if (r == nullptr)
        return;
    // Only states the record marks as away from default, and that the blocks
    // about to be bound do not set themselves, need putting back.
    unsigned reset = r->bits_ & ~overrideBits;
    if (reset == 0)
        return;

    if (reset & STATE_BLEND)
    {
        GLCalls::disable(GL_BLEND);
        r->blendEnabled_ = false;
    }
    if (reset & STATE_BLEND_FUNC)
    {
        GLCalls::blendFunc(GL_ONE, GL_ZERO);
        r->blendSrc_ = BLEND_ONE;
        r->blendDst_ = BLEND_ZERO;
    }
    if (reset & STATE_CULL_FACE)
    {
        GLCalls::disable(GL_CULL_FACE);
        r->cullFaceEnabled_ = false;
    }
    if (reset & STATE_CULL_FACE_SIDE)
    {
        GLCalls::cullFace(GL_BACK);
        r->cullFaceSide_ = CULL_FACE_SIDE_BACK;
    }
    if (reset & STATE_FRONT_FACE)
    {
        GLCalls::frontFace(GL_CCW);
        r->frontFace_ = FRONT_FACE_CCW;
    }
    if (reset & STATE_DEPTH_TEST)
    {
        GLCalls::disable(GL_DEPTH_TEST);
        r->depthTestEnabled_ = false;
    }
    if (reset & STATE_DEPTH_WRITE)
    {
        GLCalls::depthMask(GL_TRUE);
        r->depthWriteEnabled_ = true;
    }
    if (reset & STATE_DEPTH_FUNC)
    {
        GLCalls::depthFunc(GL_LESS);
        r->depthFunction_ = DEPTH_LESS;
    }
    if (reset & STATE_STENCIL_TEST)
    {
        GLCalls::disable(GL_STENCIL_TEST);
        r->stencilTestEnabled_ = false;
    }
    if (reset & STATE_STENCIL_WRITE)
    {
        GLCalls::stencilMask(0xFFFFFFFFu);
        r->stencilWrite_ = 0xFFFFFFFFu;
    }
    if (reset & STATE_STENCIL_FUNC)
    {
        GLCalls::stencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
        r->stencilFunction_ = STENCIL_ALWAYS;
        r->stencilFunctionRef_ = 0;
        r->stencilFunctionMask_ = 0xFFFFFFFFu;
    }
    if (reset & STATE_STENCIL_OP)
    {
        GLCalls::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        r->stencilOpSfail_ = STENCIL_OP_KEEP;
        r->stencilOpDpfail_ = STENCIL_OP_KEEP;
        r->stencilOpDppass_ = STENCIL_OP_KEEP;
    }
    r->bits_ &= ~reset;
}

void RenderState::StateBlock::setBlending(bool enabled)
{
    blendEnabled_ = enabled;
    bits_ = enabled ? (bits_ | STATE_BLEND) : (bits_ & ~STATE_BLEND);
}

void RenderState::StateBlock::setSourceFactor(Blend factor)
{
    blendSrc_ = factor;
    bool isDefault = blendSrc_ == BLEND_ONE && blendDst_ == BLEND_ZERO;
    bits_ = isDefault ? (bits_ & ~STATE_BLEND_FUNC) : (bits_ | STATE_BLEND_FUNC);
}

void RenderState::StateBlock::setDestFactor(Blend factor)
{
    blendDst_ = factor;
    bool isDefault = blendSrc_ == BLEND_ONE && blendDst_ == BLEND_ZERO;
    bits_ = isDefault ? (bits_ & ~STATE_BLEND_FUNC) : (bits_ | STATE_BLEND_FUNC);
}

void RenderState::StateBlock::setCulling(bool enabled)
{
    cullFaceEnabled_ = enabled;
    bits_ = enabled ? (bits_ | STATE_CULL_FACE) : (bits_ & ~STATE_CULL_FACE);
}

void RenderState::StateBlock::setCulledFace(CullFaceSide side)
{
    cullFaceSide_ = side;
    bits_ = side == CULL_FACE_SIDE_BACK ? (bits_ & ~STATE_CULL_FACE_SIDE) : (bits_ | STATE_CULL_FACE_SIDE);
}

void RenderState::StateBlock::setFrontFace(FrontFace winding)
{
    frontFace_ = winding;
    bits_ = winding == FRONT_FACE_CCW ? (bits_ & ~STATE_FRONT_FACE) : (bits_ | STATE_FRONT_FACE);
}

void RenderState::StateBlock::setDepthTest(bool enabled)
{
    depthTestEnabled_ = enabled;
    bits_ = enabled ? (bits_ | STATE_DEPTH_TEST) : (bits_ & ~STATE_DEPTH_TEST);
}

void RenderState::StateBlock::setDepthWrites(bool enabled)
{
    depthWriteEnabled_ = enabled;
    bits_ = enabled ? (bits_ & ~STATE_DEPTH_WRITE) : (bits_ | STATE_DEPTH_WRITE);
}

void RenderState::StateBlock::setDepthFunction(DepthFunction func)
{
    depthFunction_ = func;
    bits_ = func == DEPTH_LESS ? (bits_ & ~STATE_DEPTH_FUNC) : (bits_ | STATE_DEPTH_FUNC);
}

void RenderState::StateBlock::setStencilTest(bool enabled)
{
    stencilTestEnabled_ = enabled;
    bits_ = enabled ? (bits_ | STATE_STENCIL_TEST) : (bits_ & ~STATE_STENCIL_TEST);
}

void RenderState::StateBlock::setStencilWriteMask(unsigned int mask)
{
    stencilWrite_ = mask;
    bits_ = mask == 0xFFFFFFFFu ? (bits_ & ~STATE_STENCIL_WRITE) : (bits_ | STATE_STENCIL_WRITE);
}

void RenderState::StateBlock::setStencilFunction(StencilFunction func, int ref, unsigned int mask)
{
    stencilFunction_ = func;
    stencilFunctionRef_ = ref;
    stencilFunctionMask_ = mask;
    bool isDefault = func == STENCIL_ALWAYS && ref == 0 && mask == 0xFFFFFFFFu;
    bits_ = isDefault ? (bits_ & ~STATE_STENCIL_FUNC) : (bits_ | STATE_STENCIL_FUNC);
}

void RenderState::StateBlock::setStencilOperation(StencilOperation stencilFail, StencilOperation depthFail,
                                                  StencilOperation pass)
{
    stencilOpSfail_ = stencilFail;
    stencilOpDpfail_ = depthFail;
    stencilOpDppass_ = pass;
    bool isDefault =
        stencilFail == STENCIL_OP_KEEP && depthFail == STENCIL_OP_KEEP && pass == STENCIL_OP_KEEP;
    bits_ = isDefault ? (bits_ & ~STATE_STENCIL_OP) : (bits_ | STATE_STENCIL_OP);
}

} // namespace engine
