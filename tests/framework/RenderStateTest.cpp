#include "framework/RenderState.h"
#include "framework/Effect.h"
#include "framework/Material.h"
#include "tests/support/RenderFixture.h"

#include <gtest/gtest.h>

#include <functional>

using engine::GLCalls;
using engine::RenderState;
using StateBlock = engine::RenderState::StateBlock;

namespace
{

TEST(StateBlockBits, NonDefaultValuesSetTheirBitAndDefaultsClearIt)
{
    struct Case
    {
        const char* state;
        std::function<void(StateBlock*)> away;
        std::function<void(StateBlock*)> back;
        unsigned bit;
    } cases[] = {
        {"blending", [](StateBlock* b) { b->setBlending(true); },
         [](StateBlock* b) { b->setBlending(false); }, 0x1},
        {"source factor", [](StateBlock* b) { b->setSourceFactor(RenderState::BLEND_SRC_ALPHA); },
         [](StateBlock* b) { b->setSourceFactor(RenderState::BLEND_ONE); }, 0x2},
        {"dest factor", [](StateBlock* b) { b->setDestFactor(RenderState::BLEND_ONE); },
         [](StateBlock* b) { b->setDestFactor(RenderState::BLEND_ZERO); }, 0x2},
        {"culling", [](StateBlock* b) { b->setCulling(true); }, [](StateBlock* b) { b->setCulling(false); },
         0x4},
        {"depth test", [](StateBlock* b) { b->setDepthTest(true); },
         [](StateBlock* b) { b->setDepthTest(false); }, 0x8},
        {"depth writes", [](StateBlock* b) { b->setDepthWrites(false); },
         [](StateBlock* b) { b->setDepthWrites(true); }, 0x10},
        {"depth function", [](StateBlock* b) { b->setDepthFunction(RenderState::DEPTH_LEQUAL); },
         [](StateBlock* b) { b->setDepthFunction(RenderState::DEPTH_LESS); }, 0x20},
        {"culled face", [](StateBlock* b) { b->setCulledFace(RenderState::CULL_FACE_SIDE_FRONT); },
         [](StateBlock* b) { b->setCulledFace(RenderState::CULL_FACE_SIDE_BACK); }, 0x40},
        {"stencil test", [](StateBlock* b) { b->setStencilTest(true); },
         [](StateBlock* b) { b->setStencilTest(false); }, 0x80},
        {"stencil mask", [](StateBlock* b) { b->setStencilWriteMask(0x0F); },
         [](StateBlock* b) { b->setStencilWriteMask(0xFFFFFFFFu); }, 0x100},
        {"stencil function",
         [](StateBlock* b) { b->setStencilFunction(RenderState::STENCIL_ALWAYS, 1, 0xFFFFFFFFu); },
         [](StateBlock* b) { b->setStencilFunction(RenderState::STENCIL_ALWAYS, 0, 0xFFFFFFFFu); }, 0x200},
        {"stencil operation",
         [](StateBlock* b)
         {
             b->setStencilOperation(RenderState::STENCIL_OP_KEEP, RenderState::STENCIL_OP_KEEP,
                                    RenderState::STENCIL_OP_REPLACE);
         },
         [](StateBlock* b)
         {
             b->setStencilOperation(RenderState::STENCIL_OP_KEEP, RenderState::STENCIL_OP_KEEP,
                                    RenderState::STENCIL_OP_KEEP);
         },
         0x400},
        {"front face", [](StateBlock* b) { b->setFrontFace(RenderState::FRONT_FACE_CW); },
         [](StateBlock* b) { b->setFrontFace(RenderState::FRONT_FACE_CCW); }, 0x800},
    };
    for (const Case& c : cases)
    {
        StateBlock* block = StateBlock::create();
        EXPECT_EQ(block->changedStates(), 0u) << c.state;
        c.away(block);
        EXPECT_EQ(block->changedStates(), c.bit) << c.state;
        c.back(block);
        EXPECT_EQ(block->changedStates(), 0u) << c.state;
        block->drop();
    }
}

using RenderStateRecord = testsupport::RenderFixture;

TEST_F(RenderStateRecord, StateIsSentOnlyWhenItChanges)
{
    StateBlock* blend = StateBlock::create();
    blend->setBlending(true);
    blend->setSourceFactor(RenderState::BLEND_SRC_ALPHA);
    blend->setDestFactor(RenderState::BLEND_ONE_MINUS_SRC_ALPHA);

    blend->bind();
    EXPECT_EQ(GLCalls::count(GLCalls::ENABLE), 1u);
    EXPECT_EQ(GLCalls::count(GLCalls::BLEND_FUNC), 1u);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    EXPECT_EQ(src, GL_SRC_ALPHA);

    GLCalls::reset();
    blend->bind();
    EXPECT_EQ(GLCalls::total(), 0u) << "unchanged state was sent again";

    // A block that sets nothing puts the record's changed states back.
    StateBlock* plain = StateBlock::create();
    GLCalls::reset();
    plain->bind();
    EXPECT_EQ(GLCalls::count(GLCalls::DISABLE), 1u);
    EXPECT_EQ(GLCalls::count(GLCalls::BLEND_FUNC), 1u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(StateBlock::record()->changedStates(), 0u);

    GLCalls::reset();
    plain->bind();
    EXPECT_EQ(GLCalls::total(), 0u);
    blend->drop();
    plain->drop();
}

TEST_F(RenderStateRecord, EveryStateReachesOpenGLAndComesBack)
{
    StateBlock* all = StateBlock::create();
    all->setCulling(true);
    all->setCulledFace(RenderState::CULL_FACE_SIDE_FRONT);
    all->setFrontFace(RenderState::FRONT_FACE_CW);
    all->setDepthTest(true);
    all->setDepthWrites(false);
    all->setDepthFunction(RenderState::DEPTH_GEQUAL);
    all->setStencilTest(true);
    all->setStencilWriteMask(0x3);
    all->setStencilFunction(RenderState::STENCIL_EQUAL, 2, 0x7);
    all->setStencilOperation(RenderState::STENCIL_OP_ZERO, RenderState::STENCIL_OP_INCR,
                             RenderState::STENCIL_OP_REPLACE);
    all->bind();

    auto integer = [](GLenum name)
    {
        GLint v = 0;
        glGetIntegerv(name, &v);
        return v;
    };
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_GEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0x3);
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 2);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 0x7);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_ZERO);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);

    StateBlock* plain = StateBlock::create();
    plain->bind();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_EQ(integer(GL_STENCIL_REF), 0);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_KEEP);
    all->drop();
    plain->drop();
}

TEST_F(RenderStateRecord, EnableDepthWritesOnlyWhenTheRecordSaysOff)
{
    StateBlock* noWrites = StateBlock::create();
    noWrites->setDepthWrites(false);
    noWrites->bind();
    ASSERT_EQ(StateBlock::record()->changedStates() & RenderState::STATE_DEPTH_WRITE,
              RenderState::STATE_DEPTH_WRITE);

    GLCalls::reset();
    RenderState::enableDepthWrites();
    EXPECT_EQ(GLCalls::count(GLCalls::DEPTH_MASK), 1u);
    GLint mask = 0;
    glGetIntegerv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    EXPECT_EQ(StateBlock::record()->changedStates() & RenderState::STATE_DEPTH_WRITE, 0u);

    GLCalls::reset();
    RenderState::enableDepthWrites();
    EXPECT_EQ(GLCalls::total(), 0u);
    noWrites->drop();
}

TEST_F(RenderStateRecord, PassAppliesMaterialTechniqueAndPassStatesTogether)
{
    engine::Effect* effect = engine::Effect::createFromSource(
        "attribute vec3 a_position; void main() { gl_Position = vec4(a_position, 1.0); }",
        "void main() { gl_FragColor = vec4(1.0); }");
    engine::Material* material = engine::Material::create(effect);
    engine::Pass* pass = material->technique()->passAt(0);
    EXPECT_EQ(pass->technique()->material(), material);
    material->stateBlock()->setBlending(true);
    pass->stateBlock()->setDepthTest(true);

    // Something else left culling on.
    StateBlock* culling = StateBlock::create();
    culling->setCulling(true);
    culling->bind();

    GLCalls::reset();
    pass->bind();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GLCalls::count(GLCalls::ENABLE), 2u);
    EXPECT_EQ(GLCalls::count(GLCalls::DISABLE), 1u);
    EXPECT_EQ(StateBlock::record()->changedStates(),
              unsigned(RenderState::STATE_BLEND | RenderState::STATE_DEPTH_TEST));
    pass->unbind();

    GLCalls::reset();
    pass->bind();
    EXPECT_EQ(GLCalls::total(), GLCalls::count(GLCalls::USE_PROGRAM))
        << "only the program is made current again";
    pass->unbind();

    culling->drop();
    material->drop();
    effect->drop();
}

TEST_F(RenderStateRecord, WithoutTheRecordBindingSendsNothing)
{
    RenderState::releaseDefaultState();
    EXPECT_EQ(StateBlock::record(), nullptr);
    StateBlock* blend = StateBlock::create();
    blend->setBlending(true);
    blend->bind();
    RenderState::enableDepthWrites();
    EXPECT_EQ(GLCalls::total(), 0u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    blend->drop();
    RenderState::createDefaultState();
}

} // namespace
