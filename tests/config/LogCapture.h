#pragma once
// Scratch working directory plus access to what the process-wide log holds.
// The log is released inside the scratch folder before it goes, so no
// Log.html lands anywhere else.

#include <string>
#include <vector>

#include "log/Log.h"
#include "tests/config/ScratchDirectory.h"

class LoggingScratchDirectory : public ScratchDirectory
{
public:
    LoggingScratchDirectory() { Log::release(); }
    ~LoggingScratchDirectory() { Log::release(); }
};

// The messages of the error entries in the process-wide log so far, oldest
// first; empty when nothing was reported.
inline std::vector<std::string> loggedErrors()
{
    std::vector<std::string> errors;
    if (!Log::exists())
        return errors;
    const std::vector<std::string>& pieces = Log::instance()->pieces();
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        if (pieces[i - 1] == "<FONT COLOR=#FF0000>Error: ")
            errors.push_back(pieces[i]);
    }
    return errors;
}

// Forgets what was reported so far, so each case sees only its own errors.
inline void clearLoggedErrors()
{
    Log::release();
}
