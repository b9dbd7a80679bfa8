#include "framework/AudioController.h"

#include "framework/AudioCheck.h"
#include "framework/AudioListener.h"
#include "framework/AudioSource.h"
#include "framework/Logger.h"

#include <AL/al.h>

#include <chrono>

namespace engine
{

namespace
{
// Not owned: the controller sets itself here for the span in which it has a
// device, so sources can register without reaching for the game.
AudioController* currentController = nullptr;

// How long the streaming thread waits between refill rounds. Three 48000-byte
// chunks last at least a quarter second, so 50 ms never lets a queue run dry.
constexpr std::chrono::milliseconds STREAMING_PERIOD(50);
} // namespace

AudioController::AudioController() = default;

AudioController::~AudioController()
{
    // A controller dropped without terminate must still join its thread;
    // destroying a joinable std::thread would abort the process.
    if (alcDevice_ != nullptr || streamingThread_)
        terminate();
}

AudioController* AudioController::current()
{
    return currentController;
}

void AudioController::initialize()
{
    alcDevice_ = alcOpenDevice(nullptr);
    if (alcDevice_ == nullptr)
    {
        // OpenAL gives no reason for a failed open; which device it tried
        // is the most it can say.
        const ALCchar* wanted = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
        ENGINE_ERROR("Unable to open OpenAL device: no sound output could be opened (default device: %s).",
                     wanted != nullptr && wanted[0] != '\0' ? wanted : "none");
    }

    alcContext_ = alcCreateContext(alcDevice_, nullptr);
    ALCenum error = alcGetError(alcDevice_);
    if (alcContext_ == nullptr || error != ALC_NO_ERROR)
    {
        alcCloseDevice(alcDevice_);
        alcDevice_ = nullptr;
        ENGINE_ERROR("Unable to create OpenAL context. Error: %d", error);
    }

    alcMakeContextCurrent(alcContext_);
    error = alcGetError(alcDevice_);
    if (error != ALC_NO_ERROR)
        ENGINE_ERROR("Unable to make OpenAL context current. Error: %d", error);

    streamingMutex_.reset(new std::mutex());
    // A controller started again after terminate gets a streaming thread
    // that runs, not one that sees the old stop request and ends at once.
    streamingThreadActive_ = true;
    currentController = this;
}

void AudioController::terminate()
{
    if (streamingThread_)
    {
        streamingThreadActive_ = false;
        streamingThread_->join();
        streamingThread_.reset();
    }
    // Nothing plays without a device; a later initialize starts from empty
    // sets, so its first streamed source starts the thread again.
    playingSources_.clear();
    streamingSources_.clear();

    if (alcDevice_ != nullptr)
    {
        alcMakeContextCurrent(nullptr);
        if (alcContext_ != nullptr)
        {
            alcDestroyContext(alcContext_);
            alcContext_ = nullptr;
        }
        alcCloseDevice(alcDevice_);
        alcDevice_ = nullptr;
    }

    if (currentController == this)
        currentController = nullptr;
}

void AudioController::update(float elapsedTime)
{
    (void)elapsedTime;

    AudioListener* listener = AudioListener::current();
    if (listener == nullptr)
        return;

    // OpenAL reads the vectors as plain float arrays; copies keep that
    // independent of how Vector3 lays out its members.
    const Vector3& velocity = listener->getVelocity();
    const Vector3& position = listener->getPosition();
    const ALfloat velocityValues[3] = {velocity.x, velocity.y, velocity.z};
    const ALfloat positionValues[3] = {position.x, position.y, position.z};

    ENGINE_AL_CHECKED(alListenerf(AL_GAIN, listener->getGain()), "alListenerf(AL_GAIN, listener->getGain())");
    ENGINE_AL_CHECKED(alListenerfv(AL_ORIENTATION, listener->getOrientation()),
                      "alListenerfv(AL_ORIENTATION, (ALfloat*)listener->getOrientation())");
    ENGINE_AL_CHECKED(alListenerfv(AL_VELOCITY, velocityValues),
                      "alListenerfv(AL_VELOCITY, (ALfloat*)&listener->getVelocity())");
    ENGINE_AL_CHECKED(alListenerfv(AL_POSITION, positionValues),
                      "alListenerfv(AL_POSITION, (ALfloat*)&listener->getPosition())");
}

void AudioController::registerPlaying(AudioSource* source)
{
    if (source == nullptr || playingSources_.count(source) != 0)
        return;
    playingSources_.insert(source);

    if (!source->isStreamed() || !streamingMutex_)
        return;

    const bool startThread = streamingSources_.empty() && !streamingThread_;
    {
        std::lock_guard<std::mutex> lock(*streamingMutex_);
        streamingSources_.insert(source);
    }
    if (startThread)
        streamingThread_.reset(new std::thread(&AudioController::streamingThreadProc, this));
}

void AudioController::unregisterPlaying(AudioSource* source)
{
    auto found = playingSources_.find(source);
    if (found == playingSources_.end())
        return;
    playingSources_.erase(found);

    if (source->isStreamed() && streamingMutex_)
    {
        std::lock_guard<std::mutex> lock(*streamingMutex_);
        streamingSources_.erase(source);
    }
}

void AudioController::streamingThreadProc()
{
    if (!streamingThreadActive_)
        return;

    bool active = true;
    while (active)
    {
        // Read before the round, so the round that sees the flag cleared is
        // the last one and terminate waits at most one period.
        active = streamingThreadActive_;
        {
            std::lock_guard<std::mutex> lock(*streamingMutex_);
            for (AudioSource* source : streamingSources_)
                source->streamDataIfNeeded();
        }
        std::this_thread::sleep_for(STREAMING_PERIOD);
    }
}

} // namespace engine
