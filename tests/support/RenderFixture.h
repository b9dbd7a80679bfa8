#pragma once
// A gtest fixture for engine render tests: a real GL context (GLContext) of
// the given size, the render-state record and the default frame buffer made
// as the game's start-up makes them, resources read from the build's program
// folder, and a clean count of GL state calls.

#include "framework/FileSystem.h"
#include "framework/FrameBuffer.h"
#include "framework/GLCalls.h"
#include "framework/RenderState.h"
#include "tests/support/GLContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport
{

template <int W = 64, int H = 64> class RenderFixtureT : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
        ctx = std::make_unique<GLContext>(W, H);
        ASSERT_TRUE(ctx->valid()) << ctx->error();
        engine::FileSystem::setResourcePath(DRAWDRILL_PROGRAM_DIR "/");
        engine::RenderState::createDefaultState();
        engine::FrameBuffer::createDefault();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        engine::GLCalls::reset();
    }

    void TearDown() override
    {
        engine::FrameBuffer::releaseDefault();
        engine::RenderState::releaseDefaultState();
        ctx.reset();
    }

    RGBA pixel(int x, int yFromTop) const { return ctx->pixel(x, yFromTop); }

    std::unique_ptr<GLContext> ctx;
};

using RenderFixture = RenderFixtureT<>;

} // namespace testsupport
