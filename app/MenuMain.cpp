#include "app/MenuMain.h"

#include "app/FatalFailure.h"
#include "app/Startup.h"
#include "config/EventTrace.h"
#include "config/GlobalSettings.h"
#include "config/Options.h"
#include "drill/AppFlags.h"
#include "drill/Display.h"
#include "drill/DrillParts.h"
#include "drill/GameBase.h"
#include "framework/Platform.h"
#include "framework/PlatformKeys.h"
#include "gui/GUIManager.h"
#include "log/Log.h"
#include "shot/CameraInterface.h"
#include "shot/ShotRing.h"
#include "translations/Translations.h"

namespace
{
std::shared_ptr<CameraInterface> cameraSlot;
std::shared_ptr<GameBase> gameSlot;
} // namespace

std::shared_ptr<CameraInterface> cameraInterface()
{
    return cameraSlot;
}

std::shared_ptr<GameBase> gameBase()
{
    return gameSlot;
}

MenuMain::MenuMain(int x, int y, int screenWidth, int screenHeight, unsigned flags)
{
    setCursorVisible(true);
    title_ = writeWindowGeometry(gameConfig(), flags, x, y, screenWidth, screenHeight);
}

MenuMain::~MenuMain()
{
    gameSlot.reset();
    finalizeParts();
}

void MenuMain::initialize()
{
    engine::Game::setVerticalSync(true);
    launchUpdater(rangeSettingsPath, "");
}

void MenuMain::finalize()
{
    // Reached only when the window itself was destroyed; the quit button's
    // path ends the loop without the stop sequence.
    traceEvent("quit");
    gameSlot.reset();
    finalizeParts();
}

void MenuMain::update(float elapsedMs)
{
    drainShots();
    if (menuState_ == 0)
    {
        errorsBeforeStart_ = loggedErrorCount();
        if (createGamePlay())
        {
            menuState_ = 1;
            markStarted();
        }
        else
        {
            startFailed_ = true;
            setQuitRequested(true);
        }
        return;
    }
    if (!quitRequested())
    {
        if (std::shared_ptr<GameBase> game = gameSlot)
            game->update(elapsedMs);
    }
}

void MenuMain::render(float elapsedMs)
{
    // Stencil with depth: one fill of the packed buffer (see clearColorAndDepth).
    clearBuffers(CLEAR_COLOR_DEPTH_STENCIL, engine::Vector4::zero(), 1.0f, 0);
    if (quitRequested())
    {
        traceEvent("quit");
        requestQuit();
        return;
    }
    if (menuState_ == 1)
    {
        if (std::shared_ptr<GameBase> game = gameSlot)
            game->render(elapsedMs);
    }
}

void MenuMain::framePresented()
{
    if (menuState_ != 1 || quitRequested())
        return;
    if (std::shared_ptr<GameBase> game = gameSlot)
        game->framePresented();
}

void MenuMain::drainShots()
{
    std::shared_ptr<CameraInterface> camera = cameraSlot;
    if (!camera || !camera->isMapped())
        return;
    const CameraInterface::BlockRepair repair = camera->checkBlock();
    const unsigned bit = 1u << static_cast<unsigned>(repair);
    // Once a run: a camera process that keeps cutting the block short must
    // not fill the log.
    if (repair != CameraInterface::BlockRepair::None && (loggedRingRepairs_ & bit) == 0)
    {
        loggedRingRepairs_ |= bit;
        switch (repair)
        {
        case CameraInterface::BlockRepair::Regrown:
            logError("Camera interface cut short by another process; grown back, waiting shots lost.");
            break;
        case CameraInterface::BlockRepair::Reopened:
            logError("Camera interface made anew by the camera process; reading the new one.");
            break;
        case CameraInterface::BlockRepair::Unusable:
            logError("Camera interface cut short by another process and cannot be grown back.");
            break;
        case CameraInterface::BlockRepair::None:
            break;
        }
    }
    CameraShot shot;
    while (camera->readShot(&shot))
    {
        std::shared_ptr<GameBase> game = gameSlot;
        if (menuState_ == 1 && game)
            game->onCameraShot(shot);
    }
}

bool MenuMain::createGamePlay()
{
    if (!initializeParts())
    {
        logError("Unable to initialize");
        return false;
    }
    gameSlot = GameBase::create();
    if (!gameSlot)
    {
        logError("Unable to create game play");
        return false;
    }
    setQuitRequested(false);
    // The first screen is current from here on.
    traceEvent("screen %s", screenStateName(gameSlot->screenState()));
    return true;
}

bool MenuMain::initializeParts()
{
    cameraSlot = CameraInterface::create();
    if (!cameraSlot)
    {
        // Which block: a camera process of another account or an elevated
        // one may hold it where this one cannot open it.
        logError("Unable to open or create the shot ring %s", shot::ringName().c_str());
        logError("Unable to create camera interface.");
        return false;
    }
    cameraSlot->setGameActive(true);
    cameraSlot->resetIndices();

    std::shared_ptr<Display> display =
        Display::create(static_cast<int>(windowWidth()), static_cast<int>(windowHeight()));
    if (!display)
    {
        logError("Unable to create display.");
        return false;
    }
    setCurrentDisplay(display);

    std::shared_ptr<Options> options = Options::create();
    if (!options)
    {
        logError("Unable to load options.");
        return false;
    }
    Options::setInstance(options);

    std::shared_ptr<Translations> translations = Translations::create("Translations");
    if (!translations)
    {
        logError("Unable to create translation interface.");
        return false;
    }
    Translations::setInstance(translations);

    std::shared_ptr<GUIManager> gui = GUIManager::create("UI/");
    if (!gui)
    {
        logError("Unable to create GUI interface.");
        return false;
    }
    setGUIManager(gui);
    return true;
}

void MenuMain::finalizeParts()
{
    if (cameraSlot)
    {
        cameraSlot->setGameActive(false);
        cameraSlot->resetIndices();
    }
    cameraSlot.reset();
    setGUIManager(nullptr);
    Translations::setInstance(nullptr);
    setCurrentDisplay(nullptr);
    GlobalSettings::setInstance(nullptr);
}

void MenuMain::windowMessageEvent(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    std::shared_ptr<GameBase> game = gameSlot;
    if (menuState_ != 1 || !game)
        return;
    if (message == engine::WINDOW_MESSAGE_CHAR)
    {
        if (game->keyChar(static_cast<int>(wParam)))
            return;
        const uint32_t lowered = (wParam >= 'A' && wParam <= 'Z') ? wParam - 'A' + 'a' : wParam;
        if (lowered == 'm')
        {
            setCursorVisible(!cursorVisible());
            engine::Platform::showPointer(cursorVisible());
        }
    }
    else if (message == engine::WINDOW_MESSAGE_KEY_DOWN)
    {
        game->keyDown(static_cast<int>(wParam), lParam & engine::KEY_PARAM_MODIFIERS);
    }
}

bool MenuMain::mouseEvent(engine::Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    std::shared_ptr<GameBase> game = gameSlot;
    if (menuState_ == 1 && game)
    {
        if (evt == engine::Mouse::MOUSE_PRESS_LEFT_BUTTON)
            game->mouseDown(x, y);
        else if (evt == engine::Mouse::MOUSE_RELEASE_LEFT_BUTTON)
            game->mouseUp(x, y);
        else if (evt == engine::Mouse::MOUSE_MOVE)
            game->mouseMove(x, y);
        else if (evt == engine::Mouse::MOUSE_WHEEL)
            game->mouseWheel(x, y, wheelDelta);
    }
    return true;
}
