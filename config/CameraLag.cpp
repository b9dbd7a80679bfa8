#include "config/CameraLag.h"

#include "config/INIReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

const char* const CameraLag::path = "Camera/Calibration.ini";

namespace
{

bool parseMs(const std::string& text, double* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0.0 || value >= 10000.0)
        return false;
    *out = value;
    return true;
}

} // namespace

CameraLag CameraLag::load(const std::string& file)
{
    CameraLag lag;
    std::shared_ptr<INIReader> reader = INIReader::create(file);
    if (!reader)
        return lag;
    double ms = 0.0, spread = 0.0;
    if (!parseMs(reader->GetValue("Calibration", "LatencyMs", ""), &ms))
        return lag;
    if (!parseMs(reader->GetValue("Calibration", "LatencySpreadMs", ""), &spread))
        spread = 0.0;
    lag.measured = true;
    lag.ms = ms;
    lag.spreadMs = spread;
    const std::string date = reader->GetValue("Calibration", "LatencyDate", "");
    lag.date = date.substr(0, date.find(' '));
    return lag;
}
