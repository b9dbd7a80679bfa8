#pragma once
// A failure that keeps the program from starting and that the person at the
// range must be able to read, where an ordinary engine error would only
// reach a console nobody sees (a Windows window program has none): the
// report goes the way of every engine error (the standard error stream, the
// debugger output and the error target registered with Logger, which the
// program's fatal path turns into Log.html and, on Windows, a "drawdrill
// cannot start" message box), and the process then ends as after any engine
// error, status -1.

#include <string>

namespace engine
{

[[noreturn]] void failStartup(const char* function, const std::string& reason);

// Why the current OpenGL context cannot run the engine (it needs OpenGL 2.1:
// GLSL shaders and frame buffer objects), in words for the range's
// operator; empty when it can. version is the driver's GL_VERSION text
// (nullptr when it gave none), renderer its GL_RENDERER.
std::string openGLShortfall(const char* version, const char* renderer);

} // namespace engine
