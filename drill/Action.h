#pragma once
// One pre-rendered frame sequence: the index file "Actions/<name>.info" and
// the frame file "Actions/<name>.anim". The index is read and checked once at
// creation; frames are read one at a time, on demand, straight into the
// caller's RGBA buffer (bottom row first). The frame file stays open for the
// life of the Action. Nothing is cached: the targets' own buffers are the
// only copies of a decoded frame. Shared by every target through the
// ActionManager.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class File;

class Action
{
public:
    // Opens "Actions/" + name + ".info" and ".anim". Empty pointer (after
    // the log lines) when the index is missing, short or describes frames
    // that cannot be in the frame file, or the frame file cannot be opened.
    static std::shared_ptr<Action> create(const std::string& name);

    ~Action();

    // Reads frame `frame` into `destination`, which holds frameBytes()
    // bytes. False for a frame number outside 0..count()-1, a frame that
    // cannot be read or does not decode to a whole frame; the destination
    // is then left as it was.
    bool readFrame(std::int32_t frame, std::uint8_t* destination);

    // The same into a buffer of frameBytes() bytes, without a copy: the
    // frame is decoded into a spare buffer of the Action's, which is swapped
    // with `pixels` only when the whole frame arrived. On failure `pixels`
    // is left as it was (and must hold frameBytes() bytes, else false).
    bool readFrame(std::int32_t frame, std::vector<std::uint8_t>& pixels);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::int32_t count() const { return count_; }
    // width × height × 4, the size of one uncompressed frame.
    std::size_t frameBytes() const { return frameBytes_; }

    // True when frame `frame` is stored compressed (its stored size differs
    // from frameBytes()); false also for a frame number out of range.
    bool isCompressed(std::int32_t frame) const;

    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

private:
    Action() = default;

    // Reads frame `frame` into spare_, sized on first use; false when it
    // could not be read whole.
    bool readIntoSpare(std::int32_t frame);

    struct FrameEntry
    {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        bool compressed = false;
        bool valid = false;
    };

    std::shared_ptr<File> anim_;
    std::int32_t animBytes_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t count_ = 0;
    std::size_t frameBytes_ = 0;
    // The stored bytes of one compressed frame (at most frameBytes_; left
    // uninitialised, so only the part that frames use is ever touched).
    std::unique_ptr<std::uint8_t[]> scratch_;
    // Where frames are read to before they are handed over whole.
    std::vector<std::uint8_t> spare_;
    std::vector<FrameEntry> frames_;
};
