// The live camera through Video4Linux2 ioctls, Linux only. Kept thin: it
// sets the mode, fixes exposure and gain, and hands out decoded frames with
// their capture stamps; everything above it is the same for a replay.
#include "camera/CameraSource.h"
#include "camera/CounterClock.h"

#include "os/Clock.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace camera
{

namespace
{

int xioctl(int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

bool setControl(int fd, uint32_t id, int32_t value)
{
    v4l2_control control{};
    control.id = id;
    control.value = value;
    return xioctl(fd, VIDIOC_S_CTRL, &control) == 0;
}

bool getControl(int fd, uint32_t id, int32_t* value)
{
    v4l2_control control{};
    control.id = id;
    if (xioctl(fd, VIDIOC_G_CTRL, &control) != 0)
        return false;
    *value = control.value;
    return true;
}

class V4L2Source : public FrameSource
{
public:
    ~V4L2Source() override
    {
        if (fd_ >= 0)
        {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            xioctl(fd_, VIDIOC_STREAMOFF, &type);
        }
        for (const Buffer& buffer : buffers_)
            munmap(buffer.start, buffer.length);
        if (fd_ >= 0)
            close(fd_);
    }

    bool open(const CameraSettings& settings, std::string* error)
    {
        settings_ = settings;
        fd_ = ::open(settings.device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            return fail(error, "cannot open " + settings.device);
        v4l2_capability capability{};
        if (xioctl(fd_, VIDIOC_QUERYCAP, &capability) != 0 ||
            !(capability.capabilities & V4L2_CAP_VIDEO_CAPTURE) ||
            !(capability.capabilities & V4L2_CAP_STREAMING))
            return fail(error, settings.device + " is no streaming video capture device");

        mjpeg_ = settings.format != "yuyv";
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = static_cast<uint32_t>(settings.width);
        format.fmt.pix.height = static_cast<uint32_t>(settings.height);
        format.fmt.pix.pixelformat = mjpeg_ ? V4L2_PIX_FMT_MJPEG : V4L2_PIX_FMT_YUYV;
        format.fmt.pix.field = V4L2_FIELD_NONE;
        if (xioctl(fd_, VIDIOC_S_FMT, &format) != 0)
            return fail(error, settings.device + " refuses the mode");
        if (format.fmt.pix.pixelformat != (mjpeg_ ? V4L2_PIX_FMT_MJPEG : V4L2_PIX_FMT_YUYV))
            return fail(error, settings.device + " does not deliver " + settings.format);
        width_ = static_cast<int>(format.fmt.pix.width);
        height_ = static_cast<int>(format.fmt.pix.height);

        v4l2_streamparm parameters{};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parameters.parm.capture.timeperframe.numerator = 1;
        parameters.parm.capture.timeperframe.denominator = static_cast<uint32_t>(settings.fps);
        if (xioctl(fd_, VIDIOC_S_PARM, &parameters) == 0 &&
            parameters.parm.capture.timeperframe.numerator > 0)
            fps_ = static_cast<double>(parameters.parm.capture.timeperframe.denominator) /
                   parameters.parm.capture.timeperframe.numerator;

        // Automatic exposure follows the projection and would hide the
        // pulses; manual where the driver has it.
        manualExposure_ = setControl(fd_, V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL);
        if (settings.exposure >= 0)
            setControl(fd_, V4L2_CID_EXPOSURE_ABSOLUTE, settings.exposure);
        setControl(fd_, V4L2_CID_AUTOGAIN, 0);
        if (settings.gain >= 0)
            setControl(fd_, V4L2_CID_GAIN, settings.gain);

        v4l2_requestbuffers request{};
        request.count = 4;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd_, VIDIOC_REQBUFS, &request) != 0 || request.count < 2)
            return fail(error, settings.device + " gives no capture buffers");
        for (uint32_t i = 0; i < request.count; ++i)
        {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (xioctl(fd_, VIDIOC_QUERYBUF, &buffer) != 0)
                return fail(error, settings.device + " does not describe its buffers");
            void* start =
                mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
            if (start == MAP_FAILED)
                return fail(error, "cannot map the buffers of " + settings.device);
            buffers_.push_back({start, buffer.length});
            if (xioctl(fd_, VIDIOC_QBUF, &buffer) != 0)
                return fail(error, settings.device + " does not take its buffers");
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd_, VIDIOC_STREAMON, &type) != 0)
            return fail(error, settings.device + " does not start streaming");
        return true;
    }

    Read read(Frame* frame) override
    {
        for (;;)
        {
            pollfd ready{fd_, POLLIN, 0};
            const int polled = poll(&ready, 1, 1000);
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled <= 0 || (ready.revents & (POLLERR | POLLHUP)))
                return Read::Lost; // no frame for a second, or the device went away
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (xioctl(fd_, VIDIOC_DQBUF, &buffer) != 0)
            {
                if (errno == EAGAIN)
                    continue;
                return Read::Lost;
            }
            int64_t dequeued = 0;
            os::queryPerformanceCounter(dequeued);
            // UVC drivers stamp the buffer on the monotonic clock when the
            // frame began; the drill's counter is that same clock.
            driverStamps_ =
                (buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC &&
                (buffer.timestamp.tv_sec != 0 || buffer.timestamp.tv_usec != 0);
            frame->stamp = driverStamps_ ? static_cast<int64_t>(buffer.timestamp.tv_sec) * 1000000000LL +
                                               static_cast<int64_t>(buffer.timestamp.tv_usec) * 1000LL
                                         : dequeued;
            if (haveSequence_ && buffer.sequence > sequence_ + 1)
                dropped_ += buffer.sequence - sequence_ - 1;
            sequence_ = buffer.sequence;
            haveSequence_ = true;

            // Behind the camera's pace, with a newer frame already waiting:
            // this one is handed back undecoded, so the process catches up
            // instead of working through a queue of old frames.
            pollfd newer{fd_, POLLIN, 0};
            if (pastPace(frame->stamp, dequeued, frequency_) && poll(&newer, 1, 0) > 0 &&
                (newer.revents & POLLIN) != 0)
            {
                xioctl(fd_, VIDIOC_QBUF, &buffer);
                ++skipped_;
                continue;
            }

            const Buffer& data = buffers_.at(buffer.index);
            bool decoded = false;
            if (mjpeg_)
            {
                cv::Mat bytes(1, static_cast<int>(buffer.bytesused), CV_8UC1, data.start);
                frame->image = cv::imdecode(bytes, cv::IMREAD_COLOR);
                decoded = !frame->image.empty();
            }
            else if (buffer.bytesused >= static_cast<uint32_t>(width_ * height_ * 2))
            {
                cv::Mat yuyv(height_, width_, CV_8UC2, data.start);
                cv::cvtColor(yuyv, frame->image, cv::COLOR_YUV2BGR_YUYV);
                decoded = true;
            }
            xioctl(fd_, VIDIOC_QBUF, &buffer);
            if (!decoded)
            {
                ++dropped_; // a damaged frame
                continue;
            }
            frame->index = index_++;
            os::queryPerformanceCounter(frame->delivered);
            return Read::Got;
        }
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    std::string mode() const override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%dx%d %s %.4g fps ", width_, height_, mjpeg_ ? "MJPEG" : "YUYV",
                      fps_);
        return text + settings_.device;
    }
    std::string stampSource() const override
    {
        return driverStamps_ ? "driver timestamp (monotonic)" : "dequeue time (driver stamps not monotonic)";
    }
    std::string exposure() const override
    {
        int32_t value = 0;
        if (!manualExposure_)
            return "automatic (driver has no manual exposure)";
        if (getControl(fd_, V4L2_CID_EXPOSURE_ABSOLUTE, &value))
            return "manual " + std::to_string(value);
        return "manual";
    }
    long dropped() const override { return dropped_; }
    long skipped() const override { return skipped_; }

private:
    struct Buffer
    {
        void* start;
        size_t length;
    };

    bool fail(std::string* error, const std::string& message)
    {
        *error = message + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }

    CameraSettings settings_;
    int fd_ = -1;
    std::vector<Buffer> buffers_;
    bool mjpeg_ = true;
    int width_ = 0, height_ = 0;
    double fps_ = 0.0;
    bool manualExposure_ = false;
    bool driverStamps_ = false;
    uint32_t sequence_ = 0;
    bool haveSequence_ = false;
    long dropped_ = 0;
    long skipped_ = 0;
    long index_ = 0;
    int64_t frequency_ = counterFrequency();
};

} // namespace

std::unique_ptr<FrameSource> openCamera(const CameraSettings& settings, std::string* error)
{
    errno = 0;
    auto source = std::make_unique<V4L2Source>();
    if (!source->open(settings, error))
        return nullptr;
    return source;
}

} // namespace camera
