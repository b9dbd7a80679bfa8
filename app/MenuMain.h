#pragma once
// The program's game object, the one engine::Game of the process. It writes
// the start-up window geometry into the configuration when it is made,
// creates the long-lived parts and the round controller on the first frame,
// and then hands every frame, every camera shot, the left mouse button and
// the keyboard to the round controller. It ends the program when the quit
// flag (drill/AppFlags.h) is set.
//
// The long-lived parts are process-wide shared pointers, each owned by its
// own module (GlobalSettings, Options, Translations, the GUI manager, the
// drill's display); this module keeps the camera shot ring and the round
// controller, and releases them all in finalizeParts().

#include "framework/Game.h"

#include <cstdint>
#include <memory>
#include <string>

class CameraInterface;
class GameBase;

class MenuMain : public engine::Game
{
public:
    // x, y: the chosen monitor's top-left corner; screenWidth, screenHeight:
    // its resolution. flags: the start flags (test mode gives 1280 x 720).
    MenuMain(int x, int y, int screenWidth, int screenHeight, unsigned flags);
    ~MenuMain() override;

    void windowMessageEvent(uint32_t message, uint32_t wParam, uint32_t lParam) override;
    bool mouseEvent(engine::Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;

    // Creates the parts, then the round controller; false after logging.
    bool createGamePlay();
    // Camera shot ring, display, options, translations, GUI manager.
    bool initializeParts();
    // Every waiting shot of the ring to the round controller (or dropped
    // before it exists), after the ring's block is checked and mended; each
    // kind of mend is logged once a run.
    void drainShots();
    // Marks the shot ring inactive and releases the parts; harmless twice.
    void finalizeParts();

    // 0 until the parts and the round controller exist, then 1.
    int menuState() const { return menuState_; }
    // True once creating the parts or the round controller failed: the
    // program ends after that frame, and the entry point ends it with a
    // non-zero status.
    bool startFailed() const { return startFailed_; }
    // The log's error count when the parts began to be made: the errors
    // from there on explain a failed start.
    std::size_t errorsBeforeStart() const { return errorsBeforeStart_; }
    // The configuration's window title (UTF-8).
    const std::string& title() const { return title_; }

protected:
    void initialize() override;
    void finalize() override;
    void update(float elapsedMs) override;
    void render(float elapsedMs) override;
    void framePresented() override;

private:
    int menuState_ = 0;
    bool startFailed_ = false;
    std::size_t errorsBeforeStart_ = 0;
    std::string title_;
    // The ring repairs already logged, one bit per CameraInterface::BlockRepair.
    unsigned loggedRingRepairs_ = 0;
};

// Copies of the module-level pointers; empty when the part does not exist.
std::shared_ptr<CameraInterface> cameraInterface();
std::shared_ptr<GameBase> gameBase();
