#pragma once
// The engine's message channel. Engine code reports through the three macros
// below: an error writes "<function> -- <message>\n" and ends the process with
// exit status -1; a warning writes the same and returns. With no target
// registered for a level the text goes to the standard error stream. The
// program's own parts log into the HTML log instead and never use this.

#include <string>

namespace engine
{

class Logger
{
public:
    enum Level
    {
        LEVEL_INFO = 0,
        LEVEL_WARN = 1,
        LEVEL_ERROR = 2
    };

    using LogFunction = void (*)(Level level, const char* message);

    // Formats one piece (printf rules) and hands it to the level's target.
    // The text may be of any length: the buffer starts at 1024 bytes and grows.
    static void log(Level level, const char* format, ...) __attribute__((format(printf, 2, 3)));

    static bool isEnabled(Level level);
    static void setEnabled(Level level, bool enabled);

    // Registers a target for one level; nullptr returns the level to stderr.
    static void set(Level level, LogFunction function);

    // Reduces a compiler's __PRETTY_FUNCTION__ to the qualified name
    // ("engine::Properties::create"): return type and parameters dropped.
    static std::string functionName(const char* prettyFunction);

    // Ends the process after an error report, as every engine error does.
    [[noreturn]] static void fatalExit();

    // Test hook: fuzz targets install a handler that leaves the error path by
    // their own means (an exception they catch). nullptr restores the exit.
    // A handler that returns still ends the process.
    using FatalHandler = void (*)();
    static void setFatalHandler(FatalHandler handler);

private:
    Logger() = delete;
};

} // namespace engine

// The enclosing function's full signature, which functionName cuts down.
#if defined(_MSC_VER) && !defined(__clang__)
#define ENGINE_FUNCTION_SIGNATURE_ __FUNCSIG__
#else
#define ENGINE_FUNCTION_SIGNATURE_ __PRETTY_FUNCTION__
#endif

#define ENGINE_LOG_PIECES_(level, ...)                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        ::engine::Logger::log(level, "%s -- ",                                                               \
                              ::engine::Logger::functionName(ENGINE_FUNCTION_SIGNATURE_).c_str());           \
        ::engine::Logger::log(level, __VA_ARGS__);                                                           \
        ::engine::Logger::log(level, "\n");                                                                  \
    } while (0)

#define ENGINE_ERROR(...)                                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        ENGINE_LOG_PIECES_(::engine::Logger::LEVEL_ERROR, __VA_ARGS__);                                      \
        ::engine::Logger::fatalExit();                                                                       \
    } while (0)

#define ENGINE_WARN(...) ENGINE_LOG_PIECES_(::engine::Logger::LEVEL_WARN, __VA_ARGS__)
#define ENGINE_INFO(...) ENGINE_LOG_PIECES_(::engine::Logger::LEVEL_INFO, __VA_ARGS__)
