#pragma once
// The one way the audio layer calls OpenAL: errors left pending by earlier
// calls are drained first, so the code read after the call belongs to it, and
// any error is fatal with a message that spells the call. A macro so that the
// report names the function that made the call.

#include "framework/Logger.h"

#include <AL/al.h>

namespace engine
{
namespace audio_detail
{
// With no current context alGetError reports an error on every call, so the
// drain must not wait for a zero that never comes.
inline void drainALErrors()
{
    for (int i = 0; i < 64 && alGetError() != AL_NO_ERROR; ++i)
    {
    }
}
} // namespace audio_detail
} // namespace engine

// text is a string literal: the call as the message shows it, such as
// "alSourcePlay(_alSource)"; ": %d" and the error code follow.
#define ENGINE_AL_CHECKED(call, text)                                                                        \
    do                                                                                                       \
    {                                                                                                        \
        ::engine::audio_detail::drainALErrors();                                                             \
        call;                                                                                                \
        const ALenum alError_ = alGetError();                                                                \
        if (alError_ != AL_NO_ERROR)                                                                         \
            ENGINE_ERROR(text ": %d", alError_);                                                             \
    } while (0)
