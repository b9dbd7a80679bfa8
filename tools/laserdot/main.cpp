// laserdot: a laser's stand-in on a screen. It shows a round spot of a
// given colour and radius at given screen coordinates for a given time,
// above every other window, and prints the counter stamp at which the spot
// was on the screen, so a test can compare what a camera process watching
// the screen reports with a clock the camera process never saw. On Linux it
// draws on the X display, on Windows (and under Wine) on the desktop
// (tools/laserdot/SpotScreen.h).

#include "os/Clock.h"
#include "tools/laserdot/SpotScreen.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{

const char* const USAGE = "Usage: laserdot [options] X,Y[,DELAY_MS] ...\n"
                          "\n"
                          "Shows a round spot at each screen point (after a pause of DELAY_MS)\n"
                          "and prints: spot <n> x=<X> y=<Y> on=<ticks> off=<ticks>\n"
                          "on = the counter once the screen showed the spot, off = once it had\n"
                          "taken it away; the last line gives the counter's rate.\n"
                          "\n"
                          "Options:\n"
                          "  --radius R     spot radius in pixels (default 6)\n"
                          "  --ms N         how long each spot stays (default 50)\n"
                          "  --colour RRGGBB  the spot's colour (default ff2020)\n"
                          "  --help         show this text\n"
                          "Exit status: 0 done, 1 bad arguments, 2 no screen.\n";

struct Spot
{
    int x = 0, y = 0;
    long delayMs = 0;
};

bool parseSpot(const char* text, Spot* spot)
{
    long x = 0, y = 0, delay = 0;
    char tail = 0;
    const int n = std::sscanf(text, "%ld,%ld,%ld%c", &x, &y, &delay, &tail);
    if (n != 2 && n != 3)
        return false;
    spot->x = static_cast<int>(x);
    spot->y = static_cast<int>(y);
    spot->delayMs = n == 3 ? delay : 0;
    return spot->delayMs >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    int radius = 6;
    long ms = 50;
    unsigned long colour = 0xff2020;
    std::vector<Spot> spots;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help")
        {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if ((arg == "--radius" || arg == "--ms" || arg == "--colour") && i + 1 < argc)
        {
            char* end = nullptr;
            const char* value = argv[++i];
            const long number = std::strtol(value, &end, arg == "--colour" ? 16 : 10);
            if (end == value || *end != '\0' || number < 0)
            {
                std::fprintf(stderr, "laserdot: bad value for %s: %s\n", arg.c_str(), value);
                return 1;
            }
            if (arg == "--radius")
                radius = static_cast<int>(number);
            else if (arg == "--ms")
                ms = number;
            else
                colour = static_cast<unsigned long>(number) & 0xffffff;
            continue;
        }
        Spot spot;
        if (!parseSpot(argv[i], &spot))
        {
            std::fprintf(stderr, "laserdot: not a spot or option: %s\n%s", argv[i], USAGE);
            return 1;
        }
        spots.push_back(spot);
    }
    if (spots.empty() || radius < 1 || radius > 200)
    {
        std::fputs(USAGE, stderr);
        return 1;
    }
    std::string error;
    std::unique_ptr<laserdot::SpotScreen> screen = laserdot::openScreen(&error);
    if (!screen)
    {
        std::fprintf(stderr, "laserdot: %s\n", error.c_str());
        return 2;
    }
    int64_t frequency = 0;
    os::queryPerformanceFrequency(frequency);
    for (size_t n = 0; n < spots.size(); ++n)
    {
        const Spot& spot = spots[n];
        if (spot.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(spot.delayMs));
        const laserdot::Shown shown = screen->show(spot.x, spot.y, radius, colour, ms);
        std::printf("spot %zu x=%d y=%d on=%" PRId64 " off=%" PRId64 "\n", n + 1, spot.x, spot.y, shown.on,
                    shown.off);
        std::fflush(stdout);
    }
    std::printf("frequency %" PRId64 "\n", frequency);
    return 0;
}
