#include "gui/GUISoundManager.h"

#include "gui/GUISound.h"

namespace
{

struct SoundEntry
{
    const char* name;
    const char* file;
};

// Every other name a control asks for stays silent on purpose.
const SoundEntry kSoundTable[] = {
    {"ClickSound", "UI_Click.wav"},
};

} // namespace

std::shared_ptr<GUISoundManager> GUISoundManager::create(const std::string& baseFolder)
{
    std::shared_ptr<GUISoundManager> manager(new GUISoundManager());
    for (const SoundEntry& entry : kSoundTable)
    {
        std::shared_ptr<GUISound> sound = GUISound::create(baseFolder + entry.file);
        if (!sound)
            return nullptr;
        manager->_sounds.emplace(entry.name, std::move(sound));
    }
    return manager;
}

void GUISoundManager::play(const std::string& name) const
{
    auto it = _sounds.find(name);
    if (it != _sounds.end() && it->second && it->second->getSource())
        it->second->play();
}

std::shared_ptr<GUISound> GUISoundManager::getSound(const std::string& name) const
{
    auto it = _sounds.find(name);
    return it == _sounds.end() ? nullptr : it->second;
}
