#pragma once
// What every menu screen shares: a control registry of its own, the layer
// read from its layout file, the rectangle the title picture is drawn into,
// and a table of handlers that turns the buttons' events into round
// controller operations. The round controller owns the screens through
// shared pointers; a screen's owner pointer does not own. A screen draws
// nothing and takes no pointer input itself: the round controller draws its
// layer and hands input to it. Keys come to the screen first: Enter presses
// the screen's first button, Escape goes back one screen, every other key
// goes on to the layer.

#include "framework/FloatRect.h"
#include "gui/GUIMessage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GameBase;
class GUIButton;
class GUILayer;
class GUIRoot;

class MenuScreen
{
public:
    virtual ~MenuScreen() = default;
    MenuScreen(const MenuScreen&) = delete;
    MenuScreen& operator=(const MenuScreen&) = delete;

    // Makes this screen's root the GUI manager's current one and raises the
    // application's cursor flag (the pointer itself is not touched).
    void activate();

    // Drains the GUI manager's event queue, oldest first. Each message goes
    // to the first handler whose key occurs in its sender name, keys taken
    // in byte order; a message matching no key is dropped.
    virtual void update();

    // A key press while this screen is current: a Windows virtual-key code
    // (only its low 15 bits count) and the engine's key-message modifier
    // bits. Enter first ends the entry of a focused edit field; a refused
    // entry keeps the screen (the field shows why), otherwise onEnter runs.
    // Escape runs onEscape. True when the key was taken.
    virtual bool keyDown(int key, std::uint32_t modifiers);

    const std::shared_ptr<GUILayer>& getLayer() const { return layer_; }
    const std::shared_ptr<GUIRoot>& getRoot() const { return root_; }
    // Canvas pixels: the title picture centred horizontally, 50 from the top.
    const engine::FloatRect& getTitleRect() const { return titleRect_; }

protected:
    using Handler = std::function<void(const GUIMessage&)>;

    explicit MenuScreen(GameBase* owner) : owner_(owner) {}

    // A fresh root made current, the layer read into it, the title
    // rectangle computed. False (after logging errorMessage) when the layout
    // does not load.
    bool load(const char* layoutPath, const char* errorMessage);

    void addHandler(const std::string& key, Handler handler) { handlers_[key] = std::move(handler); }

    // Plays a named GUI sound; silent when the GUI has no such sound.
    static void playSound(const char* name);

    // The way back from every menu to the title screen: the close sound, the
    // main menu state and the title screen's root made current. Needs an
    // owner.
    void returnToTitle();

    // What Enter does: press the first enabled, visible button of the
    // layout, as a click on it would.
    virtual bool onEnter();
    // What Escape does: press the first shown button whose name holds one
    // of escapeButtons_, tried in order; nothing when there is none.
    virtual bool onEscape();
    // Posts a press and a release under the button's name, with its click
    // sound, so its handler runs at the next update as after a click. False
    // for a missing, hidden or disabled button.
    bool pressButton(const GUIButton* button);
    // The first button of the layout (file order, inside dialogs too) whose
    // name contains key; nullptr when none does. An empty key matches any.
    const GUIButton* findButton(const std::string& key) const;
    // Ends the entry of every focused edit field; false when one refused it.
    bool commitFocusedFields();

    // The text a control's root holds; empty when the name is unknown.
    std::string controlText(const std::string& name) const;
    void setControlText(const std::string& name, const std::string& text);

    GameBase* owner_ = nullptr; // not owning
    std::shared_ptr<GUIRoot> root_;
    std::shared_ptr<GUILayer> layer_;
    engine::FloatRect titleRect_;
    // The handler keys Escape looks for: a result screen's "Exit" back to
    // the title, the "No" of a question on show, a "Cancel". The title
    // screen's own quit button ("Back") is never among them.
    std::vector<std::string> escapeButtons_ = {"Exit", "QuitNo", "Cancel"};

private:
    void dispatch(const GUIMessage& message);

    std::map<std::string, Handler> handlers_;
};

// How a round went for one shooter. The words are the results file's
// outcomes; the panel, the practice list and the file use the same one for
// the same event, and the screens show it translated.
enum class ShooterOutcome
{
    Hit,        // a time
    NoScore,    // a shot landed on the target, none where it scores
    NoShot,     // nothing landed on the target
    FalseStart, // fired before the target turned
    Cancelled,  // the round was ended with Escape
};
const char* outcomeWord(ShooterOutcome outcome);
// Shooter i's (0-based) outcome of the round the round controller shows.
ShooterOutcome shooterOutcome(const GameBase& drill, int shooter);

// The text of one recorded time in seconds: three decimals; empty for a
// negative value (-1 marks a shooter without a time).
std::string formatResultTime(float seconds);

// A place of the practice list: a time as above, the outcome word of a round
// without one (not yet translated), empty for a place not yet filled.
std::string formatPracticeEntry(float entry);
