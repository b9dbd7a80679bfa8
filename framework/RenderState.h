#pragma once
// Render state: named shader parameters plus a block of fixed-function
// settings (blend, cull, depth, stencil), chained material -> technique ->
// pass. All blocks are applied through one process-wide record of what OpenGL
// currently has, so a state is sent to the driver only when it really
// changes. The record is made by the game's start-up (createDefaultState) and
// released by its shut-down; without it, binding state does nothing. Only the
// thread owning the GL context may use any of this.

#include "framework/Ref.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace engine
{

class Effect;
class MaterialParameter;
class Pass;

class RenderState : public Ref
{
    friend class Pass;

public:
    enum Blend
    {
        BLEND_ZERO = GL_ZERO,
        BLEND_ONE = GL_ONE,
        BLEND_SRC_COLOR = GL_SRC_COLOR,
        BLEND_ONE_MINUS_SRC_COLOR = GL_ONE_MINUS_SRC_COLOR,
        BLEND_DST_COLOR = GL_DST_COLOR,
        BLEND_ONE_MINUS_DST_COLOR = GL_ONE_MINUS_DST_COLOR,
        BLEND_SRC_ALPHA = GL_SRC_ALPHA,
        BLEND_ONE_MINUS_SRC_ALPHA = GL_ONE_MINUS_SRC_ALPHA,
        BLEND_DST_ALPHA = GL_DST_ALPHA,
        BLEND_ONE_MINUS_DST_ALPHA = GL_ONE_MINUS_DST_ALPHA,
        BLEND_CONSTANT_ALPHA = GL_CONSTANT_ALPHA,
        BLEND_ONE_MINUS_CONSTANT_ALPHA = GL_ONE_MINUS_CONSTANT_ALPHA,
        BLEND_SRC_ALPHA_SATURATE = GL_SRC_ALPHA_SATURATE
    };

    enum DepthFunction
    {
        DEPTH_NEVER = GL_NEVER,
        DEPTH_LESS = GL_LESS,
        DEPTH_EQUAL = GL_EQUAL,
        DEPTH_LEQUAL = GL_LEQUAL,
        DEPTH_GREATER = GL_GREATER,
        DEPTH_NOTEQUAL = GL_NOTEQUAL,
        DEPTH_GEQUAL = GL_GEQUAL,
        DEPTH_ALWAYS = GL_ALWAYS
    };

    enum CullFaceSide
    {
        CULL_FACE_SIDE_BACK = GL_BACK,
        CULL_FACE_SIDE_FRONT = GL_FRONT,
        CULL_FACE_SIDE_FRONT_AND_BACK = GL_FRONT_AND_BACK
    };

    enum FrontFace
    {
        FRONT_FACE_CW = GL_CW,
        FRONT_FACE_CCW = GL_CCW
    };

    enum StencilFunction
    {
        STENCIL_NEVER = GL_NEVER,
        STENCIL_ALWAYS = GL_ALWAYS,
        STENCIL_LESS = GL_LESS,
        STENCIL_LEQUAL = GL_LEQUAL,
        STENCIL_EQUAL = GL_EQUAL,
        STENCIL_GREATER = GL_GREATER,
        STENCIL_GEQUAL = GL_GEQUAL,
        STENCIL_NOTEQUAL = GL_NOTEQUAL
    };

    enum StencilOperation
    {
        STENCIL_OP_KEEP = GL_KEEP,
        STENCIL_OP_ZERO = GL_ZERO,
        STENCIL_OP_REPLACE = GL_REPLACE,
        STENCIL_OP_INCR = GL_INCR,
        STENCIL_OP_DECR = GL_DECR,
        STENCIL_OP_INVERT = GL_INVERT,
        STENCIL_OP_INCR_WRAP = GL_INCR_WRAP,
        STENCIL_OP_DECR_WRAP = GL_DECR_WRAP
    };

    // The bits of a block's changed-states set: a bit is set while the block
    // holds that state at something other than its default.
    enum StateBit : unsigned
    {
        STATE_BLEND = 0x1,
        STATE_BLEND_FUNC = 0x2,
        STATE_CULL_FACE = 0x4,
        STATE_DEPTH_TEST = 0x8,
        STATE_DEPTH_WRITE = 0x10,
        STATE_DEPTH_FUNC = 0x20,
        STATE_CULL_FACE_SIDE = 0x40,
        STATE_STENCIL_TEST = 0x80,
        STATE_STENCIL_WRITE = 0x100,
        STATE_STENCIL_FUNC = 0x200,
        STATE_STENCIL_OP = 0x400,
        STATE_FRONT_FACE = 0x800,
        STATE_ALL = 0xFFF
    };

    // A set of fixed-function states. Setters only record; bind() sends the
    // block's non-default states through the process-wide record.
    class StateBlock : public Ref
    {
        friend class RenderState;
        friend class Pass;

    public:
        static StateBlock* create();

        void bind();

        void setBlending(bool enabled);
        void setSourceFactor(Blend factor);
        void setDestFactor(Blend factor);
        void setCulling(bool enabled);
        void setCulledFace(CullFaceSide side);
        void setFrontFace(FrontFace winding);
        void setDepthTest(bool enabled);
        void setDepthWrites(bool enabled);
        void setDepthFunction(DepthFunction func);
        void setStencilTest(bool enabled);
        void setStencilWriteMask(unsigned int mask);
        void setStencilFunction(StencilFunction func, int ref, unsigned int mask);
        void setStencilOperation(StencilOperation stencilFail, StencilOperation depthFail,
                                 StencilOperation pass);

        bool blending() const { return blendEnabled_; }
        Blend sourceFactor() const { return blendSrc_; }
        Blend destFactor() const { return blendDst_; }
        bool culling() const { return cullFaceEnabled_; }
        CullFaceSide culledFace() const { return cullFaceSide_; }
        FrontFace frontFace() const { return frontFace_; }
        bool depthTest() const { return depthTestEnabled_; }
        bool depthWrites() const { return depthWriteEnabled_; }
        DepthFunction depthFunction() const { return depthFunction_; }
        bool stencilTest() const { return stencilTestEnabled_; }
        unsigned int stencilWriteMask() const { return stencilWrite_; }

        // Bits of StateBit for the states this block holds away from default.
        unsigned changedStates() const { return bits_; }

        // The process-wide record of the OpenGL state, or nullptr before
        // createDefaultState / after releaseDefaultState.
        static StateBlock* record();

    private:
        StateBlock() = default;
        ~StateBlock() override = default;

        // Sends each of this block's changed states that the record does not
        // already hold; then merges the bits into the record's.
        void bindNoRestore();
        // Puts every state the record marks as changed, and that none of the
        // blocks about to be bound sets (overrideBits), back to its default.
        static void restore(unsigned overrideBits);

        bool blendEnabled_ = false;
        Blend blendSrc_ = BLEND_ONE;
        Blend blendDst_ = BLEND_ZERO;
        bool cullFaceEnabled_ = false;
        bool depthTestEnabled_ = false;
        bool depthWriteEnabled_ = true;
        DepthFunction depthFunction_ = DEPTH_LESS;
        CullFaceSide cullFaceSide_ = CULL_FACE_SIDE_BACK;
        FrontFace frontFace_ = FRONT_FACE_CCW;
        bool stencilTestEnabled_ = false;
        unsigned int stencilWrite_ = 0xFFFFFFFFu;
        StencilFunction stencilFunction_ = STENCIL_ALWAYS;
        int stencilFunctionRef_ = 0;
        unsigned int stencilFunctionMask_ = 0xFFFFFFFFu;
        StencilOperation stencilOpSfail_ = STENCIL_OP_KEEP;
        StencilOperation stencilOpDpfail_ = STENCIL_OP_KEEP;
        StencilOperation stencilOpDppass_ = STENCIL_OP_KEEP;
        unsigned bits_ = 0;
    };

    // The parameter of that name, made on first request (owned by this state).
    MaterialParameter* parameterNamed(const char* name);
    unsigned parameterCount() const { return static_cast<unsigned>(parameters_.size()); }

    // The block of this state, made on first request.
    StateBlock* stateBlock();
    void setStateBlock(StateBlock* block);

    RenderState* parent() const { return parent_; }

    // Game start-up and shut-down: the process-wide OpenGL state record.
    static void createDefaultState();
    static void releaseDefaultState();
    // Turns depth writes back on through the record when it says they are
    // off, so that a depth clear reaches the buffer.
    static void enableDepthWrites();

protected:
    RenderState() = default;
    ~RenderState() override;

    // Binds this state's parameters to the effect, then applies its block.
    void bindParametersAndState(Effect* effect);

    std::vector<MaterialParameter*> parameters_;
    StateBlock* state_ = nullptr;
    // Back pointer to the owner in the chain; not owned.
    RenderState* parent_ = nullptr;
};

} // namespace engine
