#pragma once
// One playable sound: an OpenAL source around an AudioBuffer, with its gain,
// pitch, velocity and looping. Whoever calls create holds the source (Ref);
// the source holds one reference to its buffer, so sources made from the same
// whole file share one decoded buffer. A streamed source loops by refilling
// its queue on the controller's streaming thread, never by OpenAL looping.

#include "framework/Ref.h"
#include "framework/Vector3.h"

#include <AL/al.h>

namespace engine
{

class AudioBuffer;
class Properties;

class AudioSource : public Ref
{
    friend class AudioController;

public:
    enum State
    {
        INITIAL = 0,
        PLAYING = 1,
        PAUSED = 2,
        STOPPED = 3
    };

    // A source for a WAV or Ogg Vorbis file, or, when url contains ".audio",
    // for the "audio" namespace of that properties file. Load failures are
    // fatal; the result is never nullptr for a sound that loaded.
    static AudioSource* create(const char* url, bool streamed = false);

    // A source described by a properties namespace named "audio" (keys
    // "path", "streamed", "looped", "gain", "pitch", "velocity").
    static AudioSource* create(Properties* properties);

    // Starts the sound from its beginning, even when it already plays.
    void play();

    State getState() const;

    bool isLooped() const;
    void setLooped(bool looped);

    float getGain() const;
    void setGain(float gain);

    float getPitch() const;
    void setPitch(float pitch);

    const Vector3& getVelocity() const;
    void setVelocity(const Vector3& velocity);
    void setVelocity(float x, float y, float z);

    bool isStreamed() const;

    // The OpenAL source name, for callers that need a raw query.
    ALuint getALSource() const { return alSource_; }

    // Keeps a streamed source's queue filled; the streaming thread calls it
    // under the controller's streaming mutex. False when the source is not
    // playing or its data ran out.
    bool streamDataIfNeeded();

private:
    // Selects the create that reads a sound file and never a properties file.
    struct SoundFile
    {
    };

    static AudioSource* create(const char* path, bool streamed, SoundFile);

    AudioSource(AudioBuffer* buffer, ALuint source);
    ~AudioSource() override;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    ALuint alSource_ = 0;
    AudioBuffer* buffer_ = nullptr; // one reference
    bool looped_ = false;
    float gain_ = 1.0f;
    float pitch_ = 1.0f;
    Vector3 velocity_;
};

} // namespace engine
