#include "framework/AudioSource.h"

#include "framework/AudioBuffer.h"
#include "framework/AudioCheck.h"
#include "framework/AudioController.h"
#include "framework/Logger.h"
#include "framework/Properties.h"

#include <AL/alc.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace engine
{

AudioSource::AudioSource(AudioBuffer* buffer, ALuint source) : alSource_(source), buffer_(buffer)
{
    if (buffer_->isStreamed())
    {
        ENGINE_AL_CHECKED(alSourceQueueBuffers(alSource_, 1, &buffer_->alBufferQueue_[0]),
                          "alSourceQueueBuffers(_alSource, 1, &buffer->_alBufferQueue[0])");
    }
    else
    {
        ENGINE_AL_CHECKED(alSourcei(alSource_, AL_BUFFER, static_cast<ALint>(buffer_->alBufferQueue_[0])),
                          "alSourcei(_alSource, AL_BUFFER, buffer->_alBufferQueue[0])");
    }

    const ALfloat velocity[3] = {velocity_.x, velocity_.y, velocity_.z};
    ENGINE_AL_CHECKED(alSourcei(alSource_, AL_LOOPING, (looped_ && !isStreamed()) ? AL_TRUE : AL_FALSE),
                      "alSourcei(_alSource, AL_LOOPING, _looped && !isStreamed())");
    ENGINE_AL_CHECKED(alSourcef(alSource_, AL_PITCH, pitch_), "alSourcef(_alSource, AL_PITCH, _pitch)");
    ENGINE_AL_CHECKED(alSourcef(alSource_, AL_GAIN, gain_), "alSourcef(_alSource, AL_GAIN, _gain)");
    ENGINE_AL_CHECKED(alSourcefv(alSource_, AL_VELOCITY, velocity),
                      "alSourcefv(_alSource, AL_VELOCITY, (const ALfloat*)&_velocity)");
}

AudioSource::~AudioSource()
{
    // Out of the streaming set first, under the controller's lock, so the
    // streaming thread never refills a source that is being deleted.
    if (AudioController* controller = AudioController::current())
        controller->unregisterPlaying(this);

    // After the controller has closed the device the source went with it;
    // deleting it then could only fail.
    if (alcGetCurrentContext() != nullptr)
        ENGINE_AL_CHECKED(alDeleteSources(1, &alSource_), "alDeleteSources(1, &_alSource)");
    alSource_ = 0;

    safeDrop(buffer_);
}

AudioSource* AudioSource::create(const char* url, bool streamed)
{
    if (url == nullptr || std::strstr(url, ".audio") == nullptr)
        return create(url, streamed, SoundFile());

    Properties* properties = Properties::create(url);
    if (properties == nullptr)
        ENGINE_ERROR("Failed to create audio source from .audio file.");

    Properties* audio = properties->namespaceName()[0] != '\0' ? properties : properties->nextChild();
    AudioSource* source = create(audio);
    delete properties;
    return source;
}

AudioSource* AudioSource::create(const char* path, bool streamed, SoundFile)
{
    AudioBuffer* buffer = AudioBuffer::create(path, streamed);
    if (buffer == nullptr)
        return nullptr;

    ALuint alSource = 0;
    ENGINE_AL_CHECKED(alGenSources(1, &alSource), "alGenSources(1, &alSource)");
    return new AudioSource(buffer, alSource);
}

AudioSource* AudioSource::create(Properties* properties)
{
    if (properties == nullptr || std::strcmp(properties->namespaceName(), "audio") != 0)
        ENGINE_ERROR(
            "Failed to load audio source from properties object: must be non-null object and have namespace "
            "equal to 'audio'.");

    std::string path;
    if (!properties->getFilePath("path", &path))
        ENGINE_ERROR("Audio file failed to load; the file path was not specified.");

    const bool streamed = properties->hasKey("streamed") ? properties->getFlag("streamed") : false;

    // Straight to the sound file: a "path" that named another properties
    // file must not send creation round in circles.
    AudioSource* audio = create(path.c_str(), streamed, SoundFile());
    if (audio == nullptr)
        ENGINE_ERROR("Audio file '%s' failed to load properly.", path.c_str());

    if (properties->hasKey("looped"))
        audio->setLooped(properties->getFlag("looped"));
    if (properties->hasKey("gain"))
        audio->setGain(properties->getFloat("gain"));
    if (properties->hasKey("pitch"))
        audio->setPitch(properties->getFloat("pitch"));
    Vector3 velocity;
    if (properties->hasKey("velocity") && properties->getVec3("velocity", &velocity))
        audio->setVelocity(velocity);

    return audio;
}

void AudioSource::play()
{
    ENGINE_AL_CHECKED(alSourcePlay(alSource_), "alSourcePlay(_alSource)");

    if (AudioController* controller = AudioController::current())
        controller->registerPlaying(this);
}

AudioSource::State AudioSource::getState() const
{
    ALint state = AL_INITIAL;
    ENGINE_AL_CHECKED(alGetSourcei(alSource_, AL_SOURCE_STATE, &state),
                      "alGetSourcei(_alSource, AL_SOURCE_STATE, &state)");
    switch (state)
    {
    case AL_PLAYING:
        return PLAYING;
    case AL_PAUSED:
        return PAUSED;
    case AL_STOPPED:
        return STOPPED;
    default:
        return INITIAL;
    }
}

bool AudioSource::isLooped() const
{
    return looped_;
}

void AudioSource::setLooped(bool looped)
{
    // A streamed source loops by wrapping its file when it refills; OpenAL
    // looping would replay only the chunks currently queued.
    ENGINE_AL_CHECKED(alSourcei(alSource_, AL_LOOPING, (looped && !isStreamed()) ? AL_TRUE : AL_FALSE),
                      "alSourcei(_alSource, AL_LOOPING, (looped && !isStreamed()) ? AL_TRUE : AL_FALSE)");
    looped_ = looped;
}

float AudioSource::getGain() const
{
    return gain_;
}

void AudioSource::setGain(float gain)
{
    ENGINE_AL_CHECKED(alSourcef(alSource_, AL_GAIN, gain), "alSourcef(_alSource, AL_GAIN, gain)");
    gain_ = gain;
}

float AudioSource::getPitch() const
{
    return pitch_;
}

void AudioSource::setPitch(float pitch)
{
    ENGINE_AL_CHECKED(alSourcef(alSource_, AL_PITCH, pitch), "alSourcef(_alSource, AL_PITCH, pitch)");
    pitch_ = pitch;
}

const Vector3& AudioSource::getVelocity() const
{
    return velocity_;
}

void AudioSource::setVelocity(const Vector3& velocity)
{
    const ALfloat values[3] = {velocity.x, velocity.y, velocity.z};
    ENGINE_AL_CHECKED(alSourcefv(alSource_, AL_VELOCITY, values),
                      "alSourcefv(_alSource, AL_VELOCITY, (ALfloat*)&velocity)");
    velocity_ = velocity;
}

void AudioSource::setVelocity(float x, float y, float z)
{
    setVelocity(Vector3(x, y, z));
}

bool AudioSource::isStreamed() const
{
    return buffer_ != nullptr && buffer_->isStreamed();
}

bool AudioSource::streamDataIfNeeded()
{
    if (getState() != PLAYING)
        return false;

    ALint queuedBuffers = 0;
    ENGINE_AL_CHECKED(alGetSourcei(alSource_, AL_BUFFERS_QUEUED, &queuedBuffers),
                      "alGetSourcei(_alSource, AL_BUFFERS_QUEUED, &queuedBuffers)");

    // A looped sound never runs out of data, so it keeps all three buffers
    // busy even when it fits in fewer chunks; with one or two buffers a short
    // loop would drain its queue between two refill rounds and stop.
    const unsigned int chunksNeeded = buffer_->getChunksNeeded();
    const unsigned int limit = (looped_ && chunksNeeded > 0)
                                   ? AudioBuffer::STREAMING_BUFFER_COUNT
                                   : std::min(chunksNeeded, AudioBuffer::STREAMING_BUFFER_COUNT);

    if (queuedBuffers >= 0 && static_cast<unsigned int>(queuedBuffers) < limit)
    {
        for (unsigned int i = static_cast<unsigned int>(queuedBuffers); i < limit; ++i)
        {
            if (!buffer_->streamData(buffer_->alBufferQueue_[i], looped_))
                return false;
            ENGINE_AL_CHECKED(alSourceQueueBuffers(alSource_, 1, &buffer_->alBufferQueue_[i]),
                              "alSourceQueueBuffers(_alSource, 1, &_buffer->_alBufferQueue[queuedBuffers])");
        }
        return true;
    }

    ALint processedBuffers = 0;
    ENGINE_AL_CHECKED(alGetSourcei(alSource_, AL_BUFFERS_PROCESSED, &processedBuffers),
                      "alGetSourcei(_alSource, AL_BUFFERS_PROCESSED, &processedBuffers)");
    for (ALint i = 0; i < processedBuffers; ++i)
    {
        ALuint bufferID = 0;
        ENGINE_AL_CHECKED(alSourceUnqueueBuffers(alSource_, 1, &bufferID),
                          "alSourceUnqueueBuffers(_alSource, 1, &bufferID)");
        if (!buffer_->streamData(bufferID, looped_))
            return false;
        ENGINE_AL_CHECKED(alSourceQueueBuffers(alSource_, 1, &bufferID),
                          "alSourceQueueBuffers(_alSource, 1, &bufferID)");
    }
    return true;
}

} // namespace engine
