#pragma once
// The main menu: starts a drill, opens the options or target placement
// screen, or ends the program. Shown at start and whenever another screen
// returns. Layout "UI/MainMenu.xml"; handlers "Back", "Options", "Start",
// "Target", each acting on the button's release only. "Back" pressed by a
// camera shot asks first ("QuitDialog" with "QuitYes" and "QuitNo"): a stray
// shot must not end the drill for the whole range.

#include "screens/MenuScreen.h"
#include "screens/PanelPlacement.h"

#include <string>

class TitleScreen : public MenuScreen
{
public:
    static constexpr const char* layoutPath = "UI/MainMenu.xml";

    // Empty when the layout cannot be loaded ("Unable to load title menu").
    static std::shared_ptr<TitleScreen> create(GameBase* owner);

    // Moves the buttons off the targets' aim areas when the targets' count
    // or placement changed since the last frame, then handles the messages
    // as every screen does.
    void update() override;
    const engine::Vector2& layerOffset() const { return movable_.offset(); }

private:
    explicit TitleScreen(GameBase* owner) : MenuScreen(owner) {}

    void onBack(const GUIMessage& message);
    void onOptions(const GUIMessage& message);
    void onStart(const GUIMessage& message);
    void onTarget(const GUIMessage& message);
    void onQuitYes(const GUIMessage& message);
    void onQuitNo(const GUIMessage& message);
    void showQuitQuestion(bool shown);
    // "DataFolder" says where options, results and the log are kept when
    // that is not the program's folder (empty and hidden otherwise).
    void showDataFolder();
    // "Options, results and log are kept in <folder>", translated, the
    // folder shortened in its middle when the line would run off the canvas.
    std::string dataFolderLine() const;

    panelplacement::MovableLayer movable_;
    // The placement the layer was last placed for: targets, position, scale.
};
