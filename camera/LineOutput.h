#pragma once
// drawcam's standard output: the "source", "shot" and "status" lines, each
// flushed as it is written so that a reader sees a shot the moment it is
// found. When the reader goes away (`drawcam | head -1`), the lines end
// there and the camera goes on: the first failed write is told once on the
// error stream and nothing is written to the output again. The process must
// ignore SIGPIPE for the write to fail rather than end it.

#include <cstdio>
#include <string>

namespace camera
{

class LineOutput
{
public:
    LineOutput(std::FILE* out, std::FILE* errors) : out_(out), errors_(errors) {}

    // Writes the line and a line end; false once the output is closed.
    bool print(const std::string& line);
    bool closed() const { return closed_; }

private:
    std::FILE* out_;    // not owned
    std::FILE* errors_; // not owned
    bool closed_ = false;
};

} // namespace camera
