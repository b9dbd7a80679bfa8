#include "framework/StartupFailure.h"

#include "framework/Logger.h"

#include <cstdio>

namespace engine
{

void failStartup(const char* function, const std::string& reason)
{
    Logger::log(Logger::LEVEL_ERROR, "%s -- ", function);
    Logger::log(Logger::LEVEL_ERROR, "%s", reason.c_str());
    Logger::log(Logger::LEVEL_ERROR, "\n");
    // The program's fatal path (app/FatalFailure) takes it from here: the
    // reason in Log.html and, on Windows, in its "drawdrill cannot start"
    // box.
    Logger::fatalExit();
}

std::string openGLShortfall(const char* version, const char* renderer)
{
    const std::string driver = renderer != nullptr && *renderer != '\0' ? renderer : "an unnamed renderer";
    const char* const advice =
        " drawdrill needs OpenGL 2.1 or later. Install the graphics card maker's driver; Windows' own "
        "driver, and a remote desktop session, offer only OpenGL 1.1.";
    int major = 0;
    int minor = 0;
    // "major.minor" leads the text, whatever the vendor adds after it
    // (OpenGL ES drivers put "OpenGL ES " in front, which is not enough either).
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        return "This computer's graphics driver (" + driver + ") offers no OpenGL version it can name." +
               advice;
    if (major > 2 || (major == 2 && minor >= 1))
        return std::string();
    return "This computer's graphics driver (" + driver + ") offers OpenGL " + std::to_string(major) + "." +
           std::to_string(minor) + "." + advice;
}

} // namespace engine
