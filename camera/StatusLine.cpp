#include "camera/StatusLine.h"

#include <cstdio>

namespace camera
{

std::string statusLine(const StatusFields& f)
{
    char text[512];
    std::snprintf(
        text, sizeof text,
        "status fps=%.1f dropped=%ld skipped=%ld exposure=%s latency=%.1fms process=%.1fms shots=%ld "
        "delivered=%ld not-delivered=%ld full=%ld late=%ld rise=%d peak=%d stamps=%s",
        f.fps, f.dropped, f.skipped, f.exposure.c_str(), f.latencyMs, f.processMs, f.shots, f.delivered,
        f.notDelivered, f.droppedFull, f.droppedLate, f.rise, f.peak, f.stamps.c_str());
    return text;
}

} // namespace camera
