#include "framework/AudioBuffer.h"

#include "framework/AudioCheck.h"
#include "framework/FileSystem.h"
#include "framework/Logger.h"
#include "framework/Stream.h"

#include <AL/alc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// Sections: stream states and the cache; create and delete; WAV; Ogg Vorbis;
// streaming.

namespace engine
{

// ---------------------------------------------------------------------------
// Stream states and the cache
// ---------------------------------------------------------------------------

struct AudioBuffer::StreamStateWav
{
    long dataStart = 0;    // file position of the first data byte
    uint32_t dataSize = 0; // bytes in the data chunk
    ALenum format = 0;
    ALsizei frequency = 0;
};

struct AudioBuffer::StreamStateOgg
{
    ogg_int64_t dataStart = 0; // PCM sample position of the first sample
    uint64_t dataSize = 0;     // bytes of 16-bit PCM
    ALenum format = 0;
    ALsizei frequency = 0;
    OggVorbis_File* oggFile = nullptr; // owned, open while streamed
};

namespace
{
// Whole buffers by load order, without references: a buffer removes itself
// when it is deleted. Touched only on the game's thread.
std::vector<AudioBuffer*> bufferCache;

// The one area streamed chunks are decoded into before OpenAL copies them;
// only the streaming thread fills it.
char streamingArea[AudioBuffer::STREAMING_CHUNK_SIZE];

uint16_t readLE16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t readLE32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Bytes between the stream's position and its end; 0 when the position is
// unknown or already past the end.
uint64_t bytesLeft(Stream* stream)
{
    const long position = stream->position();
    const size_t length = stream->length();
    if (position < 0 || static_cast<uint64_t>(position) >= length)
        return 0;
    return length - static_cast<uint64_t>(position);
}

// vorbisfile reads through these so Ogg data comes from an engine stream like
// every other resource.
size_t oggRead(void* ptr, size_t size, size_t count, void* source)
{
    return static_cast<Stream*>(source)->read(ptr, size, count);
}

int oggSeek(void* source, ogg_int64_t offset, int origin)
{
    if (offset < LONG_MIN || offset > LONG_MAX)
        return -1;
    return static_cast<Stream*>(source)->seek(static_cast<long>(offset), origin) ? 0 : -1;
}

int oggClose(void* source)
{
    static_cast<Stream*>(source)->close();
    return 0;
}

long oggTell(void* source)
{
    return static_cast<Stream*>(source)->position();
}

const ov_callbacks oggCallbacks = {oggRead, oggSeek, oggClose, oggTell};

// One ov_read call into out; the decoder gives 16-bit signed little-endian
// samples. Returns the bytes decoded, 0 at the end, negative on an error.
long decodeOgg(OggVorbis_File* oggFile, char* out, size_t capacity)
{
    const int request = static_cast<int>(std::min<size_t>(capacity, 4096));
    int section = 0;
    return ov_read(oggFile, out, request, 0, 2, 1, &section);
}
} // namespace

// ---------------------------------------------------------------------------
// Create and delete
// ---------------------------------------------------------------------------

AudioBuffer::AudioBuffer(const char* path, const ALuint* buffers, bool streamed)
    : path_(path), streamed_(streamed)
{
    for (unsigned int i = 0; i < STREAMING_BUFFER_COUNT; ++i)
        alBufferQueue_[i] = buffers[i];
}

AudioBuffer::~AudioBuffer()
{
    if (streamStateOgg_ && streamStateOgg_->oggFile != nullptr)
    {
        ov_clear(streamStateOgg_->oggFile);
        delete streamStateOgg_->oggFile;
        streamStateOgg_->oggFile = nullptr;
    }

    if (!streamed_)
    {
        auto found = std::find(bufferCache.begin(), bufferCache.end(), this);
        if (found != bufferCache.end())
            bufferCache.erase(found);
    }

    // Once the controller has closed the device its buffers are gone too.
    const bool haveContext = alcGetCurrentContext() != nullptr;
    for (unsigned int i = 0; i < STREAMING_BUFFER_COUNT; ++i)
    {
        if (alBufferQueue_[i] != 0 && haveContext)
            ENGINE_AL_CHECKED(alDeleteBuffers(1, &alBufferQueue_[i]),
                              "alDeleteBuffers(1, &_alBufferQueue[i])");
        alBufferQueue_[i] = 0;
    }
}

AudioBuffer* AudioBuffer::create(const char* path, bool streamed)
{
    if (path == nullptr)
        path = "";

    if (!streamed)
    {
        for (AudioBuffer* buffer : bufferCache)
        {
            if (buffer->path_ == path)
            {
                buffer->retain();
                return buffer;
            }
        }
    }

    ALuint alBuffer[STREAMING_BUFFER_COUNT] = {0, 0, 0};
    const unsigned int bufferCount = streamed ? STREAMING_BUFFER_COUNT : 1;
    for (unsigned int i = 0; i < bufferCount; ++i)
        ENGINE_AL_CHECKED(alGenBuffers(1, &alBuffer[i]), "alGenBuffers(1, &alBuffer[i])");

    std::string reason;
    std::unique_ptr<Stream> stream(
        FileSystem::openStream(path, FileSystem::READ, os::soundFileLimit, &reason));
    if (!stream || !stream->canRead())
    {
        if (reason.empty())
            ENGINE_ERROR("Failed to load audio file %s.", path);
        ENGINE_ERROR("Failed to load audio file %s: it %s.", path, reason.c_str());
    }

    unsigned char header[12];
    if (stream->read(header, 1, sizeof(header)) != sizeof(header))
        ENGINE_ERROR("Invalid header for audio file %s.", path);

    std::unique_ptr<StreamStateWav> streamStateWav;
    std::unique_ptr<StreamStateOgg> streamStateOgg;
    bool loaded = false;
    if (std::memcmp(header, "RIFF", 4) == 0)
    {
        streamStateWav.reset(new StreamStateWav());
        loaded = loadWav(path, stream.get(), alBuffer[0], streamed, streamStateWav.get());
    }
    else if (std::memcmp(header, "OggS", 4) == 0)
    {
        streamStateOgg.reset(new StreamStateOgg());
        loaded = loadOgg(path, stream.get(), alBuffer[0], streamed, streamStateOgg.get());
    }
    else
    {
        ENGINE_ERROR("Unsupported audio file: %s", path);
    }

    if (!loaded)
    {
        for (unsigned int i = 0; i < bufferCount; ++i)
            alDeleteBuffers(1, &alBuffer[i]);
        return nullptr;
    }

    AudioBuffer* buffer = new AudioBuffer(path, alBuffer, streamed);
    // A streamed sound reads on from its file. A whole one is done with it:
    // kept open, the file would stay locked on Windows for the buffer's life
    // (an update could not replace it).
    if (streamed)
        buffer->fileStream_ = std::move(stream);

    // 64-bit arithmetic: a data size near 4 GiB must not wrap the rounding.
    uint64_t dataSize = 0;
    if (streamStateWav)
        dataSize = streamStateWav->dataSize;
    else if (streamStateOgg)
        dataSize = streamStateOgg->dataSize;
    buffer->chunksNeeded_ = static_cast<unsigned int>(
        std::min<uint64_t>((dataSize + STREAMING_CHUNK_SIZE - 1) / STREAMING_CHUNK_SIZE, UINT_MAX));

    buffer->streamStateWav_ = std::move(streamStateWav);
    buffer->streamStateOgg_ = std::move(streamStateOgg);

    if (!streamed)
        bufferCache.push_back(buffer);
    return buffer;
}

// ---------------------------------------------------------------------------
// WAV
// ---------------------------------------------------------------------------

bool AudioBuffer::loadWav(const char* path, Stream* stream, ALuint buffer, bool streamed,
                          StreamStateWav* streamState)
{
    unsigned char data[12];

    if (stream->read(data, 1, 8) != 8 || std::memcmp(data, "fmt ", 4) != 0)
        ENGINE_ERROR("Failed to verify the magic value for the wave file format (%s).", path);
    const uint32_t sectionSize = readLE32(data + 4);

    if (stream->read(data, 1, 2) != 2 || readLE16(data) != 1)
        ENGINE_ERROR("Unsupported audio file format (must be a valid PCM format) (%s).", path);

    if (stream->read(data, 1, 2) != 2)
        ENGINE_ERROR("Failed to read the wave file's channel count (%s).", path);
    const unsigned int channels = readLE16(data);

    if (stream->read(data, 1, 4) != 4)
        ENGINE_ERROR("Failed to read the wave file's sample frequency (%s).", path);
    const uint32_t frequency = readLE32(data);

    if (stream->read(data, 1, 6) != 6)
        ENGINE_ERROR("Failed to read past the wave file's block size and bytes-per-second (%s).", path);

    if (stream->read(data, 1, 2) != 2)
        ENGINE_ERROR("Failed to read the wave file's bit depth (%s).", path);
    const unsigned int bits = readLE16(data);

    // Channel counts other than one and two leave no format; OpenAL then
    // refuses the upload below with its own error.
    ALenum format = 0;
    if (bits == 8)
    {
        if (channels == 1)
            format = AL_FORMAT_MONO8;
        else if (channels == 2)
            format = AL_FORMAT_STEREO8;
    }
    else if (bits == 16)
    {
        if (channels == 1)
            format = AL_FORMAT_MONO16;
        else if (channels == 2)
            format = AL_FORMAT_STEREO16;
    }
    else
    {
        ENGINE_ERROR("Incompatible wave file format: (%d, %d) (%s)", static_cast<int>(channels),
                     static_cast<int>(bits), path);
    }

    // The extension of a longer fmt chunk is discarded a piece at a time, so
    // any length fits the small area without writing past it.
    if (sectionSize > 16)
    {
        uint32_t extra = sectionSize - 16;
        while (extra > 0)
        {
            const size_t piece = std::min<uint32_t>(extra, sizeof(data));
            if (stream->read(data, 1, piece) != piece)
                ENGINE_ERROR("Failed to read extension size from wave file (%s).", path);
            extra -= static_cast<uint32_t>(piece);
        }
    }

    if (stream->eof())
        ENGINE_ERROR("Failed to load wave file; file appears to have no data (%s).", path);

    uint32_t dataSize = 0;
    for (;;)
    {
        if (stream->read(data, 1, 4) != 4)
            ENGINE_ERROR("Failed to read next section type from wave file (%s).", path);

        if (std::memcmp(data, "data", 4) == 0)
        {
            if (stream->read(data, 1, 4) != 4)
                ENGINE_ERROR("Failed to read size of data section from wave file (%s).", path);
            dataSize = readLE32(data);
            break;
        }

        // The identifier is printed as text; a zero after it ends it there.
        char identifier[5];
        std::memcpy(identifier, data, 4);
        identifier[4] = '\0';

        if (stream->read(data, 1, 4) != 4)
            ENGINE_ERROR("Failed to read size of '%s' chunk from wave file (%s).", identifier, path);
        const uint32_t chunkSize = readLE32(data);

        if (!stream->seek(static_cast<long>(chunkSize), SEEK_CUR))
            ENGINE_ERROR("Failed to seek past '%s' chunk in wave file (%s).", identifier, path);

        if (stream->eof())
            ENGINE_ERROR("Failed to load wave file; file appears to have no data (%s).", path);
    }

    if (streamed)
    {
        streamState->dataStart = stream->position();
        streamState->dataSize = dataSize;
        streamState->format = format;
        streamState->frequency = static_cast<ALsizei>(frequency);
    }

    uint32_t amount = dataSize;
    if (streamed)
        amount = std::min<uint32_t>(amount, STREAMING_CHUNK_SIZE);

    // A data size larger than what the file still holds is a short read;
    // refusing it before the allocation keeps a lying header from asking for
    // gigabytes.
    if (amount > bytesLeft(stream))
        ENGINE_ERROR("Failed to load wave file; file is missing data (%s).", path);

    std::vector<char> samples(amount);
    if (amount > 0 && stream->read(samples.data(), 1, amount) != amount)
        ENGINE_ERROR("Failed to load wave file; file is missing data (%s).", path);

    ENGINE_AL_CHECKED(alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(amount),
                                   static_cast<ALsizei>(frequency)),
                      "alBufferData(buffer, format, data, dataSize, frequency)");
    return true;
}

// ---------------------------------------------------------------------------
// Ogg Vorbis
// ---------------------------------------------------------------------------

bool AudioBuffer::loadOgg(const char* path, Stream* stream, ALuint buffer, bool streamed,
                          StreamStateOgg* streamState)
{
    stream->rewind();

    std::unique_ptr<OggVorbis_File> oggFile(new OggVorbis_File());
    if (ov_open_callbacks(stream, oggFile.get(), nullptr, 0, oggCallbacks) < 0)
        ENGINE_ERROR("Failed to open ogg file (%s).", path);

    vorbis_info* info = ov_info(oggFile.get(), -1);
    const ALenum format = (info->channels == 1) ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    const ogg_int64_t totalSamples = ov_pcm_total(oggFile.get(), -1);
    const uint64_t size =
        totalSamples > 0 ? static_cast<uint64_t>(totalSamples) * static_cast<uint64_t>(info->channels) * 2u
                         : 0u;

    if (streamed)
    {
        streamState->dataStart = ov_pcm_tell(oggFile.get());
        streamState->format = format;
        streamState->dataSize = size;
        streamState->frequency = static_cast<ALsizei>(info->rate);
    }

    // OpenAL takes at most INT_MAX bytes in one upload; a streamed sound
    // decodes one chunk now.
    uint64_t amount = std::min<uint64_t>(size, static_cast<uint64_t>(INT_MAX & ~3));
    if (streamed)
        amount = std::min<uint64_t>(amount, STREAMING_CHUNK_SIZE);

    // The sample count comes from the file's last page and may lie, so the
    // memory grows with what really decodes instead of being taken up front.
    std::vector<char> data;
    data.reserve(static_cast<size_t>(std::min<uint64_t>(amount, 1u << 24)));
    char piece[4096];
    while (data.size() < amount)
    {
        const long decoded =
            decodeOgg(oggFile.get(), piece, std::min<uint64_t>(sizeof(piece), amount - data.size()));
        if (decoded < 0)
            ENGINE_ERROR("Failed to read ogg file; file is missing data (%s).", path);
        if (decoded == 0)
            break;
        data.insert(data.end(), piece, piece + decoded);
    }

    if (data.empty())
        ENGINE_ERROR("Filed to read ogg file; unable to read any data (%s).", path);

    ENGINE_AL_CHECKED(alBufferData(buffer, format, data.data(), static_cast<ALsizei>(data.size()),
                                   static_cast<ALsizei>(info->rate)),
                      "alBufferData(buffer, format, data, size, info->rate)");

    if (streamed)
        streamState->oggFile = oggFile.release();
    else
        ov_clear(oggFile.get());
    return true;
}

// ---------------------------------------------------------------------------
// Streaming
// ---------------------------------------------------------------------------

bool AudioBuffer::streamData(ALuint buffer, bool looped)
{
    if (streamStateWav_)
    {
        StreamStateWav* state = streamStateWav_.get();
        Stream* stream = fileStream_.get();
        const uint64_t dataEnd = static_cast<uint64_t>(state->dataStart) + state->dataSize;

        // Reads stop at the end of the data chunk: whatever follows it in the
        // file (a LIST chunk, padding) is not sound and must not be played.
        // They also keep to whole sample frames, since OpenAL refuses a
        // partial one and that would end the program in mid-play.
        const uint64_t frameSize = (state->format == AL_FORMAT_STEREO16) ? 4
                                   : (state->format == AL_FORMAT_MONO16 || state->format == AL_FORMAT_STEREO8)
                                       ? 2
                                       : 1;
        auto readChunk = [&]() -> size_t
        {
            const long position = stream->position();
            if (position < state->dataStart || static_cast<uint64_t>(position) >= dataEnd)
                return 0;
            uint64_t wanted =
                std::min<uint64_t>(STREAMING_CHUNK_SIZE, dataEnd - static_cast<uint64_t>(position));
            wanted -= wanted % frameSize;
            if (wanted == 0)
                return 0;
            const size_t bytesRead = stream->read(streamingArea, 1, static_cast<size_t>(wanted));
            return bytesRead - bytesRead % frameSize;
        };

        size_t bytesRead = readChunk();
        if (bytesRead < STREAMING_CHUNK_SIZE && looped)
        {
            stream->seek(state->dataStart, SEEK_SET);
            // A chunk boundary exactly at the end of the data gives nothing;
            // the wrapped start fills this buffer instead of leaving it stale.
            if (bytesRead == 0)
                bytesRead = readChunk();
        }
        if (bytesRead == 0)
            return looped;

        ENGINE_AL_CHECKED(alBufferData(buffer, state->format, streamingArea, static_cast<ALsizei>(bytesRead),
                                       state->frequency),
                          "alBufferData(buffer, _streamStateWav->format, buffers, bytesRead, "
                          "_streamStateWav->frequency)");
        return true;
    }

    if (streamStateOgg_ && streamStateOgg_->oggFile != nullptr)
    {
        StreamStateOgg* state = streamStateOgg_.get();
        auto decodeChunk = [&]() -> size_t
        {
            size_t filled = 0;
            while (filled < STREAMING_CHUNK_SIZE)
            {
                const long decoded =
                    decodeOgg(state->oggFile, streamingArea + filled, STREAMING_CHUNK_SIZE - filled);
                if (decoded <= 0)
                    break;
                filled += static_cast<size_t>(decoded);
            }
            return filled;
        };

        size_t bytesRead = decodeChunk();
        if (bytesRead < STREAMING_CHUNK_SIZE && looped)
        {
            ov_pcm_seek(state->oggFile, state->dataStart);
            if (bytesRead == 0)
                bytesRead = decodeChunk();
        }
        if (bytesRead == 0)
            return looped;

        ENGINE_AL_CHECKED(alBufferData(buffer, state->format, streamingArea, static_cast<ALsizei>(bytesRead),
                                       state->frequency),
                          "alBufferData(buffer, _streamStateOgg->format, buffers, bytesRead, "
                          "_streamStateOgg->frequency)");
        return true;
    }

    return false;
}

} // namespace engine
