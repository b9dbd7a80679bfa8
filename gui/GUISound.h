#pragma once
// One loaded GUI sound: an engine audio source, loaded whole (not streamed),
// with one reference held by the wrapper.

#include <memory>
#include <string>

namespace engine
{
class AudioSource;
}

class GUISound
{
public:
    // Empty when the file is missing or cannot be decoded.
    static std::shared_ptr<GUISound> create(const std::string& path);

    ~GUISound();
    GUISound(const GUISound&) = delete;
    GUISound& operator=(const GUISound&) = delete;

    void play();
    engine::AudioSource* getSource() const { return _source; }

private:
    explicit GUISound(engine::AudioSource* source) : _source(source) {}

    engine::AudioSource* _source = nullptr;
};
