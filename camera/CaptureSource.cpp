#include "camera/CaptureSource.h"

#include "os/Clock.h"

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
#include <cstdio>
#include <mutex>

namespace camera
{

namespace
{

int64_t now()
{
    int64_t ticks = 0;
    os::queryPerformanceCounter(ticks);
    return ticks;
}

int64_t frequency()
{
    int64_t rate = 0;
    if (!os::queryPerformanceFrequency(rate) || rate <= 0)
        rate = 1000;
    return rate;
}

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

class CaptureSource : public FrameSource
{
public:
    ~CaptureSource() override
    {
        sws_freeContext(scaler_);
        av_frame_free(&decoded_);
        av_packet_free(&packet_);
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
    }

    bool open(const CaptureSettings& settings, std::string* error)
    {
        std::string formatName, device;
        if (!parseCaptureSpec(settings.spec, &formatName, &device))
            return fail(error, "--capture takes FORMAT:DEVICE (for example v4l2:/dev/video0), not \"" +
                                   settings.spec + "\"");
        registerDevices();
        const AVInputFormat* input = av_find_input_format(formatName.c_str());
        if (!input)
            return fail(error, "no input device format \"" + formatName + "\" (--list-devices lists them)");
        spec_ = settings.spec;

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
        const int opened = avformat_open_input(&format_, device.c_str(), input, &options);
        av_dict_free(&options);
        if (opened < 0)
            return fail(error, "cannot open " + spec_ + ": " + averror(opened));

        stream_ = -1;
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            {
                stream_ = static_cast<int>(i);
                break;
            }
        if (stream_ < 0)
            return fail(error, spec_ + " delivers no video");
        const AVStream* video = format_->streams[stream_];
        const AVCodec* codec = avcodec_find_decoder(video->codecpar->codec_id);
        if (!codec)
            return fail(error, spec_ + ": no decoder for its video");
        decoder_ = avcodec_alloc_context3(codec);
        if (!decoder_ || avcodec_parameters_to_context(decoder_, video->codecpar) < 0)
            return fail(error, spec_ + ": cannot set up its decoder");
        // One core is the camera's whole budget; a frame is decoded as it comes.
        decoder_->thread_count = 1;
        decoder_->flags |= AV_CODEC_FLAG_LOW_DELAY;
        if (avcodec_open2(decoder_, codec, nullptr) < 0)
            return fail(error, spec_ + ": cannot open its decoder");
        packet_ = av_packet_alloc();
        decoded_ = av_frame_alloc();
        if (!packet_ || !decoded_)
            return fail(error, spec_ + ": out of memory");
        timeBase_ = video->time_base;
        const AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
        fps_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
        frequency_ = frequency();

        // The first frame fixes the size and tells which clock the stamps are on.
        Frame first;
        if (read(&first) != Read::Got)
            return fail(error, spec_ + " opened but sent no frame");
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
        // A device with nothing to give says "again"; one that keeps saying
        // it for a second is gone (a screen grab whose display died says
        // nothing else).
        const int64_t giveUp = av_gettime_relative() + 1000000;
        for (;;)
        {
            const int got = av_read_frame(format_, packet_);
            const int64_t arrival = now();
            const int64_t monotonicUs = av_gettime_relative();
            const int64_t wallUs = av_gettime();
            if (got == AVERROR(EAGAIN))
            {
                if (monotonicUs > giveUp)
                    return Read::Lost;
                av_usleep(1000);
                continue;
            }
            if (got < 0)
                return Read::Lost;
            if (packet_->stream_index != stream_)
            {
                av_packet_unref(packet_);
                continue;
            }
            const int64_t pts = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
            const int sent = avcodec_send_packet(decoder_, packet_);
            av_packet_unref(packet_);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                continue; // a damaged packet costs its frame, not the camera
            if (avcodec_receive_frame(decoder_, decoded_) < 0)
                continue;
            const bool converted = toBgr(frame);
            av_frame_unref(decoded_);
            if (!converted)
                return Read::Lost;
            frame->stamp = stampOf(pts, arrival, monotonicUs, wallUs);
            frame->delivered = now();
            frame->index = index_++;
            return Read::Got;
        }
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    std::string mode() const override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%dx%d %.4g fps ", width_, height_, fps_);
        return text + spec_;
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
    std::string exposure() const override { return "device"; }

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

    std::string spec_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* decoded_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVRational timeBase_{1, 1000000};
    int stream_ = -1;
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

bool parseCaptureSpec(const std::string& spec, std::string* format, std::string* device)
{
    const size_t colon = spec.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= spec.size())
        return false;
    *format = spec.substr(0, colon);
    *device = spec.substr(colon + 1);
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
