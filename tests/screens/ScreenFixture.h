#pragma once
// The round controller and its five screens as the program runs them, for
// tests: a real OpenGL context, OpenAL on its null output, the GUI manager
// from the installed "UI/" folder, the installed translations, and the real
// GameBase::create, which loads every screen from its layout file. The
// working directory is a fresh folder that links the build's program folder
// piece by piece and has an "Options" folder of its own, so each test reads
// and writes its own Options.ini while the layouts, pictures and sounds are
// the installed ones.

#include "config/EventTrace.h"
#include "config/GlobalSettings.h"
#include "config/Options.h"
#include "drill/AppFlags.h"
#include "drill/GameBase.h"
#include "framework/AudioController.h"
#include "framework/Game.h"
#include "framework/RenderState.h"
#include "gui/GUIElement.h"
#include "gui/GUIManager.h"
#include "gui/GUIMessageQueue.h"
#include "gui/GUIRoot.h"
#include "log/Log.h"
#include "tests/support/AudioDevice.h"
#include "tests/support/Environment.h"
#include "tests/support/FileLinks.h"
#include "tests/support/GLContext.h"
#include "translations/Translations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace screentest
{

namespace fs = std::filesystem;

// A new, empty folder; random because test processes run side by side.
inline fs::path makeTempFolder(const std::string& prefix)
{
    std::random_device random;
    for (;;)
    {
        const fs::path folder =
            fs::temp_directory_path() / (prefix + std::to_string(random()) + "-" + std::to_string(random()));
        if (fs::create_directories(folder))
            return folder;
    }
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything the log holds so far, as one text.
inline std::string logText()
{
    std::string text;
    for (const std::string& piece : Log::instance()->pieces())
        text += piece;
    return text;
}

class ScreenTest : public ::testing::Test
{
protected:
    // Contents of Options/Options.ini before the parts start; empty for no
    // file (every default).
    virtual std::string optionsFile() const { return ""; }
    // The launcher settings' language the translations and font follow.
    virtual std::string language() const { return "English"; }

    void SetUp() override
    {
        audiotest::useNullOutputUnlessSet();
        previousDirectory_ = fs::current_path();
        folder_ = makeTempFolder("drawdrill-screens-");
        for (const char* piece : {"UI", "res", "Actions", "Translations"})
            testsupport::linkOrCopy(fs::path(DRAWDRILL_PROGRAM_DIR) / piece, folder_ / piece);
        fs::create_directory(folder_ / "Options");
        if (!optionsFile().empty())
            std::ofstream(folder_ / "Options" / "Options.ini", std::ios::binary) << optionsFile();
        fs::current_path(folder_);

        // The event trace goes to a file of this test.
        tracePath_ = folder_ / "trace.txt";
        testsupport::setEnvironment("DRAWDRILL_TRACE", tracePath_.string());
        startEventTrace();

        gl_ = std::make_unique<testsupport::GLContext>(1280, 720);
        ASSERT_TRUE(gl_->valid()) << "no GL context: " << gl_->error() << " (run under xvfb-run)";
        audio_.initialize();
        engine::RenderState::createDefaultState();
        game_.dispatchResize(1280, 720);
        game_.setViewRect(engine::FloatRect(0.0f, 0.0f, 1280.0f, 720.0f));

        auto settings = GlobalSettings::create((folder_ / "no-settings.ini").string());
        settings->language = language();
        GlobalSettings::setInstance(settings);
        Options::setInstance(Options::create());
        Translations::setInstance(Translations::create("Translations"));
        ASSERT_TRUE(Translations::instance()) << "the installed Translations folder did not load";
        manager_ = GUIManager::create("UI/");
        ASSERT_TRUE(manager_) << "no GUI manager from the installed UI folder";
        setGUIManager(manager_);
        setQuitRequested(false);
        setCursorVisible(false);

        drill_ = GameBase::create();
        ASSERT_TRUE(drill_) << "GameBase::create failed; log: " << logText();
        // Nothing the loading left behind belongs to a test.
        drain();
    }

    void TearDown() override
    {
        drill_.reset();
        setGUIManager(nullptr);
        manager_.reset();
        Translations::setInstance(nullptr);
        Options::setInstance(nullptr);
        GlobalSettings::setInstance(nullptr);
        if (gl_ && gl_->valid())
        {
            engine::RenderState::releaseDefaultState();
            audio_.terminate();
        }
        gl_.reset();
        stopEventTrace();
        testsupport::unsetEnvironment("DRAWDRILL_TRACE");
        // The log writes its page into the test's own folder.
        Log::release();
        std::error_code ignored;
        fs::current_path(previousDirectory_, ignored);
        fs::remove_all(folder_, ignored);
    }

    GameBase& drill() { return *drill_; }
    GUIMessageQueue& queue() { return *manager_->getMessageQueue(); }
    const std::shared_ptr<GUIRoot>& currentRoot() const { return manager_->getCurrentRoot(); }

    // What a button posts: its name as sender, Pressed or Released.
    void post(const std::string& sender, int type) { queue().post(sender, type, 0); }
    // A full click: Pressed, then Released.
    void click(const std::string& sender)
    {
        post(sender, Pressed);
        post(sender, Released);
    }

    void drain()
    {
        while (!queue().empty())
            queue().popFront();
    }

    // The trace lines written so far, without their time stamps.
    std::vector<std::string> traceEvents() const
    {
        std::vector<std::string> events;
        std::istringstream lines(readFile(tracePath_));
        std::string line;
        while (std::getline(lines, line))
        {
            const size_t blank = line.find(' ');
            events.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
        }
        return events;
    }

    size_t traceCount(const std::string& event) const
    {
        size_t n = 0;
        for (const std::string& e : traceEvents())
            n += e == event ? 1 : 0;
        return n;
    }

    std::string savedOptions() const { return readFile(folder_ / "Options" / "Options.ini"); }
    // The options as a restart would read them from the file.
    std::shared_ptr<Options> reloadedOptions() const { return Options::create(); }

    const fs::path& folder() const { return folder_; }

private:
    engine::Game game_;
    std::unique_ptr<testsupport::GLContext> gl_;
    engine::AudioController audio_;
    std::shared_ptr<GUIManager> manager_;
    std::shared_ptr<GameBase> drill_;
    fs::path previousDirectory_;
    fs::path folder_;
    fs::path tracePath_;
};

// The control of that name in a screen's root; a test failure when absent.
inline GUIElement* control(const std::shared_ptr<GUIRoot>& root, const std::string& name)
{
    GUIElement* element = root ? root->find(name) : nullptr;
    EXPECT_NE(element, nullptr) << "no control named " << name;
    return element;
}

} // namespace screentest
