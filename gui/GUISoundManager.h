#pragma once
// Named GUI sounds. The table is built into the program ("ClickSound" is
// "UI_Click.wav" below the GUI base folder); every other name controls ask for
// ("DisabledClickSound", "RadioClickSound", "EditClickSound", "DisableSound",
// "StartSound", "CloseSound") is deliberately silent. Owned by the GUI manager.

#include <map>
#include <memory>
#include <string>

class GUISound;

class GUISoundManager
{
public:
    // Loads every table sound from baseFolder (prepended as it stands). Empty
    // when any of them fails to load.
    static std::shared_ptr<GUISoundManager> create(const std::string& baseFolder);

    // Plays the named sound; a name that is not held does nothing and reports
    // nothing.
    void play(const std::string& name) const;

    bool holds(const std::string& name) const { return _sounds.count(name) != 0; }
    std::shared_ptr<GUISound> getSound(const std::string& name) const;

private:
    GUISoundManager() = default;

    std::map<std::string, std::shared_ptr<GUISound>> _sounds;
};
