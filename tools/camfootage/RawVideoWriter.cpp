#include "tools/camfootage/RawVideoWriter.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstring>

namespace
{

std::string message(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

RawVideoWriter::~RawVideoWriter()
{
    close();
}

bool RawVideoWriter::open(const std::string& path, int width, int height, int fps, std::string* error)
{
    close();
    failed_ = false;
    frames_ = 0;
    width_ = width;
    height_ = height;
    fps_ = fps;
    int code = avformat_alloc_output_context2(&format_, nullptr, nullptr, path.c_str());
    if (code < 0 || format_ == nullptr)
    {
        *error = "no container for " + path + ": " + message(code);
        return false;
    }
    AVStream* stream = avformat_new_stream(format_, nullptr);
    packet_ = av_packet_alloc();
    if (stream == nullptr || packet_ == nullptr)
    {
        *error = "out of memory";
        close();
        return false;
    }
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    stream->codecpar->format = AV_PIX_FMT_BGR24;
    // Without the tag a reader takes the bytes for another pixel layout.
    stream->codecpar->codec_tag = avcodec_pix_fmt_to_codec_tag(AV_PIX_FMT_BGR24);
    stream->codecpar->width = width;
    stream->codecpar->height = height;
    stream->time_base = AVRational{1, fps};
    stream->avg_frame_rate = AVRational{fps, 1};
    stream->r_frame_rate = AVRational{fps, 1};
    if ((code = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
    {
        *error = "cannot write " + path + ": " + message(code);
        close();
        return false;
    }
    // Matroska stores raw frames only in its compatibility mode, which
    // FFmpeg reads back as it wrote them; it warns that it does so, which
    // would only be noise in every run. Its checksums of every element cost
    // more than the rest of writing and guard nothing on a local file.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "allow_raw_vfw", "1", 0);
    av_dict_set(&options, "write_crc32", "0", 0);
    const int logLevel = av_log_get_level();
    av_log_set_level(AV_LOG_ERROR);
    code = avformat_write_header(format_, &options);
    av_log_set_level(logLevel);
    av_dict_free(&options);
    if (code < 0)
    {
        *error = "cannot start " + path + ": " + message(code);
        close();
        return false;
    }
    started_ = true;
    return true;
}

bool RawVideoWriter::write(const uint8_t* bgr, size_t stride)
{
    if (format_ == nullptr || failed_)
        return false;
    const size_t row = static_cast<size_t>(width_) * 3;
    if (av_new_packet(packet_, static_cast<int>(row * static_cast<size_t>(height_))) < 0)
    {
        failed_ = true;
        return false;
    }
    for (int y = 0; y < height_; ++y)
        std::memcpy(packet_->data + row * static_cast<size_t>(y), bgr + stride * static_cast<size_t>(y), row);
    AVStream* stream = format_->streams[0];
    packet_->stream_index = 0;
    packet_->pts = packet_->dts = frames_++;
    packet_->duration = 1;
    packet_->flags |= AV_PKT_FLAG_KEY;
    // The muxer may have chosen a finer time base than one frame.
    av_packet_rescale_ts(packet_, AVRational{1, fps_}, stream->time_base);
    if (av_write_frame(format_, packet_) < 0)
        failed_ = true;
    av_packet_unref(packet_);
    return !failed_;
}

bool RawVideoWriter::close()
{
    if (format_ == nullptr)
        return !failed_;
    if (started_ && av_write_trailer(format_) < 0)
        failed_ = true;
    started_ = false;
    if (format_->pb != nullptr && avio_closep(&format_->pb) < 0)
        failed_ = true;
    avformat_free_context(format_);
    format_ = nullptr;
    av_packet_free(&packet_);
    return !failed_;
}
