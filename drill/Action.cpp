#include "drill/Action.h"

#include "config/File.h"
#include "drill/FastLZ.h"
#include "log/Log.h"
#include "os/ReadLimits.h"

#include <cstring>
#include <new>

namespace
{

// The largest frame accepted, 4096 x 4096 pixels. Target frames are far
// smaller; the bound keeps a damaged index from asking for gigabytes.
constexpr std::int64_t kMaxFrameBytes = std::int64_t(4096) * 4096 * 4;
constexpr std::int64_t kHeaderBytes = 12;
constexpr std::int64_t kEntryBytes = 8;

bool readInt32(File& file, std::int32_t& value)
{
    std::uint32_t raw = 0;
    if (!file.readUint32(&raw))
        return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

} // namespace

Action::~Action() = default;

std::shared_ptr<Action> Action::create(const std::string& name)
{
    const std::string infoPath = "Actions/" + name + ".info";
    const std::string animPath = "Actions/" + name + ".anim";

    std::shared_ptr<Action> action(new (std::nothrow) Action());
    std::shared_ptr<File> info = File::create();
    if (!action || !info)
        return nullptr;

    // Every field comes from the file: the index is refused as unreadable
    // unless the sizes are positive, the frame fits the bound and the file
    // really holds `count` entries (checked before anything is allocated).
    bool indexRead = false;
    std::string reason = "is not a valid frame index";
    if (info->openForReading(infoPath, os::textFileLimit, &reason))
    {
        std::int32_t width = 0, height = 0, count = 0;
        std::int32_t infoBytes = info->size();
        if (readInt32(*info, width) && readInt32(*info, height) && readInt32(*info, count) && width > 0 &&
            height > 0 && count >= 0 && std::int64_t(width) * height <= kMaxFrameBytes / 4 &&
            infoBytes >= 0 && kHeaderBytes + kEntryBytes * count <= infoBytes)
        {
            action->width_ = width;
            action->height_ = height;
            action->count_ = count;
            action->frameBytes_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
            try
            {
                action->frames_.resize(static_cast<std::size_t>(count));
            }
            catch (const std::bad_alloc&)
            {
                action->frames_.clear();
                count = -1;
            }
            indexRead = count >= 0;
            for (std::int32_t k = 0; indexRead && k < count; ++k)
            {
                std::int32_t offset = 0, size = 0;
                if (!readInt32(*info, offset) || !readInt32(*info, size))
                {
                    indexRead = false;
                    break;
                }
                FrameEntry& entry = action->frames_[static_cast<std::size_t>(k)];
                // A negative field cannot name bytes of the frame file; the
                // frame is kept unreadable rather than the whole sequence lost.
                entry.valid = offset >= 0 && size >= 0;
                entry.offset = static_cast<std::uint32_t>(offset < 0 ? 0 : offset);
                entry.size = static_cast<std::uint32_t>(size < 0 ? 0 : size);
                entry.compressed = entry.size != action->frameBytes_;
            }
        }
        info->close();
    }
    if (!indexRead)
    {
        logError("Unable to load action info %s: it %s", infoPath.c_str(), reason.c_str());
        logError("Unable to load action info");
        return nullptr;
    }

    action->anim_ = File::create();
    reason = "could not be opened";
    // The frame file stays open and is read frame by frame, so only its
    // length is bounded here.
    if (!action->anim_ || !action->anim_->openForReading(animPath, os::frameFileLimit, &reason))
    {
        logError("Unable to load action anim %s: it %s", animPath.c_str(), reason.c_str());
        logError("Unable to load action anim");
        return nullptr;
    }
    action->animBytes_ = action->anim_->size();

    action->scratch_.reset(new (std::nothrow) std::uint8_t[action->frameBytes_]);
    if (!action->scratch_)
        return nullptr;
    return action;
}

bool Action::isCompressed(std::int32_t frame) const
{
    if (frame < 0 || frame >= count_)
        return false;
    return frames_[static_cast<std::size_t>(frame)].compressed;
}

bool Action::readIntoSpare(std::int32_t frame)
{
    if (frame < 0 || frame >= count_)
        return false;
    const FrameEntry& entry = frames_[static_cast<std::size_t>(frame)];
    // The frame must lie inside the frame file as it was opened; a compressed
    // frame bigger than a raw one cannot be genuine and would not fit the
    // scratch buffer.
    if (!entry.valid || std::int64_t(entry.offset) + entry.size > std::int64_t(animBytes_))
        return false;
    if (entry.compressed && (entry.size > frameBytes_ || entry.size == 0))
        return false;
    if (spare_.size() != frameBytes_)
    {
        try
        {
            spare_.resize(frameBytes_);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }
    if (!entry.compressed)
        return anim_->seek(entry.offset) && anim_->read(spare_.data(), entry.size);
    if (!anim_->seek(entry.offset) || !anim_->read(scratch_.get(), entry.size))
        return false;
    // The decoder checks as it writes, so a bad block may leave part of a
    // frame behind: only the spare buffer sees that, and only a block that
    // gives exactly one whole frame is handed on.
    return fastlz::decompressExact(scratch_.get(), entry.size, spare_.data(), frameBytes_);
}

bool Action::readFrame(std::int32_t frame, std::uint8_t* destination)
{
    if (destination == nullptr || !readIntoSpare(frame))
        return false;
    std::memcpy(destination, spare_.data(), frameBytes_);
    return true;
}

bool Action::readFrame(std::int32_t frame, std::vector<std::uint8_t>& pixels)
{
    if (pixels.size() != frameBytes_ || !readIntoSpare(frame))
        return false;
    pixels.swap(spare_);
    return true;
}
