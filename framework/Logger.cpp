#include "framework/Logger.h"

#include "os/DebugOutput.h"
#include "os/ProcessExit.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace engine
{

namespace
{
struct LevelState
{
    bool enabled = true;
    Logger::LogFunction function = nullptr;
};

LevelState levels[3];
Logger::FatalHandler fatalHandler = nullptr;

LevelState& stateOf(Logger::Level level)
{
    int index = static_cast<int>(level);
    if (index < 0 || index > 2)
        index = 2;
    return levels[index];
}
} // namespace

void Logger::log(Level level, const char* format, ...)
{
    LevelState& state = stateOf(level);
    if (!state.enabled || format == nullptr)
        return;

    std::vector<char> buffer(1024);
    for (;;)
    {
        va_list args;
        va_start(args, format);
        int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (written < 0)
            return;
        if (static_cast<size_t>(written) < buffer.size())
            break;
        buffer.resize(static_cast<size_t>(written) + 1);
    }

    if (state.function != nullptr)
    {
        state.function(level, buffer.data());
    }
    else
    {
        std::fputs(buffer.data(), stderr);
        os::writeDebugOutput(buffer.data());
    }
}

bool Logger::isEnabled(Level level)
{
    return stateOf(level).enabled;
}

void Logger::setEnabled(Level level, bool enabled)
{
    stateOf(level).enabled = enabled;
}

void Logger::set(Level level, LogFunction function)
{
    stateOf(level).function = function;
}

std::string Logger::functionName(const char* prettyFunction)
{
    if (prettyFunction == nullptr)
        return std::string();
    std::string text(prettyFunction);

    // The parameter list starts at the first '(' outside template brackets.
    size_t end = std::string::npos;
    int angle = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c == '<')
            ++angle;
        else if (c == '>' && angle > 0)
            --angle;
        else if (c == '(' && angle == 0)
        {
            end = i;
            break;
        }
    }
    if (end == std::string::npos)
        return text;

    // The name starts after the last space before it outside template brackets.
    size_t begin = 0;
    angle = 0;
    for (size_t i = end; i-- > 0;)
    {
        char c = text[i];
        if (c == '>')
            ++angle;
        else if (c == '<' && angle > 0)
            --angle;
        else if (c == ' ' && angle == 0)
        {
            begin = i + 1;
            break;
        }
    }
    // A pointer or reference return type ("engine::Properties* engine::...")
    // leaves its '*' or '&' attached to the name's first character.
    while (begin < end && (text[begin] == '*' || text[begin] == '&'))
        ++begin;
    return text.substr(begin, end - begin);
}

void Logger::fatalExit()
{
    std::fflush(nullptr);
    if (fatalHandler != nullptr)
        fatalHandler();
    // quick_exit, not exit: a fatal error can come from deep inside a frame,
    // with textures, sounds and caches still held by process-wide objects.
    // Running static destructors then would release them in no useful order
    // (a sound dropping its buffer after the buffer cache is gone) and call
    // into a graphics or sound device that is half torn down. Handlers that
    // must still run (the HTML log) register with os::atQuickExit.
    os::quickExit(-1);
}

void Logger::setFatalHandler(FatalHandler handler)
{
    fatalHandler = handler;
}

} // namespace engine
