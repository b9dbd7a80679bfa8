#include "camera/CaptureSource.h"

#if defined(__linux__)
#include "camera/linux/DisplayWatch.h"
#endif

#include "camera/CounterClock.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/time.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace camera
{

namespace
{

void registerDevices()
{
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

std::string averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Which clock a device's packet stamps are on. A stamp is trusted only when
// it is plausibly the moment of capture on a clock this process can read:
// then a frame is stamped with its age at arrival taken off the arrival
// moment, which keeps a grab's own moment instead of the time decoding ended.
enum class StampClock
{
    Monotonic, // FFmpeg's monotonic clock (the drill's counter's own clock)
    Wall,      // the time of day, as screen grabbers stamp their frames
    Arrival,   // no usable device stamp
};

// A stamp counts as this clock's when it lies at most a second in the past
// and a little in the future (clocks read on two threads).
bool plausible(int64_t stampUs, int64_t clockUs)
{
    const int64_t age = clockUs - stampUs;
    return age >= -50000 && age <= 1000000;
}

// What the reading thread and the caller share: the device, and the packets
// it gave that the caller has not taken yet. The thread holds it too, so a
// thread still stuck in the device when the source goes away keeps it alive
// and closes the device itself if it ever comes back out.
struct Shared
{
    ~Shared()
    {
        for (Arrival& waiting : queue)
            av_packet_free(&waiting.packet);
        avformat_close_input(&format);
    }

    struct Arrival
    {
        AVPacket* packet = nullptr;
        int64_t counter = 0, monotonicUs = 0, wallUs = 0;
    };

    AVFormatContext* format = nullptr;
    int stream = -1;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Arrival> queue;
    long skipped = 0;
    bool ended = false;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
#if defined(__linux__)
    // For a screen grab: the display asked directly, since a grab of a
    // display that died goes on giving its last picture.
    std::unique_ptr<DisplayWatch> display;
#endif
};

// A caller that falls this many frames behind loses the oldest: a live
// picture is worth nothing late.
constexpr size_t MAX_WAITING = 4;

// The device is read on a thread of its own. A grab waits in the device for
// its next frame and can wait for ever inside FFmpeg when its display dies
// (the read never returns), so the caller waits here with a limit instead,
// and a source the device stopped feeding counts as lost.
void readDevice(std::shared_ptr<Shared> shared)
{
#if defined(__linux__)
    int64_t nextCheckUs = 0;
#endif
    while (!shared->stop)
    {
#if defined(__linux__)
        if (shared->display && av_gettime_relative() >= nextCheckUs)
        {
            nextCheckUs = av_gettime_relative() + 250000;
            if (!shared->display->answers())
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->ended = true;
                shared->changed.notify_all();
                break;
            }
        }
#endif
        AVPacket* packet = av_packet_alloc();
        const int got = packet ? av_read_frame(shared->format, packet) : AVERROR(ENOMEM);
        Shared::Arrival arrival{packet, counterNow(), av_gettime_relative(), av_gettime()};
        if (got == AVERROR(EAGAIN))
        {
            av_packet_free(&packet);
            av_usleep(1000);
            continue;
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (got < 0)
        {
            av_packet_free(&packet);
            shared->ended = true;
            shared->changed.notify_all();
            break;
        }
        if (packet->stream_index != shared->stream)
        {
            av_packet_free(&packet);
            continue;
        }
        shared->queue.push_back(arrival);
        while (shared->queue.size() > MAX_WAITING)
        {
            av_packet_free(&shared->queue.front().packet);
            shared->queue.pop_front();
            ++shared->skipped;
        }
        shared->changed.notify_all();
    }
    shared->done = true;
}

class CaptureSource : public FrameSource
{
public:
    ~CaptureSource() override
    {
        if (reader_.joinable())
        {
            shared_->stop = true;
            // A grab wakes for its next frame at the latest; a thread still
            // inside the device after that is stuck there and is left to it.
            for (int i = 0; i < 50 && !shared_->done; ++i)
                av_usleep(10000);
            if (shared_->done)
                reader_.join();
            else
                reader_.detach();
        }
        sws_freeContext(scaler_);
        av_frame_free(&decoded_);
        avcodec_free_context(&decoder_);
    }

    bool open(const CaptureSettings& settings, std::string* error)
    {
        std::string formatName, device;
        if (!parseCaptureAddress(settings.address, &formatName, &device))
            return fail(error, "--capture takes FORMAT:DEVICE (for example v4l2:/dev/video0), not \"" +
                                   settings.address + "\"");
        registerDevices();
        const AVInputFormat* input = av_find_input_format(formatName.c_str());
        if (!input)
            return fail(error, "no input device format \"" + formatName + "\" (--list-devices lists them)");
        address_ = settings.address;

        AVDictionary* options = nullptr;
        if (settings.fps > 0)
            av_dict_set(&options, "framerate", std::to_string(settings.fps).c_str(), 0);
        if (settings.width > 0 && settings.height > 0)
            av_dict_set(&options, "video_size",
                        (std::to_string(settings.width) + "x" + std::to_string(settings.height)).c_str(), 0);
        // A screen read as a camera must not show the operator's pointer.
        if (formatName == "x11grab" || formatName == "gdigrab")
            av_dict_set(&options, "draw_mouse", "0", 0);
        // Live: one frame in, one frame out, nothing held back for probing.
        av_dict_set(&options, "fflags", "nobuffer", 0);
        shared_ = std::make_shared<Shared>();
        const int opened = avformat_open_input(&shared_->format, device.c_str(), input, &options);
        av_dict_free(&options);
        if (opened < 0)
            return fail(error, "cannot open " + address_ + ": " + averror(opened));

        AVFormatContext* format = shared_->format;
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            {
                shared_->stream = static_cast<int>(i);
                break;
            }
        if (shared_->stream < 0)
            return fail(error, address_ + " delivers no video");
        const AVStream* video = format->streams[shared_->stream];
        const AVCodec* codec = avcodec_find_decoder(video->codecpar->codec_id);
        if (!codec)
            return fail(error, address_ + ": no decoder for its video");
        decoder_ = avcodec_alloc_context3(codec);
        if (!decoder_ || avcodec_parameters_to_context(decoder_, video->codecpar) < 0)
            return fail(error, address_ + ": cannot set up its decoder");
        // One core is the camera's whole budget; a frame is decoded as it comes.
        decoder_->thread_count = 1;
        decoder_->flags |= AV_CODEC_FLAG_LOW_DELAY;
        if (avcodec_open2(decoder_, codec, nullptr) < 0)
            return fail(error, address_ + ": cannot open its decoder");
        decoded_ = av_frame_alloc();
        if (!decoded_)
            return fail(error, address_ + ": out of memory");
        timeBase_ = video->time_base;
        const AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
        fps_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
        frequency_ = counterFrequency();
#if defined(__linux__)
        if (formatName == "x11grab")
            shared_->display = DisplayWatch::open(device);
#endif
        reader_ = std::thread(readDevice, shared_);

        // The first frame fixes the size and tells which clock the stamps are on.
        Frame first;
        if (read(&first) != Read::Got)
            return fail(error, address_ + " opened but sent no frame");
        pending_ = std::move(first);
        havePending_ = true;
        return true;
    }

    Read read(Frame* frame) override
    {
        if (havePending_)
        {
            *frame = std::move(pending_);
            havePending_ = false;
            return Read::Got;
        }
        for (;;)
        {
            Shared::Arrival arrival;
            {
                std::unique_lock<std::mutex> lock(shared_->mutex);
                // A device that gives nothing for a second is gone.
                const bool woke = shared_->changed.wait_for(
                    lock, std::chrono::seconds(1), [&] { return !shared_->queue.empty() || shared_->ended; });
                if (!woke || shared_->queue.empty())
                    return Read::Lost;
                arrival = shared_->queue.front();
                shared_->queue.pop_front();
                skipped_ = shared_->skipped;
            }
            AVPacket* packet = arrival.packet;
            const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const int sent = avcodec_send_packet(decoder_, packet);
            av_packet_free(&packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                continue; // a damaged packet costs its frame, not the camera
            if (avcodec_receive_frame(decoder_, decoded_) < 0)
                continue;
            const bool converted = toBgr(frame);
            av_frame_unref(decoded_);
            if (!converted)
                return Read::Lost;
            frame->stamp = stampOf(pts, arrival.counter, arrival.monotonicUs, arrival.wallUs);
            frame->delivered = counterNow();
            frame->index = index_++;
            return Read::Got;
        }
    }

    long skipped() const override
    {
        return skipped_;
    }
    int width() const override
    {
        return width_;
    }
    int height() const override
    {
        return height_;
    }
    std::string mode() const override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%dx%d %.4g fps ", width_, height_, fps_);
        return text + address_;
    }
    std::string stampSource() const override
    {
        switch (clock_)
        {
        case StampClock::Monotonic:
            return "device stamp (monotonic)";
        case StampClock::Wall:
            return "device stamp (time of day, aged at arrival)";
        case StampClock::Arrival:
            break;
        }
        return "arrival time";
    }
    std::string exposure() const override
    {
        return "device";
    }

private:
    bool fail(std::string* error, const std::string& why)
    {
        if (error)
            *error = why;
        return false;
    }

    bool toBgr(Frame* frame)
    {
        const int w = decoded_->width, h = decoded_->height;
        if (w < 1 || h < 1)
            return false;
        if (width_ == 0)
        {
            width_ = w;
            height_ = h;
        }
        // A device that changes its mode mid-stream is a new device.
        if (w != width_ || h != height_)
            return false;
        scaler_ = sws_getCachedContext(scaler_, w, h, static_cast<AVPixelFormat>(decoded_->format), w, h,
                                       AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler_)
            return false;
        if (frame->image.rows != h || frame->image.cols != w || frame->image.type() != CV_8UC3)
            frame->image.create(h, w, CV_8UC3);
        uint8_t* planes[1] = {frame->image.data};
        const int strides[1] = {static_cast<int>(frame->image.step[0])};
        return sws_scale(scaler_, decoded_->data, decoded_->linesize, 0, h, planes, strides) == h;
    }

    int64_t stampOf(int64_t pts, int64_t arrival, int64_t monotonicUs, int64_t wallUs)
    {
        if (pts == AV_NOPTS_VALUE)
            return arrival;
        const int64_t stampUs = av_rescale_q(pts, timeBase_, AVRational{1, 1000000});
        if (!clockKnown_)
        {
            clock_ = plausible(stampUs, monotonicUs) ? StampClock::Monotonic
                     : plausible(stampUs, wallUs)    ? StampClock::Wall
                                                     : StampClock::Arrival;
            clockKnown_ = true;
        }
        int64_t ageUs = 0;
        if (clock_ == StampClock::Monotonic)
            ageUs = monotonicUs - stampUs;
        else if (clock_ == StampClock::Wall)
            ageUs = wallUs - stampUs;
        // An implausible age (a clock step, a driver hiccup) is not believed
        // for that frame; the arrival is the later, safe bound.
        if (ageUs < 0 || ageUs > 1000000)
            ageUs = 0;
        return arrival - ageUs * frequency_ / 1000000;
    }

    std::string address_;
    std::shared_ptr<Shared> shared_;
    std::thread reader_;
    AVCodecContext* decoder_ = nullptr;
    AVFrame* decoded_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVRational timeBase_{1, 1000000};
    long skipped_ = 0;
    int width_ = 0, height_ = 0;
    double fps_ = 0.0;
    int64_t frequency_ = 1000;
    StampClock clock_ = StampClock::Arrival;
    bool clockKnown_ = false;
    long index_ = 0;
    Frame pending_;
    bool havePending_ = false;
};

} // namespace

bool parseCaptureAddress(const std::string& address, std::string* format, std::string* device)
{
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size())
        return false;
    *format = address.substr(0, colon);
    *device = address.substr(colon + 1);
    return true;
}

std::unique_ptr<FrameSource> openCapture(const CaptureSettings& settings, std::string* error)
{
    auto source = std::make_unique<CaptureSource>();
    if (!source->open(settings, error))
        return nullptr;
    return source;
}

std::vector<std::string> listCaptureDevices()
{
    registerDevices();
    std::vector<std::string> lines;
    const AVInputFormat* input = nullptr;
    while ((input = av_input_video_device_next(input)) != nullptr)
    {
        AVDeviceInfoList* list = nullptr;
        const int count = avdevice_list_input_sources(input, nullptr, nullptr, &list);
        if (count > 0 && list)
        {
            for (int i = 0; i < list->nb_devices; ++i)
            {
                const AVDeviceInfo* info = list->devices[i];
                std::string line = std::string(input->name) + ":" + info->device_name;
                if (info->device_description && *info->device_description)
                    line += "  " + std::string(info->device_description);
                lines.push_back(line);
            }
        }
        else
        {
            // Screen grabbers and some camera back ends cannot enumerate;
            // they still open by name.
            const char* what = std::string(input->name) == "x11grab"   ? "<display, e.g. :0>"
                               : std::string(input->name) == "gdigrab" ? "desktop"
                                                                       : "<device>";
            lines.push_back(std::string(input->name) + ":" + what + "  (" +
                            (input->long_name ? input->long_name : input->name) + ")");
        }
        avdevice_free_list_devices(&list);
    }
    return lines;
}

} // namespace camera
