#include "camera/Calibration.h"

#include "config/INIReader.h"
#include "os/Files.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace camera
{

namespace
{

const char* const SECTION = "Calibration";
// A calibration is a dozen short lines; anything far larger is no calibration.
constexpr std::uint64_t MAX_FILE_BYTES = 64 * 1024;
const char* const MATRIX_KEYS[9] = {"H11", "H12", "H13", "H21", "H22", "H23", "H31", "H32", "H33"};

bool parseReal(const std::string& text, double* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

} // namespace

std::string localDateTime()
{
    const std::time_t t = std::time(nullptr);
    char text[32] = "";
    // drawcam asks for the time from its one thread only.
    if (const std::tm* local = std::localtime(&t))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    return text;
}

bool Homography::apply(double x, double y, double* outX, double* outY) const
{
    const double w = m[6] * x + m[7] * y + m[8];
    if (std::fabs(w) < 1e-12)
        return false;
    *outX = (m[0] * x + m[1] * y + m[2]) / w;
    *outY = (m[3] * x + m[4] * y + m[5]) / w;
    return true;
}

bool Homography::inverse(Homography* out) const
{
    const double* a = m;
    const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                       a[2] * (a[3] * a[7] - a[4] * a[6]);
    if (std::fabs(det) < 1e-300 || !std::isfinite(det))
        return false;
    double* r = out->m;
    r[0] = (a[4] * a[8] - a[5] * a[7]) / det;
    r[1] = (a[2] * a[7] - a[1] * a[8]) / det;
    r[2] = (a[1] * a[5] - a[2] * a[4]) / det;
    r[3] = (a[5] * a[6] - a[3] * a[8]) / det;
    r[4] = (a[0] * a[8] - a[2] * a[6]) / det;
    r[5] = (a[2] * a[3] - a[0] * a[5]) / det;
    r[6] = (a[3] * a[7] - a[4] * a[6]) / det;
    r[7] = (a[1] * a[6] - a[0] * a[7]) / det;
    r[8] = (a[0] * a[4] - a[1] * a[3]) / det;
    return true;
}

bool Calibration::load(const std::string& path, Calibration* out, std::string* error)
{
    // Only a regular file is opened: a pipe would wait for its writer and a
    // device might never end.
    std::uint64_t size = 0;
    if (!os::regularFileSize(path, size))
    {
        *error = os::fileAttributes(path).exists
                     ? path + " is not a regular file (a pipe, a device or a folder); give the calibration "
                              "file drawcam calibrate wrote"
                     : "no calibration file " + path + "; run \"drawcam calibrate\" first";
        return false;
    }
    if (size > MAX_FILE_BYTES)
    {
        *error = path + " is " + std::to_string(size) +
                 " bytes, no calibration file; run \"drawcam calibrate\" again";
        return false;
    }
    std::ifstream probe(path);
    if (!probe)
    {
        *error = "cannot read the calibration file " + path;
        return false;
    }
    std::shared_ptr<INIReader> reader = INIReader::create(path);
    if (!reader)
    {
        // The file opened, so the reader refused its contents.
        *error =
            path + " is damaged (a line does not parse as a section or key); run \"drawcam calibrate\" again";
        return false;
    }
    if (reader->ParseError() != 0)
    {
        *error = path + " is damaged (line " + std::to_string(reader->ParseError()) +
                 " does not parse); run \"drawcam calibrate\" again";
        return false;
    }
    Calibration result;
    auto number = [&](const char* key, double* value)
    {
        const std::string text = reader->GetValue(SECTION, key, "");
        if (parseReal(text, value))
            return true;
        *error = path + " is damaged: key " + key + " in [" + SECTION + "] is " +
                 (text.empty() ? std::string("missing") : "not a number (\"" + text + "\")") +
                 "; run \"drawcam calibrate\" again";
        return false;
    };
    double width = 0, height = 0;
    if (!number("WindowWidth", &width) || !number("WindowHeight", &height))
        return false;
    if (width < 1 || height < 1 || width > 100000 || height > 100000 || width != std::floor(width) ||
        height != std::floor(height))
    {
        *error =
            path + " is damaged: key " +
            (width < 1 || width > 100000 || width != std::floor(width) ? "WindowWidth" : "WindowHeight") +
            " is not a window size; run \"drawcam calibrate\" again";
        return false;
    }
    result.windowWidth = static_cast<int>(width);
    result.windowHeight = static_cast<int>(height);
    for (int i = 0; i < 9; ++i)
        if (!number(MATRIX_KEYS[i], &result.cameraToWindow.m[i]))
            return false;
    Homography unused;
    if (!result.cameraToWindow.inverse(&unused))
    {
        *error =
            path + " is damaged: keys H11 to H33 give no usable mapping; run \"drawcam calibrate\" again";
        return false;
    }
    result.cameraMode = reader->GetValue(SECTION, "CameraMode", "");
    result.date = reader->GetValue(SECTION, "Date", "");
    // The lag is optional: a file from before it was measured, or one whose
    // lag does not read as a number, maps shots all the same.
    double lag = 0, spread = 0;
    if (parseReal(reader->GetValue(SECTION, "LatencyMs", ""), &lag) && lag >= 0 && lag < 10000 &&
        parseReal(reader->GetValue(SECTION, "LatencySpreadMs", ""), &spread) && spread >= 0)
    {
        result.latencyMs = lag;
        result.latencySpreadMs = spread;
        result.latencyDate = reader->GetValue(SECTION, "LatencyDate", "");
    }
    *out = result;
    return true;
}

bool Calibration::save(const std::string& path) const
{
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        os::createDirectory(path.substr(0, slash));
    std::ostringstream text;
    text.precision(17);
    text << "; Written by drawcam calibrate: camera pixels to the drill window's client pixels.\n"
         << "[" << SECTION << "]\n"
         << "WindowWidth=" << windowWidth << "\n"
         << "WindowHeight=" << windowHeight << "\n";
    for (int i = 0; i < 9; ++i)
        text << MATRIX_KEYS[i] << "=" << cameraToWindow.m[i] << "\n";
    text << "CameraMode=" << cameraMode << "\n"
         << "Date=" << date << "\n";
    if (latencyMs >= 0)
    {
        text.precision(6);
        text << "LatencyMs=" << std::fixed << latencyMs << "\n"
             << "LatencySpreadMs=" << latencySpreadMs << "\n"
             << "LatencyDate=" << latencyDate << "\n";
    }
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        file << text.str();
        if (!file.flush())
            return false;
    }
    // A reader never sees half a file.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace camera
