#pragma once
// Decoded sound data in OpenAL buffers, read from a WAV (RIFF PCM) or Ogg
// Vorbis file. A whole buffer holds the entire sound in one OpenAL buffer and
// is shared through a cache keyed by path; a streamed buffer is never shared,
// keeps its file open and refills three OpenAL buffers 48000 bytes at a time.
// Sources hold the references; the cache holds none.

#include "framework/Ref.h"

#include <AL/al.h>

#include <memory>
#include <string>

namespace engine
{

class Stream;

class AudioBuffer : public Ref
{
    friend class AudioSource;

public:
    // Bytes decoded per streamed chunk, and the most chunks a source queues.
    static constexpr unsigned int STREAMING_CHUNK_SIZE = 48000;
    static constexpr unsigned int STREAMING_BUFFER_COUNT = 3;

    // Loads the file at path (through FileSystem). A missing, unreadable or
    // unsupported file is fatal. Whole buffers come from the cache when the
    // same path was loaded before.
    static AudioBuffer* create(const char* path, bool streamed);

    // Decodes the next chunk of a streamed sound into alBuffer. At the end of
    // the data a looped sound wraps to its start. False when nothing was left
    // to give (and not looped) or the buffer has no stream state.
    bool streamData(ALuint alBuffer, bool looped);

    const std::string& getPath() const { return path_; }
    bool isStreamed() const { return streamed_; }

    // The number of STREAMING_CHUNK_SIZE chunks that hold the data; 0 when
    // the size was not recorded (whole buffers).
    unsigned int getChunksNeeded() const { return chunksNeeded_; }

private:
    struct StreamStateWav;
    struct StreamStateOgg;

    AudioBuffer(const char* path, const ALuint* buffers, bool streamed);
    ~AudioBuffer() override;
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    static bool loadWav(const char* path, Stream* stream, ALuint buffer, bool streamed,
                        StreamStateWav* streamState);
    static bool loadOgg(const char* path, Stream* stream, ALuint buffer, bool streamed,
                        StreamStateOgg* streamState);

    ALuint alBufferQueue_[STREAMING_BUFFER_COUNT] = {0, 0, 0};
    std::string path_;
    bool streamed_ = false;
    std::unique_ptr<Stream> fileStream_;
    std::unique_ptr<StreamStateWav> streamStateWav_;
    std::unique_ptr<StreamStateOgg> streamStateOgg_;
    unsigned int chunksNeeded_ = 0;
};

} // namespace engine
