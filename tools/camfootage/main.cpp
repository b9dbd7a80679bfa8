// camfootage: synthetic camera footage of the drill's projection, for the
// camera process's tests and benchmarks (tools/camfootage/Footage.h). The
// video is lossless (raw BGR frames, or FFV1 in AVI files), so the footage is
// exactly what was drawn; ".mjpeg.avi" files are MJPEG, as webcams send.
// The truth (homography and pulses) goes to a text file.

#include "tools/camfootage/Footage.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    camfootage::Options options;
    std::string error;
    switch (camfootage::parseArguments(std::vector<std::string>(argv + 1, argv + argc), &options, &error))
    {
    case camfootage::Parsed::Help:
        std::fputs(camfootage::USAGE, stdout);
        return 0;
    case camfootage::Parsed::Bad:
        if (error == camfootage::USAGE)
            std::fputs(camfootage::USAGE, stderr);
        else
            std::fprintf(stderr, "camfootage: %s\n", error.c_str());
        return 1;
    case camfootage::Parsed::Run:
        break;
    }
    return camfootage::writeFootage(options);
}
