#pragma once
// The GUI as the program runs it, for tests: a real OpenGL context (1280 x 720,
// so reference units are window pixels when drawing), OpenAL on its null
// output, an engine game object for the window size, and the GUI manager
// created from the installed "UI/" folder of the build's program folder (the
// generated skins, the installed fonts, the click sound). The working
// directory is a scratch folder of links to the program folder's pieces, so
// it reads as the program folder does and a Log.html of the tests' own
// stays out of the shared one. Layouts are written to real files and read
// through GUILayer::create.
//
// One world per test suite (SetUpTestSuite); each test gets a fresh root.

#include "framework/AudioController.h"
#include "framework/Game.h"
#include "framework/RenderState.h"
#include "gui/GUIElement.h"
#include "gui/GUIFont.h"
#include "gui/GUIGraphic.h"
#include "gui/GUILayer.h"
#include "gui/GUIManager.h"
#include "gui/GUIMessageQueue.h"
#include "gui/GUIRoot.h"
#include "tests/support/AudioDevice.h"
#include "tests/support/FileLinks.h"
#include "tests/support/GLContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace guitest
{

// A new, empty folder under the system's temporary folder. The name is
// random because test processes of one build run side by side.
inline std::filesystem::path makeTempFolder(const std::string& prefix)
{
    std::random_device random;
    for (;;)
    {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            (prefix + std::to_string(random()) + "-" + std::to_string(random()));
        if (std::filesystem::create_directories(folder))
            return folder;
    }
}

class World
{
public:
    World() : gl_(1280, 720)
    {
        audiotest::useNullOutputUnlessSet();
        previousDirectory_ = std::filesystem::current_path();
        programDir_ = makeTempFolder("drawdrill-gui-");
        for (const char* piece : {"UI", "res", "Actions", "Translations"})
            testsupport::linkOrCopy(std::filesystem::path(DRAWDRILL_PROGRAM_DIR) / piece,
                                    programDir_ / piece);
        std::filesystem::current_path(programDir_);
        if (!gl_.valid())
            return;
        audio_.initialize();
        // As the game's start-up does: the render-state record that sprite
        // batches apply their blending through.
        engine::RenderState::createDefaultState();
        game_.dispatchResize(1280, 720);
        // Sprite batches take their projection from the game's viewport, which
        // the display sets to its 1280 x 720 canvas before the GUI exists.
        game_.setViewRect(engine::FloatRect(0.0f, 0.0f, 1280.0f, 720.0f));
        manager_ = GUIManager::create("UI/");
        setGUIManager(manager_);
        layoutDir_ = makeTempFolder("drawdrill-layouts-");
    }

    ~World()
    {
        setGUIManager(nullptr);
        manager_.reset();
        if (gl_.valid())
        {
            engine::RenderState::releaseDefaultState();
            audio_.terminate();
        }
        std::error_code ignored;
        std::filesystem::remove_all(layoutDir_, ignored);
        std::filesystem::current_path(previousDirectory_, ignored);
        // The links go, not what they point to.
        std::filesystem::remove_all(programDir_, ignored);
    }

    bool ready() const { return gl_.valid() && manager_ != nullptr; }
    const std::string& glError() const { return gl_.error(); }
    testsupport::GLContext& gl() { return gl_; }
    engine::Game& game() { return game_; }
    GUIManager& manager() { return *manager_; }
    GUIMessageQueue& queue() { return *manager_->getMessageQueue(); }

    // A fresh registry made current, as a screen does before loading.
    std::shared_ptr<GUIRoot> newRoot()
    {
        auto root = GUIRoot::create();
        manager_->setCurrentRoot(root);
        return root;
    }

    // Writes the layout to a file of its own and loads it.
    std::shared_ptr<GUILayer> load(const std::string& xml)
    {
        const std::filesystem::path path = layoutDir_ / ("layout" + std::to_string(++files_) + ".xml");
        std::ofstream(path, std::ios::binary) << xml;
        return GUILayer::create(path.string());
    }

    // Every event waiting, oldest first, by the screens' drain protocol.
    std::vector<GUIMessage> drain()
    {
        std::vector<GUIMessage> out;
        while (queue().size() != 0)
        {
            out.push_back(queue().front());
            queue().popFront();
        }
        return out;
    }

    void clear(float r = 0.0f, float g = 0.0f, float b = 0.0f)
    {
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The sprite's rectangle in the buttons atlas; a test failure when the
    // installed skin lacks it.
    engine::FloatRect buttonSprite(const std::string& name) const
    {
        const engine::FloatRect* rect = manager_->getButtonsAtlas()->lookup(name);
        EXPECT_NE(rect, nullptr) << "Buttons.xml has no sprite " << name;
        return rect != nullptr ? *rect : engine::FloatRect();
    }

    float textWidth(float size, const std::string& text)
    {
        float width = 0.0f;
        float height = 0.0f;
        manager_->getFont()->measureText(size, text, width, height);
        return width;
    }

private:
    engine::Game game_;
    testsupport::GLContext gl_;
    engine::AudioController audio_;
    std::shared_ptr<GUIManager> manager_;
    std::filesystem::path previousDirectory_;
    std::filesystem::path layoutDir_;
    std::filesystem::path programDir_;
    int files_ = 0;
};

// Base of the GUI test suites: one world for the suite, a fresh root and an
// empty queue for every test.
class GUITest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world_ = new World(); }
    static void TearDownTestSuite()
    {
        delete world_;
        world_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(world_->ready()) << "no GUI: GL " << world_->glError()
                                     << " (run under xvfb-run; the program folder needs the built data)";
        root_ = world_->newRoot();
        world_->drain();
        world_->game().dispatchResize(1280, 720);
    }

    void TearDown() override { root_.reset(); }

    World& world() { return *world_; }
    std::shared_ptr<GUIRoot> root_;

    static World* world_;
};

inline World* GUITest::world_ = nullptr;

// Wraps controls in a layer element.
inline std::string layer(const std::string& body)
{
    return "<Layer><Enabled>true</Enabled>" + body + "</Layer>";
}

// Frame index k of a sprite strip with the given frame width, from the x of
// the source rectangle a control draws with.
inline int frameOf(float sourceX, float spriteX, float frameWidth)
{
    return static_cast<int>((sourceX - spriteX) / frameWidth + 0.5f);
}

} // namespace guitest
