#pragma once
// A gtest fixture for tests that run a real game window: a private Xvfb
// (1920 x 1080, GLX) as the display and a fresh working folder for the
// test's "game.config" and whatever the game writes.

#include "tests/support/PlatformHarness.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport
{

class PlatformFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<Xvfb>("1920x1080x24");
        ASSERT_TRUE(server->running()) << "Xvfb did not start";
        folder = std::make_unique<TempWorkingDir>();
    }
    void TearDown() override
    {
        folder.reset();
        server.reset();
    }

    std::unique_ptr<Xvfb> server;
    std::unique_ptr<TempWorkingDir> folder;
};

} // namespace testsupport
