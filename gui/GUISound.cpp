#include "gui/GUISound.h"

#include "framework/AudioSource.h"
#include "framework/FileSystem.h"
#include "log/Log.h"

#include <filesystem>
#include <system_error>

std::shared_ptr<GUISound> GUISound::create(const std::string& path)
{
    // The engine ends the process over a sound file it cannot load; a missing
    // GUI sound must fail the GUI's creation instead.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(engine::FileSystem::fullPath(path.c_str()), error))
    {
        logError("Unable to open sound '%s'.", path.c_str());
        return nullptr;
    }
    engine::AudioSource* source = engine::AudioSource::create(path.c_str(), false);
    if (!source)
        return nullptr;
    return std::shared_ptr<GUISound>(new GUISound(source));
}

GUISound::~GUISound()
{
    engine::safeDrop(_source);
}

void GUISound::play()
{
    if (_source)
        _source->play();
}
