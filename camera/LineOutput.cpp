#include "camera/LineOutput.h"

#include <cerrno>
#include <cstring>

namespace camera
{

bool LineOutput::print(const std::string& line)
{
    if (closed_)
        return false;
    errno = 0;
    const bool written = std::fputs(line.c_str(), out_) >= 0 && std::fputc('\n', out_) != EOF &&
                         std::fflush(out_) == 0 && !std::ferror(out_);
    if (written)
        return true;
    closed_ = true;
    const int reason = errno;
    std::fprintf(errors_,
                 "drawcam: standard output is closed (%s): the shot lines end here; the camera goes on and "
                 "shots still go to the ring\n",
                 reason != 0 ? std::strerror(reason) : "write failed");
    std::fflush(errors_);
    return false;
}

} // namespace camera
