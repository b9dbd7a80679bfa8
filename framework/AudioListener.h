#pragma once
// The values OpenAL's listener takes every frame: gain, position, velocity and
// orientation (forward, then up). The game owns the one listener and makes it
// on first request; AudioController::update hands its values to OpenAL. The
// listener itself never touches OpenAL, so it may be changed at any time on
// the game's thread and takes effect on the next frame.

#include "framework/Vector3.h"

namespace engine
{

class Camera;

class AudioListener
{
public:
    AudioListener();
    ~AudioListener();

    // The game's listener (made on first request). Without a running game
    // there is no listener and the result is nullptr.
    static AudioListener* current();

    float getGain() const;
    void setGain(float gain);

    const Vector3& getPosition() const;
    void setPosition(const Vector3& position);
    void setPosition(float x, float y, float z);

    const Vector3& getVelocity() const;
    void setVelocity(const Vector3& velocity);
    void setVelocity(float x, float y, float z);

    // Six floats, forward then up, in the order OpenAL's AL_ORIENTATION takes.
    const float* getOrientation() const;
    void getOrientation(Vector3* forward, Vector3* up) const;
    void setOrientation(const Vector3& forward, const Vector3& up);
    void setOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY, float upZ);

    Vector3 getOrientationForward() const;
    Vector3 getOrientationUp() const;

    // A scene camera the listener follows. Not owned. The engine draws no
    // scenes, so nothing here moves the listener from it yet; it is kept so
    // a scene can attach itself without changing this interface.
    Camera* getCamera() const;
    void setCamera(Camera* camera);

private:
    AudioListener(const AudioListener&) = delete;
    AudioListener& operator=(const AudioListener&) = delete;

    float gain_ = 1.0f;
    Vector3 position_;
    Vector3 velocity_;
    float orientation_[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    Camera* camera_ = nullptr; // not owned
};

} // namespace engine
