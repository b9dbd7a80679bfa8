#pragma once
// The engine's connection to the sound device. The game owns one controller:
// it calls initialize during start-up (device, context), update every running
// frame (the listener's values reach OpenAL) and terminate during shut-down.
// The controller keeps, without references, the sources that have been
// played, and feeds the streamed ones from a background thread that starts
// only when the first streamed source plays. It owns no sources or buffers.

#include <AL/alc.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace engine
{

class AudioSource;

class AudioController
{
public:
    AudioController();
    ~AudioController();

    // Opens the default device and makes a context on it current. Every
    // failure is fatal.
    void initialize();

    // Stops and joins the streaming thread if it runs, then releases the
    // context and closes the device.
    void terminate();

    // Applies the game's listener to OpenAL. elapsedTime (milliseconds) is
    // not used; the signature matches the other engine controllers.
    void update(float elapsedTime);

    // Called by AudioSource::play: remembers the source and, for a streamed
    // one, hands it to the streaming thread (started on the first).
    void registerPlaying(AudioSource* source);

    // Called by the source's destructor, so the streaming thread never
    // touches a source that is going away.
    void unregisterPlaying(AudioSource* source);

    // The controller between its initialize and terminate, through which
    // sources register themselves; nullptr outside that span. Not owned.
    static AudioController* current();

private:
    AudioController(const AudioController&) = delete;
    AudioController& operator=(const AudioController&) = delete;

    void streamingThreadProc();

    ALCdevice* alcDevice_ = nullptr;
    ALCcontext* alcContext_ = nullptr;
    // Ordered by address; the sources are not owned and hold no references.
    std::set<AudioSource*> playingSources_;
    // The playing sources with streamed buffers; guarded by streamingMutex_.
    std::set<AudioSource*> streamingSources_;
    std::atomic<bool> streamingThreadActive_{true};
    std::unique_ptr<std::thread> streamingThread_;
    std::unique_ptr<std::mutex> streamingMutex_;
};

} // namespace engine
