#include "framework/AudioListener.h"

#include "framework/Game.h"

namespace engine
{

AudioListener::AudioListener() = default;

AudioListener::~AudioListener() = default;

AudioListener* AudioListener::current()
{
    // The game makes its listener on this first request.
    Game* game = Game::current();
    return game != nullptr ? game->audioListener() : nullptr;
}

float AudioListener::getGain() const
{
    return gain_;
}

void AudioListener::setGain(float gain)
{
    gain_ = gain;
}

const Vector3& AudioListener::getPosition() const
{
    return position_;
}

void AudioListener::setPosition(const Vector3& position)
{
    position_ = position;
}

void AudioListener::setPosition(float x, float y, float z)
{
    position_ = Vector3(x, y, z);
}

const Vector3& AudioListener::getVelocity() const
{
    return velocity_;
}

void AudioListener::setVelocity(const Vector3& velocity)
{
    velocity_ = velocity;
}

void AudioListener::setVelocity(float x, float y, float z)
{
    velocity_ = Vector3(x, y, z);
}

const float* AudioListener::getOrientation() const
{
    return orientation_;
}

void AudioListener::getOrientation(Vector3* forward, Vector3* up) const
{
    if (forward != nullptr)
        *forward = getOrientationForward();
    if (up != nullptr)
        *up = getOrientationUp();
}

void AudioListener::setOrientation(const Vector3& forward, const Vector3& up)
{
    setOrientation(forward.x, forward.y, forward.z, up.x, up.y, up.z);
}

void AudioListener::setOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY,
                                   float upZ)
{
    orientation_[0] = forwardX;
    orientation_[1] = forwardY;
    orientation_[2] = forwardZ;
    orientation_[3] = upX;
    orientation_[4] = upY;
    orientation_[5] = upZ;
}

Vector3 AudioListener::getOrientationForward() const
{
    return Vector3(orientation_[0], orientation_[1], orientation_[2]);
}

Vector3 AudioListener::getOrientationUp() const
{
    return Vector3(orientation_[3], orientation_[4], orientation_[5]);
}

Camera* AudioListener::getCamera() const
{
    return camera_;
}

void AudioListener::setCamera(Camera* camera)
{
    camera_ = camera;
}

} // namespace engine
