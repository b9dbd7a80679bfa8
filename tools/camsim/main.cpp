// camsim: plays the camera process's side of the shot ring, so the drill can
// be driven without a camera (by operators checking a range set-up, and by
// tests). It writes shots given as window-client coordinates, stamping each
// with the same monotonic counter the program reads, through the same ring
// writer as the camera process (shot/ShotWriter), so it keeps every rule a
// camera must keep.

#include "os/Clock.h"
#include "os/SystemError.h"
#include "shot/ShotWriter.h"

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

const char* const USAGE =
    "Usage: camsim [options] [X,Y[,DELAY_MS] ...]\n"
    "\n"
    "Writes camera shots into the shot ring, as the camera process does.\n"
    "Each shot is a point in pixels of the game window's client area (origin top\n"
    "left, y downwards), optionally preceded by a pause of DELAY_MS milliseconds.\n"
    "Shots are stamped with the performance counter when their pause ends.\n"
    "\n"
    "Options:\n"
    "  --name NAME      shared-memory block to use (default: $DRAWDRILL_SHM_NAME,\n"
    "                   else %s)\n"
    "  --stdin          also read shots from standard input, one per line:\n"
    "                   \"X Y [DELAY_MS]\" (commas may separate); '#' starts a comment\n"
    "  --reset          set writeIndex and readIndex to 0 first, as a camera may\n"
    "                   when it starts\n"
    "  --aux N          the spare word written with every shot (default 0)\n"
    "  --stamp-offset MS  stamp every shot MS milliseconds off the counter's\n"
    "                   reading (negative: earlier), as a camera with a wrong\n"
    "                   clock or a late frame would\n"
    "  --wait-active    wait until a game marks the ring active before writing\n"
    "  --wait-drained   after the last shot, wait until the game has read them all\n"
    "  --timeout MS     give up any wait after MS milliseconds (default: wait for ever)\n"
    "  --status         print the control fields after writing\n"
    "  --quiet          do not print a line per shot\n"
    "  --help           show this text\n"
    "\n"
    "Per shot written it prints: shot <n> x=<X> y=<Y> time=<ticks> index=<entry>\n"
    "Times are counter ticks; the last line gives their rate: frequency <ticks per second>.\n"
    "Exit status: 0 done, 1 bad arguments or input, 2 block not available or\n"
    "another writer (a camera process) holds it, 3 a wait timed out.\n";

struct Shot
{
    float x = 0.0f;
    float y = 0.0f;
    long long delayMs = 0;
};

struct Settings
{
    std::string name;
    bool readStdin = false;
    bool reset = false;
    uint32_t aux = 0;
    long stampOffsetMs = 0;
    bool waitActive = false;
    bool waitDrained = false;
    long long timeoutMs = -1;
    bool status = false;
    bool quiet = false;
    std::vector<Shot> shots;
};

bool parseNumber(const std::string& text, long long* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    *out = value;
    return true;
}

bool parseCoordinate(const std::string& text, float* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    if (*end != '\0' || value != value) // NaN is no position
        return false;
    *out = value;
    return true;
}

// "X Y [DELAY]" with spaces, tabs or commas between the fields.
bool parseShot(std::string text, Shot* shot)
{
    for (char& c : text)
        if (c == ',' || c == '\t')
            c = ' ';
    std::istringstream fields(text);
    std::vector<std::string> words;
    std::string word;
    while (fields >> word)
        words.push_back(word);
    if (words.size() < 2 || words.size() > 3)
        return false;
    Shot result;
    if (!parseCoordinate(words[0], &result.x) || !parseCoordinate(words[1], &result.y))
        return false;
    if (words.size() == 3 && (!parseNumber(words[2], &result.delayMs) || result.delayMs < 0))
        return false;
    *shot = result;
    return true;
}

int parseArguments(int argc, char** argv, Settings* settings)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string argument = argv[i];
        auto value = [&](std::string* out)
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "camsim: %s needs a value\n", argument.c_str());
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string text;
        long long number = 0;
        if (argument == "--help" || argument == "-h")
        {
            std::printf(USAGE, shot::DEFAULT_RING_NAME);
            int64_t frequency = 0;
            if (os::queryPerformanceFrequency(frequency))
                std::printf("frequency %" PRId64 "\n", frequency);
            return 0;
        }
        else if (argument == "--name")
        {
            if (!value(&text) || text.empty())
                return 1;
            // As the program reads DRAWDRILL_SHM_NAME: a slash in front only
            // where block names have one (not Windows mapping names).
            settings->name = shot::DEFAULT_RING_NAME[0] == '/' && text[0] != '/' ? "/" + text : text;
        }
        else if (argument == "--stdin")
            settings->readStdin = true;
        else if (argument == "--reset")
            settings->reset = true;
        else if (argument == "--aux")
        {
            if (!value(&text) || !parseNumber(text, &number) || number < 0 || number > 0xFFFFFFFFLL)
            {
                std::fprintf(stderr, "camsim: --aux needs a number from 0 to 4294967295\n");
                return 1;
            }
            settings->aux = static_cast<uint32_t>(number);
        }
        else if (argument == "--wait-active")
            settings->waitActive = true;
        else if (argument == "--wait-drained")
            settings->waitDrained = true;
        else if (argument == "--timeout")
        {
            if (!value(&text) || !parseNumber(text, &number) || number < 0)
            {
                std::fprintf(stderr, "camsim: --timeout needs a number of milliseconds\n");
                return 1;
            }
            settings->timeoutMs = number;
        }
        else if (argument == "--status")
            settings->status = true;
        else if (argument == "--stamp-offset")
        {
            if (!value(&text) || !parseNumber(text, &number))
            {
                std::fprintf(stderr, "camsim: --stamp-offset needs a number of milliseconds\n");
                return 1;
            }
            settings->stampOffsetMs = number;
        }
        else if (argument == "--quiet")
            settings->quiet = true;
        else if (!argument.empty() && argument[0] == '-' && argument.size() > 1 &&
                 !(argument[1] >= '0' && argument[1] <= '9') && argument[1] != '.')
        {
            std::fprintf(stderr, "camsim: unknown option %s (see --help)\n", argument.c_str());
            return 1;
        }
        else
        {
            Shot shot;
            if (!parseShot(argument, &shot))
            {
                std::fprintf(stderr, "camsim: not a shot: '%s' (want X,Y or X,Y,DELAY_MS)\n",
                             argument.c_str());
                return 1;
            }
            settings->shots.push_back(shot);
        }
    }
    return -1; // go on
}

// Polls until ready() holds or the timeout passes; the ring has no signal.
template <typename Ready> bool waitUntil(long long timeoutMs, Ready ready)
{
    auto start = std::chrono::steady_clock::now();
    while (!ready())
    {
        if (timeoutMs >= 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs))
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

class Writer
{
public:
    Writer(shot::ShotWriter& ring, const Settings& settings) : ring_(ring), settings_(settings) {}

    // 0 when written, 3 when the ring stayed full past the timeout.
    int write(const Shot& shot)
    {
        if (shot.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(shot.delayMs));
        // The moment the shot is "seen"; a full ring delays its delivery, not its time.
        int64_t stamp = 0;
        os::queryPerformanceCounter(stamp);
        int64_t frequency = 0;
        if (settings_.stampOffsetMs != 0 && os::queryPerformanceFrequency(frequency))
            stamp += static_cast<int64_t>(settings_.stampOffsetMs) * (frequency / 1000);

        int index = 0;
        if (ring_.write(shot.x, shot.y, settings_.aux, stamp, settings_.timeoutMs, &index) !=
            shot::ShotWriter::Result::Written)
        {
            std::fprintf(stderr, "camsim: the ring stayed full (15 unread shots)\n");
            return 3;
        }

        ++written_;
        if (!settings_.quiet)
        {
            std::printf("shot %d x=%g y=%g time=%" PRId64 " index=%d\n", written_,
                        static_cast<double>(shot.x), static_cast<double>(shot.y), stamp, index);
            std::fflush(stdout);
        }
        return 0;
    }

private:
    shot::ShotWriter& ring_;
    const Settings& settings_;
    int written_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    Settings settings;
    int parsed = parseArguments(argc, argv, &settings);
    if (parsed >= 0)
        return parsed;
    if (settings.name.empty())
        settings.name = shot::ringName();

    long otherWriter = -1;
    std::unique_ptr<shot::ShotWriter> ring = shot::ShotWriter::open(settings.name, &otherWriter);
    if (!ring && otherWriter >= 0)
    {
        std::fprintf(stderr,
                     "camsim: the shot ring %s already has a writer (process %ld); one writer at a time\n",
                     settings.name.c_str(), otherWriter);
        return 2;
    }
    if (!ring)
    {
        std::fprintf(stderr, "camsim: cannot open or create the shared memory block %s: %s\n",
                     settings.name.c_str(), os::lastSystemError().c_str());
        return 2;
    }
    ring->setNotice([](const std::string& message)
                    { std::fprintf(stderr, "camsim: %s\n", message.c_str()); });

    if (settings.reset)
        ring->resetIndices();
    if (settings.waitActive && !waitUntil(settings.timeoutMs, [&]() { return ring->gameActive(); }))
    {
        std::fprintf(stderr, "camsim: no game marked the ring active\n");
        return 3;
    }

    Writer writer(*ring, settings);
    for (const Shot& shot : settings.shots)
    {
        int result = writer.write(shot);
        if (result != 0)
            return result;
    }
    if (settings.readStdin)
    {
        std::string line;
        int lineNumber = 0;
        while (std::getline(std::cin, line))
        {
            ++lineNumber;
            size_t comment = line.find('#');
            if (comment != std::string::npos)
                line.erase(comment);
            if (line.find_first_not_of(" \t\r,") == std::string::npos)
                continue;
            Shot shot;
            if (!parseShot(line, &shot))
            {
                std::fprintf(stderr, "camsim: line %d is not a shot: '%s' (want X Y [DELAY_MS])\n",
                             lineNumber, line.c_str());
                return 1;
            }
            int result = writer.write(shot);
            if (result != 0)
                return result;
        }
    }

    if (settings.waitDrained &&
        !waitUntil(settings.timeoutMs, [&]() { return ring->readIndex() == ring->writeIndex(); }))
    {
        std::fprintf(stderr, "camsim: the game did not read every shot\n");
        return 3;
    }
    if (settings.status)
    {
        std::printf("readIndex=%d writeIndex=%d gameActive=%d\n", ring->readIndex(), ring->writeIndex(),
                    ring->gameActive() ? 1 : 0);
        std::fflush(stdout);
    }
    return 0;
}
